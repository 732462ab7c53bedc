#include <benchmark/benchmark.h>

#include "core/PresetManager.h"
#include "editor/EditorFixture.h"
#include "link/SysexProtocol.h"
#include "LinkedProcessor.h"

#include <chrono>

namespace
{
    // A burst of every linked parameter once is 93 messages of 2.56 ms each on a MIDI cable; the
    // editor is to have followed it in under 1% of that.
    constexpr int burstMessages = 93;
    constexpr double burstWireSeconds = burstMessages * 8.0 * 10.0 / 31250.0;
    constexpr double goalFraction = 0.01;

    /** The plug-in's editor in a desktop window (a peer that shows nothing), so that its bars show
        and every update is posted, with the recording output open.
    */
    struct ShownEditor : public BenchmarkSupport::LinkedProcessor
    {
        ShownEditor()
        {
            editor.reset (dynamic_cast<MyPluginAudioProcessorEditor*> (processor->createEditor()));
            editor->controlPanel.stopTimer();
            window = std::make_unique<EditorTesting::TestWindow> (*editor);
            processor->presetManager->markEdited();     // the mark spent: edits tell the bar nothing more
            EditorTesting::runPendingMessages();
        }

        ~ShownEditor()
        {
            window.reset();
            editor.reset();
            EditorTesting::runPendingMessages();
        }

        bool showing() const { return editor->presetPanel.isShowing() && editor->controlPanel.isShowing(); }

        std::unique_ptr<MyPluginAudioProcessorEditor> editor;
        std::unique_ptr<EditorTesting::TestWindow> window;
    };

    /** The burst's plain value of a parameter in round 0 or 1: every round changes every control. */
    int roundValue (const TController& row, int round)
    {
        if (row.kind == boolKind)
            return round;

        if (row.kind == choiceKind)
            return round * (row.choices.size() - 1);

        return round == 0 ? (int) row.range.start + 1 : (int) row.range.end - 1;
    }

    void setCounters (benchmark::State& state, double seconds, juce::int64 rounds)
    {
        const auto perBurst = seconds / (double) rounds;
        state.counters["burst_ms"] = perBurst * 1.0e3;
        state.counters["of_wire_pct"] = 100.0 * perBurst / burstWireSeconds;
        state.counters["of_goal_pct"] = 100.0 * perBurst / (goalFraction * burstWireSeconds);
    }

    /** 93 messages from the synthesizer, handled as the input thread hands them over, then the
        message loop until the last control shows its value.
    */
    void IncomingBurstUntilShown (benchmark::State& state)
    {
        ShownEditor shown;

        if (! shown.showing())
        {
            state.SkipWithError ("the editor is not showing");
            return;
        }

        std::array<std::vector<juce::MidiMessage>, 2> bursts;

        for (int round = 0; round < 2; ++round)
            for (const auto& address : Sysex::addressTable())
                bursts[(size_t) round].push_back (Sysex::makeMessage ((juce::uint8) (address.section | address.instance), address.param,
                                                                      (juce::uint16) Sysex::toWire (address.coding, roundValue (*Controllers.find (address.paramId), round))));

        auto& link = *shown.processor->midiProcessor;
        auto& lastKnob = shown.editor->modPanels[3].sliders[1];    // MOD4_FINE comes late in the table
        double seconds = 0.0;
        juce::int64 rounds = 0;

        for (auto _ : state)
        {
            const auto round = (int) (rounds % 2);
            const auto start = std::chrono::steady_clock::now();

            for (const auto& message : bursts[(size_t) round])
                link.handleIncomingMidiMessage (nullptr, message);

            EditorTesting::runPendingMessages();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            ++rounds;

            if (lastKnob.getValue() != (double) roundValue (*Controllers.find ("MOD4_FINE"), round))
            {
                state.SkipWithError ("the last control does not show its value");
                return;
            }
        }

        if (shown.layer.sink.count != 0)
            state.SkipWithError ("a received value was sent back");

        state.counters["incoming"] = (double) bursts[0].size();
        setCounters (state, seconds, rounds);
    }

    /** The control panel's send-all: every parameter sent and its control updated, until the loop has run it all. */
    void SendAllUntilShown (benchmark::State& state)
    {
        ShownEditor shown;

        if (! shown.showing())
        {
            state.SkipWithError ("the editor is not showing");
            return;
        }

        double seconds = 0.0;
        juce::int64 rounds = 0;
        const auto sentBefore = shown.layer.sink.count;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            shown.editor->controlPanel.sendButton.onClick();    // what a click on the send icon runs
            EditorTesting::runPendingMessages();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            ++rounds;
        }

        state.counters["sent"] = (double) (shown.layer.sink.count - sentBefore) / (double) rounds;
        setCounters (state, seconds, rounds);
    }
} // namespace

BENCHMARK (IncomingBurstUntilShown)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (SendAllUntilShown)->Unit (benchmark::kMicrosecond)->UseRealTime();
