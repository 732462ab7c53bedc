#include "FuzzSupport.h"

// A preset file in the folder, and a file from anywhere imported into it: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const Fuzz::ScopedInput input;
    auto& host = Fuzz::host();
    auto& processor = *host.processor;
    auto& presets = *processor.presetManager;

    // The one file is both the preset in the folder and the file imported.
    const auto file = PresetManager::defaultDirectory.getChildFile ("Fuzzed.preset");
    const auto imported = PresetManager::defaultDirectory.getChildFile ("Imported.preset");

    if (! file.replaceWithData (data, size))
        Fuzz::fail ("the fuzzed file could not be written");

    auto before = Fuzz::parameterValues (processor);
    presets.loadPreset ("Fuzzed");
    Fuzz::checkParameters (processor);
    Fuzz::checkSentMatchesChanges (processor, before, host.ports.takeSent());

    const auto stateBefore = processor.apvts.state.createCopy();
    presets.importPreset ("Imported", file);

    if (! processor.apvts.state.isEquivalentTo (stateBefore) || ! host.ports.takeSent().empty())
        Fuzz::fail ("an import changed the state");

    // A file that is refused is neither loaded nor imported: nothing changed at all.
    if (! imported.existsAsFile())
    {
        if (! host.isUnchanged())
            Fuzz::fail ("a refused preset changed the processor");

        if (file.getSize() != (juce::int64) size)
            Fuzz::fail ("a refused preset was touched");

        return 0;
    }

    before = Fuzz::parameterValues (processor);
    presets.loadPreset ("Imported");
    Fuzz::checkParameters (processor);
    Fuzz::checkSentMatchesChanges (processor, before, host.ports.takeSent());

    // Whatever was loaded saves as a preset that loads again without a change.
    presets.savePreset ("Saved");
    presets.loadPreset ("Saved");

    if (const auto sent = host.ports.takeSent(); ! sent.empty())
        Fuzz::fail ("loading a preset just saved sent messages", sent);

    presets.deletePreset ("Imported");
    Fuzz::Host::runPendingMessages();
    return 0;
}
