/*
 * Measures what it costs to send to the synthesizer: a parameter change handed straight to the
 * link, the same change through host automation, and an audio block that carries notes and
 * protocol messages. Each benchmark builds a LinkedProcessor, whose recording output counts what
 * reaches the port. It then calls finish, which sets the "messages" counter the shared report
 * divides by and checks that the count kept up with the iterations.
 */
#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "link/MidiProcessor.h"
#include "link/SysexProtocol.h"
#include "LinkedProcessor.h"

namespace
{
    using namespace BenchmarkSupport;

    void finish (benchmark::State& state, const Sink& sink, double messagesPerIteration)
    {
        state.counters["messages"] = messagesPerIteration;

        // More messages than expected pass; fewer skip the run. For example, 1000 iterations at
        // 1.0 need at least 1000 counted.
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

            // After the last id the value flips between 0 and 1, so each parameter gets a value
            // other than its previous one. With ids a and b the calls run (a,0), (b,0), (a,1),
            // (b,1), (a,0).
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
            // Alternating between the two ends makes each call set a value other than the one
            // before.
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
            // Spreads the events evenly over the block. With 64 events each one is 512 / 64 = 8
            // samples after the last, at positions 0, 8, … 504.
            const auto position = i * blockSize / juce::jmax (1, numEvents);

            // Even indices are note-ons and odd ones are protocol messages, so 64 events give 32
            // of each.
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

        // With Arg (0) the counter is 0, and the shared report then sets the whole block against
        // one message's goal.
        finish (state, sink, (double) numEvents);
    }
} // namespace

BENCHMARK (BM_OutgoingChange_EveryLinkedParameter);
BENCHMARK (BM_OutgoingChange_LastTableEntry);
BENCHMARK (BM_OutgoingChange_FromHostAutomation);
BENCHMARK (BM_ProcessBlock)->Arg (0)->Arg (64);
