#include "FuzzSupport.h"

// A preset file in the folder, and a file from anywhere imported into it: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& host = Fuzz::host();
    auto& processor = *host.processor;
    auto& presets = *processor.presetManager;
    host.reset();

    const auto folder = PresetManager::defaultDirectory;
    const auto source = folder.getSiblingFile ("fuzz-source.xml");

    for (const auto& file : { folder.getChildFile ("Fuzzed.preset"), source })
        if (! file.replaceWithData (data, size))
            Fuzz::fail ("the fuzzed file could not be written");

    auto before = Fuzz::parameterValues (processor);
    presets.loadPreset ("Fuzzed");
    Fuzz::checkParameters (processor);
    Fuzz::checkSentMatchesChanges (processor, before, host.ports.takeSent());

    const auto stateBefore = processor.apvts.state.createCopy();
    presets.importPreset ("Imported", source);

    if (! processor.apvts.state.isEquivalentTo (stateBefore) || ! host.ports.takeSent().empty())
        Fuzz::fail ("an import changed the state");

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
