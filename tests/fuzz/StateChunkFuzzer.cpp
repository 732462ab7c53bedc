#include "FuzzSupport.h"

// The state chunk a host hands back: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const Fuzz::ScopedInput input;
    auto& host = Fuzz::host();
    auto& processor = *host.processor;

    const auto before = Fuzz::parameterValues (processor);
    const auto treeBefore = processor.apvts.state;
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    Fuzz::checkParameters (processor);
    Fuzz::checkSentMatchesChanges (processor, before, host.ports.takeSent());

    // A chunk that is refused changes nothing at all.
    if (processor.apvts.state == treeBefore)
    {
        if (! host.isUnchanged())
            Fuzz::fail ("a refused state changed the processor");

        return 0;
    }

    // A restored name can never lead the preset bar to a file outside the folder.
    const auto file = PresetManager::getPresetFile (processor.presetManager->getCurrentPreset());

    if (file != juce::File() && file.getParentDirectory() != PresetManager::defaultDirectory)
        Fuzz::fail ("a restored preset name leads outside the preset folder");

    // Whatever was restored saves, and the saved state restores to itself without a change.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    if (const auto sent = host.ports.takeSent(); ! sent.empty())
        Fuzz::fail ("restoring a saved state sent messages", sent);

    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);

    if (savedAgain != saved)
        Fuzz::fail ("a saved state does not restore to itself");

    Fuzz::Host::runPendingMessages();
    return 0;
}
