#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** Loads the built VST3 bundle the way a host does: scanned and instantiated through JUCE's
    VST3 format, on the message thread, prepared for stereo blocks at 44.1 kHz.
*/
namespace HostedPlugin
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    /** The bundle in the build tree. */
    juce::File bundle();

    /** The bundle's one plug-in, as a scan describes it; fails the test if there is not exactly one. */
    juce::PluginDescription describe();

    /** A new instance, prepared to play; nullptr (and a failure) if it cannot be created. */
    std::unique_ptr<juce::AudioPluginInstance> load();

    /** Runs one block of blockSize samples: the events go in, the plug-in's MIDI output comes back. */
    juce::MidiBuffer process (juce::AudioPluginInstance& instance, const juce::MidiBuffer& events);

    /** The plug-in's own chunk, taken out of the state the host keeps for it. */
    juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState);

    /** The host's state with the plug-in's own chunk replaced. */
    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk);
} // namespace HostedPlugin
