/*
 * Drives the editor's knobs, lists, switches and envelope value boxes with a simulated mouse, then
 * checks three records of each action. The records are the begin, value and end events a recording
 * host listener saw for the parameter's index, the processor's list of open gestures, and the
 * messages the emulated synthesizer received. The fixture builds, connects and shows the editor
 * before it attaches the listener. startRecording clears the listener and the emulator just before
 * the action, so a test's own setup writes never enter the comparison. Most tests loop over a
 * table of cases, each named in the failure trace.
 */
#include "EditorFixture.h"

using namespace EditorTesting;

namespace
{
    using Bytes = SynthEmulator::Bytes;
    using Editor = MyPluginAudioProcessorEditor;
    using Sequence = std::vector<std::string>;

    // The whole host sequence of one discrete write: a gesture opened, one value, the gesture
    // closed. List clicks, switch clicks and resets to a default must match it with nothing before
    // or after.
    const Sequence oneGestureWithOneValue { "begin", "value", "end" };

    /** The built editor on the desktop, with the emulator's output open and a host listening. */
    class PanelEditing : public EditorFixture
    {
    protected:
        // The listener is made last, on the processor that openEditor built. Writes made while the
        // editor is built, connected and shown are therefore never recorded.
        void SetUp() override
        {
            openEditor();
            connectSynth();
            showOnDesktop();
            host = std::make_unique<RecordingProcessorListener> (*processor);
        }

        void TearDown() override
        {
            // The listener was built on the processor, so it goes before the base fixture's
            // teardown can destroy that processor.
            host.reset();
            EditorFixture::TearDown();
        }

        /** Forgets what the host and the synthesizer have seen so far. */
        void startRecording()
        {
            host->clear();
            synth.clearReceived();
        }

        Sequence hostSequence (const juce::String& paramId)
        {
            // Looks the parameter up by ID and returns the listener's event names for that index
            // only, in order of arrival, e.g. begin, value, value, end for a short drag.
            return host->sequenceFor (parameter (paramId).getParameterIndex());
        }

        bool noGestureListed()
        {
            // Read under the processor's gestureLock. An empty list means no gesture is left open,
            // which is the state every test expects once its mouse action is over.
            const juce::ScopedLock sl (processor->gestureLock);
            return processor->gestureParameterIds.isEmpty();
        }

        /** The events of every parameter but this one. */
        size_t eventsOfOthers (const juce::String& paramId)
        {
            const auto index = parameter (paramId).getParameterIndex();
            // Counts, on a copy of the events, those whose index is any other parameter's. A
            // nonzero count means the action wrote to, or gestured on, a parameter it should not
            // touch.
            const auto events = host->getEvents();
            return (size_t) std::count_if (events.begin(), events.end(), [index] (const auto& e) { return e.index != index; });
        }

        void showModPage (int slot)
        {
            // The modulation panels sit on tabs, and a control on a tab that is not shown cannot
            // take the mouse. The pending messages are run so the tab switch finishes before the
            // control is reached.
            editor->modTabs.setCurrentTabIndex (slot);
            runPendingMessages();
        }

        void clickRow (CustomListBoxComponent& list, int row)
        {
            auto& box = *list.getListBox();
            // getRowPosition with true gives the row's rectangle relative to the list box itself,
            // so its centre is a point the mouse helper can click on that box.
            mouse->click (box, box.getRowPosition (row, true).getCentre().toFloat());
        }

        std::unique_ptr<RecordingProcessorListener> host;
    };

    Bytes modulationMessage (int slot, int param, int wireCode)
    {
        // Builds the fixed eight-byte message expected from a modulation list. The slot is added
        // to 0x40 (slot 1 gives 0x41), then the parameter number and the wire code follow, each
        // cast to one byte.
        return { 0xF0, 0x7D, 0x00, (juce::uint8) (0x40 + slot), (juce::uint8) param, 0x00, (juce::uint8) wireCode, 0xF7 };
    }
} // namespace

//==============================================================================
TEST_F (PanelEditing, KnobDragIsOneGestureAroundEveryValueAndReachesTheSynthesizer)
{
    struct Case
    {
        const char* paramId;
        // A function rather than a reference, since the editor exists only inside the test body
        // and the knob is fetched after its tab has been shown.
        std::function<juce::Slider& (Editor&)> knob;
        int modPage;     // -1 when the knob is not on a modulation page
        bool sent;       // the two local parameters never reach the synthesizer
    };

    const Case cases[] =
    {
        { "OSC3_FMDEPTH",   [] (Editor& e) -> juce::Slider& { return e.oscPanels[2].sliders[TOsc::fmDepthKnob]; }, -1, true },
        { "OSC2_DETUNE",    [] (Editor& e) -> juce::Slider& { return e.oscPanels[1].sliders[1]; }, -1, true },
        { "OSCS_PORTATIME", [] (Editor& e) -> juce::Slider& { return e.oscsPanel.sliders[1]; }, -1, true },
        { "FLT_RESONANCE",  [] (Editor& e) -> juce::Slider& { return e.vcfPanel.sliders[1]; }, -1, true },
        { "AMP_VOLUME",     [] (Editor& e) -> juce::Slider& { return e.vcaPanel.sliders[2]; }, -1, false },
        { "VIBR_RATE",      [] (Editor& e) -> juce::Slider& { return e.lfoPanel.sliders[3]; }, -1, false },
        { "MOD4_FINE",      [] (Editor& e) -> juce::Slider& { return e.modPanels[3].sliders[1]; }, 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paramId);

        if (c.modPage >= 0)
            showModPage (c.modPage);

        auto& knob = c.knob (*editor);
        // A known start, written synchronously and before recording starts. The drag's result can
        // then be computed, and this write stays out of the checked sequence.
        knob.setValue (300, juce::sendNotificationSync);
        startRecording();

        // Fifty pixels up in ten steps, so the listener may see several value events between the
        // single begin and the single end.
        mouse->drag (knob, { 0.0f, -50.0f }, 10);

        // Fifty pixels up on a 250-pixel drag extent.
        EXPECT_NEAR (knob.getValue(), 300 + 1023.0 * 50 / 250, 1.0);
        // The expected knob value works out to 300 + 204.6 = 504.6. The processor's plain value
        // must equal the knob's exactly, so knob and parameter never disagree after a drag.
        EXPECT_FLOAT_EQ (plainValue (c.paramId), (float) knob.getValue());

        const auto sequence = hostSequence (c.paramId);
        ASSERT_GE (sequence.size(), 3u);
        EXPECT_EQ (sequence.front(), "begin");
        EXPECT_EQ (sequence.back(), "end");
        EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "begin"), 1);
        EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "end"), 1);
        // The drag touches only this knob's parameter; no other index may appear among the
        // listener's events.
        EXPECT_EQ (eventsOfOthers (c.paramId), 0u);
        EXPECT_TRUE (noGestureListed());

        // The values are everything between the begin and the end; for example, a sequence of five
        // events holds three values.
        const auto numValues = (int) sequence.size() - 2;

        if (c.sent)
        {
            // A parameter that reaches the synthesizer sends one message per value the host saw.
            // The last message carries the knob's final value, truncated to an int.
            EXPECT_EQ (synth.getNumReceived(), numValues);
            EXPECT_EQ (synth.getLastReceived(), SynthEmulator::messageFor (c.paramId, (int) knob.getValue()));
        }
        else
        {
            // AMP_VOLUME and VIBR_RATE are the cases marked false: however many values the host
            // saw, the emulator receives nothing.
            EXPECT_EQ (synth.getNumReceived(), 0);
        }
    }
}

TEST_F (PanelEditing, BipolarKnobDraggedToItsEndsReadsMinusAndPlusFifty)
{
    auto& knob = editor->vcfPanel.sliders[2];
    auto& label = editor->vcfPanel.valueLabels[2];
    mouse->doubleClick (knob);
    // A double-click returns this bipolar knob to 511, its middle, which the label reads as 0.
    EXPECT_EQ (knob.getValue(), 511.0);
    EXPECT_EQ (label.getText(), "0");

    // Four hundred pixels down is beyond the drag's whole extent, so the knob stops at its lower
    // end, 0, read as -50.
    mouse->drag (knob, { 0.0f, 400.0f });
    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (label.getText(), "-50");

    // Recording starts only here, so the sequence and message checks below cover the upward drag
    // alone, ending at 1023, read as 50.
    startRecording();
    mouse->drag (knob, { 0.0f, -400.0f });
    EXPECT_EQ (knob.getValue(), 1023.0);
    EXPECT_EQ (label.getText(), "50");
    EXPECT_EQ (plainValue ("FLT_AMOUNT"), 1023.0f);

    const auto sequence = hostSequence ("FLT_AMOUNT");
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "begin"), 1);
    EXPECT_EQ (synth.getLastReceived(), SynthEmulator::messageFor ("FLT_AMOUNT", 1023));
}

TEST_F (PanelEditing, DragThatStartsWithItsGestureOpenBeginsNoSecondOne)
{
    auto& knob = editor->lfoPanel.sliders[0];
    // A gesture is opened on the processor directly, before the mouse goes down on the knob of the
    // same parameter.
    processor->beginParameterGesture ("LFO_RATE");
    startRecording();

    mouse->drag (knob, { 0.0f, -20.0f });

    const auto sequence = hostSequence ("LFO_RATE");
    ASSERT_FALSE (sequence.empty());
    // The press must see the gesture already open and begin none, so the listener records values
    // and an end but no begin.
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "begin"), 0);
    // The release still ends the gesture, including the one opened from outside, which leaves the
    // processor's list empty.
    EXPECT_EQ (sequence.back(), "end");
    EXPECT_TRUE (noGestureListed());

    // The next drag of the same knob opens a gesture of its own.
    startRecording();
    mouse->drag (knob, { 0.0f, -20.0f });
    EXPECT_EQ (hostSequence ("LFO_RATE").front(), "begin");
    EXPECT_TRUE (noGestureListed());
}

TEST_F (PanelEditing, DoubleClickAndAltClickReturnTheKnobToItsDefaultInOneGesture)
{
    struct Case
    {
        const char* paramId;
        std::function<TSectionPanel& (Editor&)> panel;
        int modPage;
        bool altClick;
        int defaultValue;
        const char* label;
    };

    const Case cases[] =
    {
        { "FLT_CUTOFF",     [] (Editor& e) -> TSectionPanel& { return e.vcfPanel; },     -1, false, 1023, "99" },
        { "FLT_CUTOFF",     [] (Editor& e) -> TSectionPanel& { return e.vcfPanel; },     -1, true,  1023, "99" },
        { "OSC1_SEMITONES", [] (Editor& e) -> TSectionPanel& { return e.oscPanels[0]; }, -1, false, 512,  "0" },
        { "OSC1_SEMITONES", [] (Editor& e) -> TSectionPanel& { return e.oscPanels[0]; }, -1, true,  512,  "0" },
        { "MIX_LEVEL2",     [] (Editor& e) -> TSectionPanel& { return e.oscPanels[1]; }, -1, true,  0,    "0" },
        { "LFO_SLOPE",      [] (Editor& e) -> TSectionPanel& { return e.lfoPanel; },     -1, false, 512,  "0" },
        { "OSCS_ENVA",      [] (Editor& e) -> TSectionPanel& { return e.oscsPanel; },    -1, false, 0,    "0" },
        { "MOD2_COARSE",    [] (Editor& e) -> TSectionPanel& { return e.modPanels[1]; }, 1,  true,  511,  "0" },
        { "MOD2_FINE",      [] (Editor& e) -> TSectionPanel& { return e.modPanels[1]; }, 1,  false, 511,  "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramId) + (c.altClick ? " alt-click" : " double-click"));

        if (c.modPage >= 0)
            showModPage (c.modPage);

        auto& knob = *c.panel (*editor).findKnob (c.paramId);
        // 700 differs from every default in the table (1023, 512, 511 and 0), so each reset is a
        // real change that must write once.
        knob.setValue (700, juce::sendNotificationSync);
        startRecording();

        if (c.altClick)
            mouse->click (knob, juce::ModifierKeys::altModifier);
        else
            mouse->doubleClick (knob);

        // The knob and the processor both hold the default; e.g. FLT_CUTOFF goes from 700 to 1023,
        // whose label reads 99.
        EXPECT_EQ (knob.getValue(), (double) c.defaultValue);
        EXPECT_EQ (plainValue (c.paramId), (float) c.defaultValue);
        EXPECT_TRUE (noGestureListed());

        // The one write sits inside a gesture of its own. Each of the two presses of a double-click
        // also opens and closes a drag without a value, as JUCE's slider does for every press.
        auto sequence = hostSequence (c.paramId);

        if (! c.altClick)
        {
            const Sequence emptyPresses { "begin", "end", "begin", "end" };
            ASSERT_GE (sequence.size(), emptyPresses.size());
            EXPECT_EQ (Sequence (sequence.begin(), sequence.begin() + 4), emptyPresses);
            // Once the two empty press gestures are removed, what remains must equal exactly what
            // an alt-click gives.
            sequence.erase (sequence.begin(), sequence.begin() + 4);
        }

        EXPECT_EQ (sequence, oneGestureWithOneValue);
        EXPECT_EQ (eventsOfOthers (c.paramId), 0u);

        // One message for the one write, carrying the default. A reset that wrote twice, or not at
        // all, fails here.
        ASSERT_EQ (synth.getNumReceived(), 1);
        EXPECT_EQ (synth.getLastReceived(), SynthEmulator::messageFor (c.paramId, c.defaultValue));
    }

    EXPECT_EQ (editor->vcfPanel.valueLabels[0].getText(), "99");
    EXPECT_EQ (editor->oscPanels[0].valueLabels[0].getText(), "0");
    EXPECT_EQ (editor->modPanels[1].valueLabels[0].getText(), "0");
}

TEST_F (PanelEditing, ListClickWritesRowOverLastIndexInAGestureOfItsOwn)
{
    struct Case
    {
        const char* paramId;
        std::function<CustomListBoxComponent& (Editor&)> list;
        int modPage;
        int row;
        float normalised;
        Bytes message;
    };

    // The modulation lists hold the list index; only the message carries the synthesizer's code.
    const Case cases[] =
    {
        { "MOD2_SRC",       [] (Editor& e) -> CustomListBoxComponent& { return e.modPanels[1].sourceList; },      1, 12, 1.0f,        modulationMessage (1, 4, 11) },
        { "MOD2_SRC",       [] (Editor& e) -> CustomListBoxComponent& { return e.modPanels[1].sourceList; },      1, 0,  0.0f,        modulationMessage (1, 4, 12) },
        { "MOD3_CTRL",      [] (Editor& e) -> CustomListBoxComponent& { return e.modPanels[2].modulatorList; },   2, 5,  5.0f / 12.0f, modulationMessage (2, 5, 4) },
        { "MOD4_DEST",      [] (Editor& e) -> CustomListBoxComponent& { return e.modPanels[3].destinationList; }, 3, 3,  3.0f / 7.0f,  modulationMessage (3, 6, 2) },
        { "MOD4_DEST",      [] (Editor& e) -> CustomListBoxComponent& { return e.modPanels[3].destinationList; }, 3, 0,  0.0f,         modulationMessage (3, 6, 7) },
        { "OSC1_WAVEMODE",  [] (Editor& e) -> CustomListBoxComponent& { return e.oscPanels[0].waveModeList; },    -1, 3, 1.0f,         SynthEmulator::messageFor ("OSC1_WAVEMODE", 3) },
        { "KBD_MODE",       [] (Editor& e) -> CustomListBoxComponent& { return e.oscsPanel.kbdModeList; },        -1, 2, 2.0f / 3.0f,  SynthEmulator::messageFor ("KBD_MODE", 2) },
        { "OSCS_ENVRETRIG", [] (Editor& e) -> CustomListBoxComponent& { return e.oscsPanel.envRetrigList; },      -1, 1, 0.5f,         SynthEmulator::messageFor ("OSCS_ENVRETRIG", 1) },
        { "FLT_EGSOURCE",   [] (Editor& e) -> CustomListBoxComponent& { return e.vcfPanel.sourceList; },          -1, 1, 1.0f,         SynthEmulator::messageFor ("FLT_EGSOURCE", 1) },
        { "AMP_EGSOURCE",   [] (Editor& e) -> CustomListBoxComponent& { return e.vcaPanel.sourceList; },          -1, 1, 1.0f,         SynthEmulator::messageFor ("AMP_EGSOURCE", 1) },
        { "LFO_FORM",       [] (Editor& e) -> CustomListBoxComponent& { return e.lfoPanel.formList; },            -1, 2, 2.0f / 3.0f,  SynthEmulator::messageFor ("LFO_FORM", 2) },
        { "LFO_RETRIG",     [] (Editor& e) -> CustomListBoxComponent& { return e.lfoPanel.retrigList; },          -1, 2, 1.0f,         SynthEmulator::messageFor ("LFO_RETRIG", 2) },
        { "EG2_RETRIG",     [] (Editor& e) -> CustomListBoxComponent& { return e.egPanels[1].retrigList; },       -1, 1, 0.5f,         SynthEmulator::messageFor ("EG2_RETRIG", 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.paramId) + " row " + juce::String (c.row));

        if (c.modPage >= 0)
            showModPage (c.modPage);

        // Starts elsewhere, so that the click changes the value.
        setPlainAsHost (c.paramId, c.row == 0 ? 1.0f : 0.0f);
        startRecording();
        // The click is the only recorded action: selecting a row must write once, inside a gesture
        // of its own.
        clickRow (c.list (*editor), c.row);

        // The normalised value is the row divided by the list's last index. Row 5 of a list ending
        // at 12 gives 5/12, row 3 of one ending at 7 gives 3/7, and the last row gives 1.
        EXPECT_FLOAT_EQ (parameter (c.paramId).getValue(), c.normalised);
        EXPECT_EQ ((int) plainValue (c.paramId), c.row);    // the parameter holds the index
        EXPECT_EQ (c.list (*editor).getListBox()->getSelectedRow(), c.row);
        EXPECT_EQ (hostSequence (c.paramId), oneGestureWithOneValue);
        EXPECT_EQ (eventsOfOthers (c.paramId), 0u);
        EXPECT_TRUE (noGestureListed());

        // The message is compared byte for byte. For the modulation lists it comes from
        // modulationMessage, for the others from the emulator's own mapping of the row.
        ASSERT_EQ (synth.getNumReceived(), 1);
        EXPECT_EQ (synth.getLastReceived(), c.message);
    }
}

TEST_F (PanelEditing, AmplifierSourceClickLeavesTheFilterSourceAlone)
{
    // This first click, made before recording, moves the amplifier source to row 1, so the
    // recorded click back to row 0 is a change.
    clickRow (editor->vcaPanel.sourceList, 1);
    startRecording();

    clickRow (editor->vcaPanel.sourceList, 0);

    EXPECT_EQ (parameter ("AMP_EGSOURCE").getValue(), 0.0f);
    // The filter's source, a separate parameter on another panel, sees no event at all.
    EXPECT_EQ (hostSequence ("FLT_EGSOURCE"), Sequence {});
    EXPECT_EQ (synth.getReceived(), std::vector<Bytes> { SynthEmulator::messageFor ("AMP_EGSOURCE", 0) });
}

TEST_F (PanelEditing, SwitchClickWritesOneOrZeroInAGestureOfItsOwn)
{
    struct Case
    {
        const char* paramId;
        std::function<juce::Button& (Editor&)> button;
        int modPage;
    };

    const Case cases[] =
    {
        { "OSC4_RETRIG",     [] (Editor& e) -> juce::Button& { return e.oscPanels[3].retrigButton; }, -1 },
        { "OSC4_MODULATION", [] (Editor& e) -> juce::Button& { return e.oscPanels[3].modButton; }, -1 },
        { "OSCS_LEGATOEN",   [] (Editor& e) -> juce::Button& { return e.oscsPanel.legatoButton; }, -1 },
        { "OSCS_ENVSUSEN",   [] (Editor& e) -> juce::Button& { return e.oscsPanel.sustainButton; }, -1 },
        { "LFO_SYNC",        [] (Editor& e) -> juce::Button& { return e.lfoPanel.syncButton; }, -1 },
        { "EG1_CYCLE",       [] (Editor& e) -> juce::Button& { return e.egPanels[0].cycleButton; }, -1 },
        { "MOD3_BIPOLAR",    [] (Editor& e) -> juce::Button& { return e.modPanels[2].bipolarButton; }, 2 },
    };

    for (const auto& c : cases)
    {
        if (c.modPage >= 0)
            showModPage (c.modPage);

        auto& button = c.button (*editor);

        // Two clicks per switch cover both directions, whatever state the switch starts in.
        for (int click = 0; click < 2; ++click)
        {
            const auto wasOn = button.getToggleState();
            SCOPED_TRACE (juce::String (c.paramId) + (wasOn ? " turned off" : " turned on"));
            startRecording();

            mouse->click (button);

            EXPECT_NE (button.getToggleState(), wasOn);
            // A switch writes only the two ends of its range: 1 when turned on, 0 when turned off.
            EXPECT_EQ (parameter (c.paramId).getValue(), wasOn ? 0.0f : 1.0f);
            EXPECT_EQ (hostSequence (c.paramId), oneGestureWithOneValue);
            EXPECT_TRUE (noGestureListed());

            ASSERT_EQ (synth.getNumReceived(), 1);
            EXPECT_EQ (synth.getLastReceived(), SynthEmulator::messageFor (c.paramId, wasOn ? 0 : 1));
        }
    }
}

TEST_F (PanelEditing, ValueBoxDragMovesTwoUnitsAPixelWithinTheRange)
{
    struct Case
    {
        float pixelsDown;
        int value;
        const char* text;
    };

    // Worked from the start value 500 at two units a pixel. Ten pixels up gives 520. Three hundred
    // pixels down would give -100 and is held at 0; three hundred up would give 1100 and is held
    // at 1023.
    const Case cases[] =
    {
        { -10.0f, 520, "50" },
        { 300.0f, 0, "0" },
        { -300.0f, 1023, "99" },
    };

    auto& box = editor->egPanels[0].valueBoxes[1];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.pixelsDown) + " pixels down");
        // Reset to 500, as the host would, for each case, so the cases do not depend on each
        // other.
        setPlainAsHost ("EG1_ATTACK", 500.0f);
        startRecording();

        mouse->drag (box, { 0.0f, c.pixelsDown }, 5);

        EXPECT_EQ (plainValue ("EG1_ATTACK"), (float) c.value);
        EXPECT_EQ (box.getText(), c.text);

        const auto sequence = hostSequence ("EG1_ATTACK");
        ASSERT_GE (sequence.size(), 3u);
        EXPECT_EQ (sequence.front(), "begin");
        EXPECT_EQ (sequence.back(), "end");
        EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "begin"), 1);
        EXPECT_EQ (eventsOfOthers ("EG1_ATTACK"), 0u);
        EXPECT_TRUE (noGestureListed());
        // Only the last message is checked, against the clamped value; how many values came before
        // it is left open.
        EXPECT_EQ (synth.getLastReceived(), SynthEmulator::messageFor ("EG1_ATTACK", c.value));
    }
}

TEST_F (PanelEditing, ValueBoxPressWithItsGestureOpenBeginsNone)
{
    auto& box = editor->egPanels[1].valueBoxes[2];
    // As in the knob test, a gesture already open must not be begun a second time by the value
    // box's press.
    processor->beginParameterGesture ("EG2_DECAY");
    startRecording();

    mouse->drag (box, { 0.0f, -5.0f }, 5);

    const auto sequence = hostSequence ("EG2_DECAY");
    ASSERT_FALSE (sequence.empty());
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "begin"), 0);
    EXPECT_EQ (sequence.back(), "end");
    EXPECT_TRUE (noGestureListed());
}

TEST_F (PanelEditing, MouseOnAnEnvelopePanelOutsideItsBoxesChangesNothing)
{
    auto& panel = editor->egPanels[0];
    startRecording();

    // A drag and a click on the panel's own area, away from its value boxes, must reach no
    // parameter.
    mouse->drag (panel, { 0.0f, -30.0f });
    mouse->click (panel, { 300.0f, 30.0f });

    EXPECT_TRUE (host->getEvents().empty());
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (PanelEditing, ClickWhereOscillatorTwoHasNoFmKnobChangesNothing)
{
    startRecording();

    auto& panel = editor->oscPanels[1];
    mouse->click (panel, { 283.0f, 58.0f });

    // After a plain click, a separate press, drag and release at the same empty spot, so that
    // neither kind of mouse action may reach a parameter.
    mouse->press (panel, { 283.0f, 58.0f });
    mouse->dragTo (panel, { 283.0f, 20.0f });
    mouse->release (panel, { 283.0f, 20.0f });

    EXPECT_TRUE (host->getEvents().empty());
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (PanelEditing, ClosingTheEditorDuringADragEndsTheGesturesItBegan)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component& (Editor&)> control;
        std::vector<juce::String> paramIds;
    };

    const Case cases[] =
    {
        { "knob",          [] (Editor& e) -> juce::Component& { return e.vcfPanel.sliders[1]; },                  { "FLT_RESONANCE" } },
        { "envelope box",  [] (Editor& e) -> juce::Component& { return e.egPanels[0].valueBoxes[1]; },            { "EG1_ATTACK" } },
        { "pad handle",    [] (Editor& e) -> juce::Component& { return e.egPanels[1].pad->holdThumb; },           { "EG2_HOLD" } },
        { "decay/sustain", [] (Editor& e) -> juce::Component& { return e.egPanels[0].pad->decaySustainThumb; },   { "EG1_DECAY", "EG1_SUSTAIN" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // A case that closed the editor leaves it null, so the next case builds and shows a new
        // one.
        if (editor == nullptr)
        {
            openEditor();
            showOnDesktop();
        }

        startRecording();

        // Pressed and moved, and the editor goes while the button is still down, as when a host
        // closes the plug-in window mid-drag.
        auto& control = c.control (*editor);
        // The press lands on the control's centre, and two six-pixel steps up and right follow
        // while the button stays down.
        const auto centre = control.getLocalBounds().getCentre().toFloat();
        mouse->press (control, centre);
        mouse->dragTo (control, centre + juce::Point<float> (6.0f, -6.0f));
        mouse->dragTo (control, centre + juce::Point<float> (12.0f, -12.0f));

        for (const auto& id : c.paramIds)
        {
            // Each parameter must have its gesture begun before the editor goes. The decay/sustain
            // handle begins two, one for each of its parameters.
            ASSERT_FALSE (hostSequence (id).empty()) << id;
            ASSERT_EQ (hostSequence (id).front(), "begin") << id;
        }

        // The editor is taken out of the window and destroyed while the simulated button is still
        // down. The pending messages then run, so anything the teardown posted is delivered.
        window->removeChildComponent (editor.get());
        editor.reset();
        runPendingMessages();

        for (const auto& id : c.paramIds)
        {
            SCOPED_TRACE (id);
            const auto sequence = hostSequence (id);
            ASSERT_GE (sequence.size(), 2u);
            EXPECT_EQ (sequence.front(), "begin");
            EXPECT_EQ (sequence.back(), "end");
            // Destroying the editor must end each begun gesture exactly once.
            EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "begin"), 1);
            EXPECT_EQ (std::count (sequence.begin(), sequence.end(), "end"), 1);
        }

        EXPECT_TRUE (noGestureListed());

        // The button comes up over an empty window: nothing more reaches the host.
        const auto heard = host->getEvents().size();
        // The mouse helper goes first, then the window, and the listener's event count is compared
        // across both.
        mouse.reset();
        window.reset();
        EXPECT_EQ (host->getEvents().size(), heard);
    }
}
