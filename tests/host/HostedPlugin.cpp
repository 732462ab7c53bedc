/*
 * Hosts the built VST3 bundle through JUCE's hosting classes: describe scans it, load instantiates
 * and prepares that description, and process runs one block of MIDI through an instance. The chunk
 * helpers only transform a saved host state, pulling out or replacing the component chunk.
 */
#include "HostedPlugin.h"

namespace HostedPlugin
{
    juce::File bundle()
    {
        // The path is fixed when the tests are built.
        return juce::File (ZORV_VST3_BUNDLE);
    }

    juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());

        // A non-fatal check, so on failure an empty description goes on to load, whose creation
        // then fails and reports its own error.
        EXPECT_EQ (found.size(), 1) << "in " << bundle().getFullPathName();
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);

        EXPECT_NE (instance, nullptr) << error;

        if (instance != nullptr)
        {
            // Buses are enabled before preparing, so the plug-in is prepared with its full layout.
            instance->enableAllBuses();
            instance->prepareToPlay (sampleRate, blockSize);
        }

        return instance;
    }

    juce::MidiBuffer process (juce::AudioPluginInstance& instance, const juce::MidiBuffer& events)
    {
        // At least one channel, even for a plug-in without outputs.
        juce::AudioBuffer<float> audio (juce::jmax (1, instance.getTotalNumOutputChannels()), blockSize);
        audio.clear();

        // Copied because processBlock rewrites the buffer in place; the result is what the plug-in
        // left in it.
        auto midi = events;
        instance.processBlock (audio, midi);
        return midi;
    }

    // The host keeps the state as XML with the plug-in's component and controller chunks in base64.
    juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;

        // Unparsable state or no IComponent child yields an empty chunk.
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());

        return chunk;
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        juce::MemoryBlock result;

        // Unparsable state yields an empty block; state without IComponent comes back re-encoded
        // but otherwise unchanged.
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                // Without clearing, the new base64 would follow the old text.
                component->deleteAllTextElements();
                component->addTextElement (chunk.toBase64Encoding());
            }

            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }

        return result;
    }
} // namespace HostedPlugin
