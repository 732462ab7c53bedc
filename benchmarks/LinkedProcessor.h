#pragma once

#include "core/PluginProcessor.h"
#include "link/MidiProcessor.h"

#include <array>
#include <cstring>

namespace BenchmarkSupport
{
    /** What reaches the output: the last message's bytes, copied as a port driver would take them,
        and how many messages there were. Written on the sending thread.
    */
    struct Sink
    {
        std::array<juce::uint8, 16> lastBytes {};
        int lastSize = 0;
        juce::int64 count = 0;
    };

    /** One output device that only records, and no inputs. */
    class RecordingLayer final : public MidiPorts::Layer
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override  { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return { juce::MidiDeviceInfo ("Recorder", "recorder") }; }

        std::unique_ptr<MidiPorts::InputPort> openInput (const juce::String&, juce::MidiInputCallback&) override
        {
            return {};
        }

        std::unique_ptr<MidiPorts::OutputPort> openOutput (const juce::String& identifier) override
        {
            return identifier == "recorder" ? std::make_unique<Output> (sink) : nullptr;
        }

        Sink sink;

    private:
        struct Output final : public MidiPorts::OutputPort
        {
            explicit Output (Sink& sinkToUse) : sink (sinkToUse) {}

            void sendMessageNow (const juce::MidiMessage& message) override
            {
                sink.lastSize = juce::jmin (message.getRawDataSize(), (int) sink.lastBytes.size());
                std::memcpy (sink.lastBytes.data(), message.getRawData(), (size_t) sink.lastSize);
                ++sink.count;
            }

            Sink& sink;
        };
    };

    /** A plug-in processor whose link has the recording output open. */
    struct LinkedProcessor
    {
        LinkedProcessor()
        {
            MidiPorts::installLayer (&layer);
            MyPluginAudioProcessor::overrideStandaloneTest (false);
            processor = std::make_unique<MyPluginAudioProcessor>();
            processor->midiProcessor->openMidiOutput (0);
        }

        ~LinkedProcessor()
        {
            processor.reset();
            MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
            MidiPorts::installLayer (nullptr);
        }

        TMidiProcessor& link() { return *processor->midiProcessor; }

        RecordingLayer layer;
        std::unique_ptr<MyPluginAudioProcessor> processor;
    };
} // namespace BenchmarkSupport
