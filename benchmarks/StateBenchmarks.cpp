#include <benchmark/benchmark.h>

#include "core/PresetManager.h"
#include "link/MidiProcessor.h"
#include "link/SysexProtocol.h"
#include "LinkedProcessor.h"

#include <chrono>
#include <pwd.h>
#include <unistd.h>

namespace
{
    using namespace BenchmarkSupport;

    constexpr double wireSecondsPerMessage = 8.0 * 10.0 / 31250.0;  // 2.56 ms at 31,250 baud
    constexpr double incomingGoalSeconds = 2.5e-6;
    constexpr double stateGoalSeconds = 1.0e-3;
    constexpr double presetCpuGoalSeconds = 2.0e-3;
    constexpr int numLinkedParameters = 93;

    bool homeIsPrivate()
    {
        // The preset benchmark writes into the preset folder: never the real one.
        const auto* home = std::getenv ("HOME");
        const auto* account = getpwuid (getuid());
        return home != nullptr && (account == nullptr || juce::File (home) != juce::File (account->pw_dir));
    }

    /** The plain value at one end of a parameter's range, or at the other. */
    float extremeOf (const TController& row, bool top)
    {
        if (! top)
            return 0.0f;

        return row.kind == floatKind ? 1023.0f : (row.kind == boolKind ? 1.0f : (float) row.choices.size() - 1.0f);
    }

    /** Sets every parameter to one end of its range: two such states differ in every parameter. */
    void setEveryParameter (MyPluginAudioProcessor& processor, bool top)
    {
        for (const auto& row : Controllers)
        {
            auto* parameter = processor.apvts.getParameter (row.paramId);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (extremeOf (row, top)));
        }
    }

    /** Times the benchmark loop, to set the time per iteration against a goal in percent. */
    class GoalClock
    {
    public:
        GoalClock() : start (std::chrono::steady_clock::now()) {}

        void stop()     { elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); }

        void report (benchmark::State& state, double goalSeconds, const char* name = "%_of_goal") const
        {
            state.counters[name] = benchmark::Counter (100.0 * elapsed / goalSeconds, benchmark::Counter::kAvgIterations);
        }

    private:
        std::chrono::steady_clock::time_point start;
        double elapsed = 0.0;
    };

    //==============================================================================
    // One parameter message from the synthesizer, from the input callback to the parameter's new value.
    void BM_Incoming_ParameterMessage (benchmark::State& state)
    {
        LinkedProcessor linked;
        auto& link = *linked.processor->midiProcessor;
        auto* value = linked.processor->apvts.getRawParameterValue ("FLT_CUTOFF");

        const juce::MidiMessage messages[] = { Sysex::makeMessage (0x20, 0, 1023), Sysex::makeMessage (0x20, 0, 3) };
        int next = 0;
        GoalClock clock;

        for (auto _ : state)
        {
            link.handleIncomingMidiMessage (nullptr, messages[next]);
            next ^= 1;
            benchmark::DoNotOptimize (value->load());
        }

        clock.stop();

        if (value->load() != (next == 1 ? 1023.0f : 3.0f) || linked.layer.sink.count != 0)
            state.SkipWithError ("the message did not reach the parameter, or was echoed");

        // Nothing goes back to the synthesizer: the shared report sets it against one message's goal.
        state.counters["messages"] = 0.0;
        clock.report (state, incomingGoalSeconds);
    }

    //==============================================================================
    void BM_State_Save (benchmark::State& state)
    {
        LinkedProcessor linked;
        juce::MemoryBlock chunk;
        GoalClock clock;

        for (auto _ : state)
        {
            linked.processor->getStateInformation (chunk);
            benchmark::DoNotOptimize (chunk.getData());
        }

        clock.stop();
        state.counters["bytes"] = (double) chunk.getSize();
        clock.report (state, stateGoalSeconds);
    }

    // Restores two states in turn that differ in every parameter: 93 messages go out each time.
    void BM_State_Restore (benchmark::State& state)
    {
        LinkedProcessor linked;
        auto& processor = *linked.processor;
        juce::MemoryBlock chunks[2];

        for (int i = 0; i < 2; ++i)
        {
            setEveryParameter (processor, i == 1);
            processor.getStateInformation (chunks[i]);
        }

        const auto countBefore = linked.layer.sink.count;
        int next = 0;
        GoalClock clock;

        for (auto _ : state)
        {
            processor.setStateInformation (chunks[next].getData(), (int) chunks[next].getSize());
            next ^= 1;
        }

        clock.stop();

        // Not "messages": the goal is one for the whole restore, not one per message.
        state.counters["sent"] = (double) (linked.layer.sink.count - countBefore) / (double) state.iterations();

        if (linked.layer.sink.count - countBefore != (juce::int64) state.iterations() * numLinkedParameters)
            state.SkipWithError ("a restore did not send every linked parameter");

        clock.report (state, stateGoalSeconds);
    }

    //==============================================================================
    // Loads two preset files in turn that differ in every parameter.
    void BM_Preset_Load (benchmark::State& state)
    {
        if (! homeIsPrivate())
        {
            state.SkipWithError ("run with HOME pointed at a folder of the benchmark's own");
            return;
        }

        LinkedProcessor linked;
        auto& processor = *linked.processor;
        auto& presets = *processor.presetManager;
        const juce::String names[] = { "BenchLow", "BenchHigh" };

        for (int i = 0; i < 2; ++i)
        {
            setEveryParameter (processor, i == 1);
            presets.savePreset (names[i]);
        }

        const auto countBefore = linked.layer.sink.count;
        int next = 0;
        GoalClock clock;

        for (auto _ : state)
        {
            presets.loadPreset (names[next]);
            next ^= 1;
        }

        clock.stop();
        state.counters["sent"] = (double) (linked.layer.sink.count - countBefore) / (double) state.iterations();

        if (linked.layer.sink.count - countBefore != (juce::int64) state.iterations() * numLinkedParameters)
            state.SkipWithError ("a load did not send every linked parameter");

        // The goal allows 2 ms of work plus the time the 93 messages take on the cable.
        clock.report (state, presetCpuGoalSeconds + numLinkedParameters * wireSecondsPerMessage);
        clock.report (state, presetCpuGoalSeconds, "%_of_2ms");

        for (const auto& name : names)
            presets.deletePreset (name);
    }
} // namespace

BENCHMARK (BM_Incoming_ParameterMessage)->UseRealTime();
BENCHMARK (BM_State_Save)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_State_Restore)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Preset_Load)->UseRealTime()->Unit (benchmark::kMicrosecond);
