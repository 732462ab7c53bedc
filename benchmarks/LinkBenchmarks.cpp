#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "link/MidiProcessor.h"
#include "link/SysexProtocol.h"

namespace
{
    /** Where the bytes end up: copied as a port driver would take them, on the sending thread. */
    struct Sink
    {
        std::array<juce::uint8, 16> lastBytes {};
        int lastSize = 0;
        juce::int64 count = 0;
    };

    class RecordingOutput final : public MidiPorts::OutputPort
    {
    public:
        explicit RecordingOutput (Sink& sinkToUse) : sink (sinkToUse) {}

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            sink.lastSize = juce::jmin (message.getRawDataSize(), (int) sink.lastBytes.size());
            std::memcpy (sink.lastBytes.data(), message.getRawData(), (size_t) sink.lastSize);
            ++sink.count;
        }

    private:
        Sink& sink;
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
            return identifier == "recorder" ? std::make_unique<RecordingOutput> (sink) : nullptr;
        }

        Sink sink;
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

    void finish (benchmark::State& state, const Sink& sink, double messagesPerIteration)
    {
        state.counters["messages"] = messagesPerIteration;

        if ((double) sink.count < (double) state.iterations() * messagesPerIteration)
            state.SkipWithError ("fewer messages reached the port than were sent");
    }

    //==============================================================================
    void changeEachParameter (benchmark::State& state, const std::vector<juce::String>& paramIds)
    {
        LinkedProcessor linked;
        auto& link = linked.link();
        const auto& sink = linked.layer.sink;
        size_t next = 0;
        float value = 0.0f;

        for (auto _ : state)
        {
            // The parameter store's notification, as it reaches the link on the thread of the change.
            link.parameterChanged (paramIds[next], value);
            benchmark::DoNotOptimize (sink.lastBytes);

            if (++next == paramIds.size())
            {
                next = 0;
                value = 1.0f - value;
            }
        }

        finish (state, sink, 1.0);
    }

    void BM_OutgoingChange_EveryLinkedParameter (benchmark::State& state)
    {
        std::vector<juce::String> paramIds;

        for (const auto& entry : Sysex::addressTable())
            paramIds.push_back (entry.paramId);

        changeEachParameter (state, paramIds);
    }

    // The last entry of the address table: the longest lookup.
    void BM_OutgoingChange_LastTableEntry (benchmark::State& state)
    {
        changeEachParameter (state, { Sysex::addressTable().back().paramId });
    }

    // The whole path of host automation: the parameter, the store and its listeners, then the link.
    void BM_OutgoingChange_FromHostAutomation (benchmark::State& state)
    {
        LinkedProcessor linked;
        auto* parameter = linked.processor->apvts.getParameter ("FLT_CUTOFF");
        const auto& sink = linked.layer.sink;
        float value = 0.0f;

        for (auto _ : state)
        {
            parameter->setValueNotifyingHost (value);
            benchmark::DoNotOptimize (sink.lastBytes);
            value = value == 0.0f ? 1.0f : 0.0f;
        }

        finish (state, sink, 1.0);
    }

    //==============================================================================
    void BM_ProcessBlock (benchmark::State& state)
    {
        LinkedProcessor linked;
        const auto& sink = linked.layer.sink;
        const auto numEvents = (int) state.range (0);
        constexpr int blockSize = 512;

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;

        // Notes and protocol messages, spread over the block.
        for (int i = 0; i < numEvents; ++i)
        {
            const auto position = i * blockSize / juce::jmax (1, numEvents);

            if (i % 2 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 48, (juce::uint8) 100), position);
            else
                midi.addEvent (Sysex::makeMessage (0x20, 0, (juce::uint16) (i * 16)), position);
        }

        for (auto _ : state)
        {
            // As a host hands over a buffer it has written to, so that clearing it is real work.
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                benchmark::DoNotOptimize (audio.getWritePointer (channel));

            linked.processor->processBlock (audio, midi);
            benchmark::DoNotOptimize (audio.getReadPointer (0));
            benchmark::DoNotOptimize (sink.lastBytes);
        }

        finish (state, sink, (double) numEvents);
    }
} // namespace

BENCHMARK (BM_OutgoingChange_EveryLinkedParameter);
BENCHMARK (BM_OutgoingChange_LastTableEntry);
BENCHMARK (BM_OutgoingChange_FromHostAutomation);
BENCHMARK (BM_ProcessBlock)->Arg (0)->Arg (64);
