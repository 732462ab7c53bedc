/*
 * Tests the editor's behaviour rather than its layout: notes from the on-screen keyboard to an
 * emulated synthesizer, which component holds the keyboard focus, the shared look-and-feel when
 * two editors exist, registration with the processor's MIDI link, tab titles, start-up control
 * values and the binding between knobs, labels and parameters. Each test opens an editor through
 * EditorFixture, optionally as the standalone build, and connects the emulated synth when it
 * checks the bytes sent. Parameter values are set as a host would set them before the editor
 * opens, so the editor reads them while it is built. WrapperLikeWindow stands in for the
 * standalone wrapper's top-level window, with a focusable button of its own and an
 * EditorTesting::OffscreenPeer as its peer.
 */
#include "EditorFixture.h"

using namespace EditorTesting;

namespace
{
    using Bytes = SynthEmulator::Bytes;
    using Editor = MyPluginAudioProcessorEditor;

    // The empty fixtures only give the tests separate suite names.
    class EditorKeyboard : public EditorFixture {};
    class EditorSetUp : public EditorFixture {};
    class PanelBinding : public EditorFixture {};

    /** The showing components of a window, its own included, that would take the keyboard focus. */
    std::vector<juce::Component*> componentsTakingKeys (juce::Component& window)
    {
        std::vector<juce::Component*> found;
        // Held in a std::function so that the lambda can call itself. It visits each parent before
        // its children, so found follows the order of the component tree.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            // isShowing also needs every parent to be visible and on the desktop, so controls on
            // pages that are not showing are skipped.
            if (c.isShowing() && c.getWantsKeyboardFocus())
                found.push_back (&c);

            for (auto* child : c.getChildren())
                visit (*child);
        };

        visit (window);
        return found;
    }

    /** A top-level window as JUCE's standalone wrapper builds it: a document window that wants the
        keys itself, with a button of its own beside the content (the wrapper's Options button).
    */
    class WrapperLikeWindow final : public juce::DocumentWindow
    {
    public:
        // The last constructor argument is false, so the window is not put on the desktop until
        // the explicit addToDesktop below.
        WrapperLikeWindow()
            : DocumentWindow ("ZORV Control", juce::Colours::black, DocumentWindow::minimiseButton | DocumentWindow::closeButton, false)
        {
            EditorTesting::ignoreXErrorsOnAnyDisplay();
            // Called through Component, so the button becomes a direct child of the window beside
            // the content component rather than part of the content.
            Component::addAndMakeVisible (optionsButton);
            optionsButton.onClick = [this] { ++optionsClicks; };
            setBounds (40, 40, 1002, 798);
            // Done after the button and bounds are set; createNewPeer below supplies the peer.
            addToDesktop (getDesktopWindowStyleFlags());
            setVisible (true);
        }

        ~WrapperLikeWindow() override
        {
            // The content is detached before the window goes, because the editor it shows is owned
            // by the fixture.
            clearContentComponent();
            removeFromDesktop();
        }

        // Gives the window an OffscreenPeer in place of the platform's native peer.
        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
        {
            return new EditorTesting::OffscreenPeer (*this, styleFlags);
        }

        void resized() override
        {
            DocumentWindow::resized();
            // Placed inside the title bar, 8 pixels in and as tall as the bar less 8, so it stays
            // outside the content area.
            optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
        }

        // Empty, so pressing the close button leaves the window as it is.
        void closeButtonPressed() override {}

        juce::TextButton optionsButton { "Options" };
        // Counted by onClick, so the key tests can see whether a key press pressed the button.
        int optionsClicks = 0;
    };

    bool isSystemLook (const juce::LookAndFeel& look)
    {
        // True only for a CustomLNF, the editor's own look; once the last editor is gone the
        // default look must not be one.
        return dynamic_cast<const CustomLNF*> (&look) != nullptr;
    }
} // namespace

//==============================================================================
TEST_F (EditorKeyboard, NotesGoToTheSynthesizerOnTheChosenChannel)
{
    struct Case
    {
        int channel;            // the processor's midiChannel
        int keyboardChannel;    // plays no part
        int note;
        float velocity;
        Bytes noteOn, noteOff;
    };

    // The status low nibble is the channel minus 1, so channel 16 gives 0x9F; 0 and 17 are clamped
    // into 1 to 16. Velocity 1.0 becomes 0x7F and 0.5 becomes 64. A zero velocity still sends 0x90
    // with velocity 0, and every note-off carries velocity 0 even though it is released with 0.7.
    const Case cases[] =
    {
        { 1,  1, 60, 1.0f, { 0x90, 60, 0x7F }, { 0x80, 60, 0x00 } },
        { 16, 1, 45, 1.0f, { 0x9F, 45, 0x7F }, { 0x8F, 45, 0x00 } },
        { 16, 7, 98, 1.0f, { 0x9F, 98, 0x7F }, { 0x8F, 98, 0x00 } },
        { 0,  1, 60, 1.0f, { 0x90, 60, 0x7F }, { 0x80, 60, 0x00 } },    // clamped up to 1
        { 17, 1, 60, 1.0f, { 0x9F, 60, 0x7F }, { 0x8F, 60, 0x00 } },    // clamped down to 16
        { 1,  1, 61, 0.5f, { 0x90, 61, 64 },   { 0x80, 61, 0x00 } },
        { 1,  1, 62, 0.0f, { 0x90, 62, 0x00 }, { 0x80, 62, 0x00 } },    // still a note-on
    };

    auto& e = openEditor (true);
    connectSynth();

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + std::to_string (c.channel) + ", note " + std::to_string (c.note));
        // midiChannel is changed between cases without reopening the editor, so the test relies on
        // it being read at each send.
        processor->midiChannel = c.channel;
        // Cleared per case so that only the two messages of that case are compared.
        synth.clearReceived();

        // Played on keyboardChannel, which differs from midiChannel in some cases; the expected
        // bytes show that only the processor's channel is used.
        e.keyboardState.noteOn (c.keyboardChannel, c.note, c.velocity);
        e.keyboardState.noteOff (c.keyboardChannel, c.note, 0.7f);

        EXPECT_EQ (synth.getReceived(), (std::vector<Bytes> { c.noteOn, c.noteOff }));
    }
}

TEST_F (EditorKeyboard, AClickOnAKeyPlaysItAndTheReleaseEndsIt)
{
    auto& e = openEditor (true);
    connectSynth();
    auto& m = showOnDesktop();
    processor->midiChannel = 3;

    auto& keyboard = e.keyboardComponent;
    const auto key = keyboard.getRectangleForKey (60);
    // Aimed 5 pixels above the bottom of key 60, the part of the key that the neighbouring black
    // keys do not cover.
    const auto point = juce::Point<float> (key.getCentreX(), key.getBottom() - 5.0f);

    m.press (keyboard, point);
    ASSERT_EQ (synth.getNumReceived(), 1);
    const auto noteOn = synth.getLastReceived();
    // midiChannel 3 gives status 0x90 + 2.
    EXPECT_EQ (noteOn[0], 0x92);
    EXPECT_EQ (noteOn[1], 60);
    // The velocity depends on where the key is hit, so only its being above zero is checked.
    EXPECT_GT (noteOn[2], 0);

    m.release (keyboard, point);
    EXPECT_EQ (synth.getLastReceived(), (Bytes { 0x82, 60, 0x00 }));
}

TEST_F (EditorKeyboard, OnlyTheKeyboardTakesTheKeys)
{
    for (const auto standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto& e = openEditor (standalone);
        showOnDesktop();

        // Whatever JUCE looks for when it hands on the focus, it finds no control that keys press.
        const auto expected = standalone ? std::vector<juce::Component*> { &e.keyboardComponent } : std::vector<juce::Component*> {};
        EXPECT_EQ (componentsTakingKeys (*window), expected);
        // Closed per pass so the next openEditor starts from nothing.
        closeEditor();
    }
}

TEST_F (EditorKeyboard, ClicksAndDragsElsewhereLeaveTheKeysWithTheKeyboard)
{
    auto& e = openEditor (true);
    auto& m = showOnDesktop();
    auto& keyboard = e.keyboardComponent;

    const auto clickKey = [&]
    {
        const auto key = keyboard.getRectangleForKey (60);
        m.click (keyboard, { key.getCentreX(), key.getBottom() - 5.0f });
    };

    const auto clickRow = [&] (CustomListBoxComponent& list, int row)
    {
        auto& box = *list.getListBox();
        m.click (box, box.getRowPosition (row, true).getCentre().toFloat());
    };

    // Each action touches a different kind of control. After each one the keyboard must still hold
    // the focus it took from clickKey.
    const std::pair<const char*, std::function<void()>> actions[] =
    {
        { "a knob dragged",             [&] { m.drag (e.vcfPanel.sliders[1], { 0.0f, -20.0f }); } },
        { "a knob clicked",             [&] { m.click (e.oscPanels[1].sliders[0]); } },
        { "a list row clicked",         [&] { clickRow (e.lfoPanel.formList, 2); } },
        { "a switch clicked",           [&] { m.click (e.lfoPanel.syncButton); } },
        { "an envelope handle dragged", [&] { m.drag (e.egPanels[0].pad->decaySustainThumb, { 5.0f, 5.0f }); } },
        { "an envelope value dragged",  [&] { m.drag (e.egPanels[1].valueBoxes[0], { 0.0f, -10.0f }); } },
        { "a tab clicked",              [&] { m.click (*e.modTabs.getTabbedButtonBar().getTabButton (2)); } },
        { "a preset arrow clicked",     [&] { m.click (e.presetPanel.previousButton); } },
        { "the send icon clicked",      [&] { m.click (e.controlPanel.sendButton); } },
        { "the control panel clicked",  [&] { m.click (e.controlPanel, { 2.0f, 2.0f }); } },
        { "the background clicked",     [&] { m.click (e, { 570.0f, 170.0f }); } },
    };

    // Before the keyboard has been clicked, a click elsewhere gives the keys to nothing but the keyboard.
    m.click (e, { 570.0f, 170.0f });
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Either nothing has focus yet or the keyboard already has it; both pass.
    EXPECT_TRUE (focused == nullptr || focused == &keyboard);

    clickKey();
    // ASSERT rather than EXPECT, because every later check assumes the keyboard starts with the
    // focus.
    ASSERT_TRUE (keyboard.hasKeyboardFocus (false));

    for (const auto& [what, act] : actions)
    {
        SCOPED_TRACE (what);
        act();
        // On failure, prints the address of the component that took the focus.
        EXPECT_TRUE (keyboard.hasKeyboardFocus (false)) << "focus on " << juce::Component::getCurrentlyFocusedComponent();
    }
}

TEST_F (EditorKeyboard, InTheStandaloneWindowTheKeysGoToTheKeyboardWheneverTheWindowHasThem)
{
    WrapperLikeWindow w;
    auto& keyboard = openEditor (true).keyboardComponent;
    // resize is true, so the window takes the editor's size; ownership stays with the fixture.
    w.setContentNonOwned (editor.get(), true);
    // Pending messages run before checking, so anything posted while the editor was shown has
    // taken effect.
    runPendingMessages();

    // The window, its own buttons and the editor leave the keys to the keyboard, which has them.
    EXPECT_EQ (componentsTakingKeys (w), std::vector<juce::Component*> { &keyboard });
    EXPECT_TRUE (keyboard.hasKeyboardFocus (false));

    // The window sent behind another or minimised, and brought back.
    auto* peer = w.getPeer();
    // Simulates the window losing the desktop focus; the keyboard must lose it too.
    peer->handleFocusLoss();
    EXPECT_FALSE (keyboard.hasKeyboardFocus (false));
    peer->handleFocusGain();
    EXPECT_TRUE (keyboard.hasKeyboardFocus (false));

    // What JUCE does when the window gets the keys back with no component to give them to.
    keyboard.giveAwayKeyboardFocus();
    // The window takes the focus itself, and the keyboard is expected to receive it from there.
    w.grabKeyboardFocus();
    EXPECT_TRUE (keyboard.hasKeyboardFocus (false));

    // A click on the Options button leaves the keys with the keyboard: no key presses the button.
    EditorTesting::Mouse m (w);
    m.click (w.optionsButton);
    ASSERT_EQ (w.optionsClicks, 1);
    EXPECT_TRUE (keyboard.hasKeyboardFocus (false));

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::downKey })
        peer->handleKeyPress (juce::KeyPress (key));

    EXPECT_EQ (w.optionsClicks, 1);

    // The wrapper's reset puts a new editor into the window, which has the keys already.
    w.setContentNonOwned (nullptr, false);
    // The old editor was detached first, so the window never shows an editor that openEditor has
    // replaced.
    auto& newKeyboard = openEditor (true).keyboardComponent;
    w.setContentNonOwned (editor.get(), true);
    runPendingMessages();
    EXPECT_TRUE (newKeyboard.hasKeyboardFocus (false));

    // The content is cleared while the fixture's editor still exists, before w is destroyed at the
    // end of the scope.
    w.setContentNonOwned (nullptr, false);
}

TEST_F (EditorKeyboard, ThePlugInLeavesItsHostsWindowAsItIs)
{
    WrapperLikeWindow w;
    w.setContentNonOwned (&openEditor (false), true);
    runPendingMessages();

    // The plug-in editor must not change the focus settings of the window around it: the window
    // and its button still want the keys.
    EXPECT_TRUE (w.getWantsKeyboardFocus());
    EXPECT_TRUE (w.optionsButton.getWantsKeyboardFocus());
    EXPECT_TRUE (w.optionsButton.getMouseClickGrabsKeyboardFocus());
    // Only the editor's own subtree is checked, because the host's window is left alone.
    EXPECT_EQ (componentsTakingKeys (*editor), std::vector<juce::Component*> {});

    w.setContentNonOwned (nullptr, false);
}

TEST_F (EditorKeyboard, NothingIsSentWithoutAnOutputOrFromThePlugIn)
{
    {
        SCOPED_TRACE ("standalone without an output");
        auto& e = openEditor (true);
        // Removes the MIDI output, so a note from the keyboard has nowhere to go.
        processor->midiProcessor->resetMidiOutput();
        synth.clearReceived();

        e.keyboardState.noteOn (1, 60, 1.0f);
        e.keyboardState.noteOff (1, 60, 0.0f);
        EXPECT_EQ (synth.getNumReceived(), 0);

        closeEditor();
        processor.reset();
    }

    {
        SCOPED_TRACE ("plug-in");
        auto& e = openEditor (false);
        connectSynth();

        // The plug-in's editor does not listen to its keyboard.
        e.keyboardState.noteOn (1, 60, 1.0f);
        // The synth is connected here, so an empty count shows that nothing was sent.
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

//==============================================================================
TEST (EditorLookAndFeel, ClosingOneOfTwoEditorsLeavesTheOtherInTheSystemLook)
{
    // Both editors are forced to be plug-in editors, so no keyboard is involved.
    MyPluginAudioProcessor::overrideStandaloneTest (false);
    ScopedVirtualPorts ports;

    for (const auto closeNewerFirst : { true, false })
    {
        SCOPED_TRACE (closeNewerFirst ? "newer closed first" : "older closed first");

        MyPluginAudioProcessor first, second;
        std::unique_ptr<juce::AudioProcessorEditor> older (first.createEditor());
        std::unique_ptr<juce::AudioProcessorEditor> newer (second.createEditor());

        auto& olderEditor = dynamic_cast<Editor&> (*older);
        auto& newerEditor = dynamic_cast<Editor&> (*newer);
        // The editor opened last has installed its lnf as the default.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &newerEditor.lnf);

        auto& closed = closeNewerFirst ? newer : older;
        auto& survivor = closeNewerFirst ? olderEditor : newerEditor;
        // Only the closed editor's unique_ptr is reset; the other pointer is reset at the end.
        closed.reset();

        // Whichever editor closes first, the default moves to the survivor's look rather than
        // staying on a destroyed one.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &survivor.lnf);
        EXPECT_EQ (&survivor.vcfPanel.sliders[0].getLookAndFeel(), &survivor.lnf);
        EXPECT_EQ (&survivor.lfoPanel.syncButton.getLookAndFeel(), &survivor.lnf);
        // The VCF amount knob keeps its panel's bipolarLook, not the editor-wide look.
        EXPECT_EQ (&survivor.vcfPanel.sliders[2].getLookAndFeel(), &survivor.vcfPanel.bipolarLook);

        // The last one to go leaves JUCE's own look.
        older.reset();
        // One of the two pointers is already empty; resetting it again does nothing.
        newer.reset();
        EXPECT_FALSE (isSystemLook (juce::LookAndFeel::getDefaultLookAndFeel()));
    }

    // Clears the override so later tests see the normal standalone detection.
    MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
}

//==============================================================================
TEST_F (EditorSetUp, RegistersWithTheLinkUntilItCloses)
{
    auto& e = openEditor();
    auto& link = *processor->midiProcessor;

    // Opening the editor stores it in the MIDI link.
    EXPECT_EQ (link.editor, &e);

    for (size_t i = 0; i < 4; ++i)
    {
        // The pointer arrays the editor exposes must point at its own panels.
        EXPECT_EQ (e.modPanelPtr[i], &e.modPanels[i]);
        EXPECT_EQ (e.oscPanelPtr[i], &e.oscPanels[i]);
    }

    EXPECT_EQ (e.oscsPanelPtr, &e.oscsPanel);
    EXPECT_EQ (e.vcfPanelPtr, &e.vcfPanel);
    EXPECT_EQ (e.vcaPanelPtr, &e.vcaPanel);
    EXPECT_EQ (e.egPanelPtr[0], &e.egPanels[0]);
    EXPECT_EQ (e.egPanelPtr[1], &e.egPanels[1]);
    EXPECT_EQ (e.lfoPanelPtr, &e.lfoPanel);

    closeEditor();
    // Closing the editor clears the link's pointer, so the link never refers to a deleted editor.
    EXPECT_EQ (link.editor, nullptr);

    // A new editor on the same processor registers in its turn.
    EXPECT_EQ (link.editor, nullptr);
    auto& again = openEditor();
    // A later editor on the same processor takes the empty slot.
    EXPECT_EQ (link.editor, &again);
}

TEST_F (EditorSetUp, TabTitlesShowEachSlotsSourceModulatorAndDestination)
{
    // A new processor is made so that parameters can be set before any editor exists.
    processor = std::make_unique<MyPluginAudioProcessor>();

    // Each title reads "source & modulator \n destination", built from the names of the chosen
    // entries.
    const struct { int source, modulator, destination; const char* title; } slots[] =
    {
        { 0, 0, 0,   "BYPASS & BYPASS \n OFF" },
        { 1, 2, 1,   "EG1 & EG2 \n VCF CUTOFF" },
        { 12, 5, 7,  "CV-4 & VELOCITY \n LFO RATE" },
        { 11, 12, 6, "CV-3 & CV-4 \n OSC 4-3 FM" },
    };

    for (int i = 0; i < 4; ++i)
    {
        const auto k = juce::String (i + 1);
        setPlainAsHost ("MOD" + k + "_SRC", (float) slots[i].source);
        setPlainAsHost ("MOD" + k + "_CTRL", (float) slots[i].modulator);
        setPlainAsHost ("MOD" + k + "_DEST", (float) slots[i].destination);
    }

    auto& e = openEditor();

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("slot " + std::to_string (i + 1));
        EXPECT_EQ (e.modTabs.getTabNames()[i], slots[i].title);
        EXPECT_EQ (e.modTabNames[(size_t) i], slots[i].title);
        // The processor holds the same three name strings from which the title is built.
        EXPECT_EQ (processor->modSource[(size_t) i] + " & " + processor->modModulator[(size_t) i] + " \n " + processor->modDest[(size_t) i],
                   slots[i].title);
        // Each tab's colour is taken by index from the look's tabColours.
        EXPECT_EQ (e.modTabs.getTabBackgroundColour (i), e.lnf.tabColours[(size_t) i]);
    }

    // MOD4_DEST is the last parameter set, and that is what currentController holds.
    EXPECT_EQ (processor->currentController, Controllers.find ("MOD4_DEST"));

    // updateTabName replaces one tab's title without touching the others.
    e.updateTabName (2, "LFO & EG1 \n OSC PWM");
    EXPECT_EQ (e.modTabs.getTabNames()[2], "LFO & EG1 \n OSC PWM");
}

TEST_F (EditorSetUp, ControlsStartAtTheParameterValues)
{
    processor = std::make_unique<MyPluginAudioProcessor>();

    const std::pair<const char*, float> values[] =
    {
        { "MOD1_SRC", 12.0f }, { "MOD2_CTRL", 12.0f }, { "MOD1_DEST", 7.0f }, { "OSC4_WAVEMODE", 3.0f },
        { "KBD_MODE", 3.0f }, { "OSCS_ENVRETRIG", 2.0f }, { "EG2_RETRIG", 2.0f }, { "LFO_FORM", 3.0f },
        { "AMP_EGSOURCE", 1.0f }, { "FLT_EGSOURCE", 0.0f },
        { "MOD1_COARSE", 511.0f }, { "MOD1_FINE", 750.0f }, { "MOD2_COARSE", 0.0f }, { "MOD2_FINE", 1023.0f },
        { "OSCS_PBRANGE", 512.0f }, { "OSCS_PORTATIME", 511.0f }, { "FLT_AMOUNT", 511.0f }, { "OSC3_SEMITONES", 1.0f },
        { "OSC2_RETRIG", 1.0f }, { "LFO_SYNC", 0.0f }, { "EG1_CYCLE", 1.0f },
        { "EG2_HOLD", 1023.0f }, { "EG2_ATTACK", 511.0f }, { "EG2_DECAY", 0.0f },
    };

    for (const auto& [paramId, value] : values)
        setPlainAsHost (paramId, value);

    auto& e = openEditor();

    const std::pair<CustomListBoxComponent*, int> lists[] =
    {
        { &e.modPanels[0].sourceList, 12 }, { &e.modPanels[1].modulatorList, 12 }, { &e.modPanels[0].destinationList, 7 },
        { &e.oscPanels[3].waveModeList, 3 }, { &e.oscsPanel.kbdModeList, 3 }, { &e.oscsPanel.envRetrigList, 2 },
        { &e.egPanels[1].retrigList, 2 }, { &e.lfoPanel.formList, 3 }, { &e.vcaPanel.sourceList, 1 },
        { &e.vcfPanel.sourceList, 0 },
    };

    // Each list must open with the row that equals its parameter's plain value.
    for (const auto& [list, row] : lists)
    {
        SCOPED_TRACE (list->getName().toStdString() + " row " + std::to_string (row));
        EXPECT_EQ (list->getListBox()->getSelectedRow(), row);
    }

    // Knobs hold the raw 0 to 1023 position, and labels show the converted text, e.g. a bipolar
    // modulation knob at 750 reads "23".
    const struct { juce::Slider* knob; juce::Label* label; double position; const char* text; } knobs[] =
    {
        { &e.modPanels[0].sliders[0], &e.modPanels[0].valueLabels[0], 511, "0" },
        { &e.modPanels[0].sliders[1], &e.modPanels[0].valueLabels[1], 750, "23" },
        { &e.modPanels[1].sliders[0], &e.modPanels[1].valueLabels[0], 0, "-50" },
        { &e.modPanels[1].sliders[1], &e.modPanels[1].valueLabels[1], 1023, "50" },
        { &e.oscsPanel.sliders[0], &e.oscsPanel.valueLabels[0], 512, "6" },
        { &e.oscsPanel.sliders[1], &e.oscsPanel.valueLabels[1], 511, "49" },
        { &e.vcfPanel.sliders[2], &e.vcfPanel.valueLabels[2], 511, "0" },
        { &e.oscPanels[2].sliders[0], &e.oscPanels[2].valueLabels[0], 1, "-23" },
    };

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.knob->getName().toStdString() + " at " + std::to_string (k.position));
        EXPECT_EQ (k.knob->getValue(), k.position);
        EXPECT_EQ (k.label->getText(), k.text);
    }

    EXPECT_TRUE (e.oscPanels[1].retrigButton.getToggleState());
    EXPECT_FALSE (e.lfoPanel.syncButton.getToggleState());
    EXPECT_TRUE (e.egPanels[0].cycleButton.getToggleState());

    // EG2 value boxes show 99 for 1023, 49 for 511 and 0 for 0.
    EXPECT_EQ (e.egPanels[1].valueBoxes[0].getText(), "99");
    EXPECT_EQ (e.egPanels[1].valueBoxes[1].getText(), "49");
    EXPECT_EQ (e.egPanels[1].valueBoxes[2].getText(), "0");
}

TEST_F (EditorSetUp, OscillatorSectionKnobsStartAtTheWholePlainValue)
{
    // This panel truncates value * 1023 to its knob's first position: no value may lose a unit.
    processor = std::make_unique<MyPluginAudioProcessor>();

    for (const auto plain : { 0, 1, 2, 3, 510, 511, 512, 513, 1020, 1021, 1022, 1023 })
    {
        SCOPED_TRACE (plain);
        // Set for each value as a host would, before a new panel is built.
        setPlainAsHost ("OSCS_ENVA", (float) plain);

        // The panel is built directly on the processor, with no editor around it.
        const TOscs panel (*processor);
        EXPECT_EQ (panel.sliders[2].getValue(), (double) plain);
    }
}

//==============================================================================
TEST_F (PanelBinding, ValueLabelsReadInTheirKnobsFormat)
{
    struct Case
    {
        const char* paramId;
        // A function rather than a reference, because the editor only exists after openEditor.
        std::function<TSectionPanel& (Editor&)> panel;
        std::array<const char*, 6> texts;    // at 0, 1, 511, 512, 1022, 1023
    };

    const std::array<const char*, 6> zeroTo99 { "0", "0", "49", "50", "99", "99" };
    const std::array<const char*, 6> bipolar { "-50", "-49", "0", "0", "49", "50" };
    const std::array<const char*, 6> semitones { "-24", "-23", "0", "0", "23", "24" };
    // Across the six positions, each format ends at its extremes and puts its middle at 511 and
    // 512, e.g. bipolar gives -50, 0, 0 and 50.
    const std::array<const char*, 6> pitchBend { "0", "0", "6", "6", "12", "12" };

    const Case cases[] =
    {
        { "FLT_CUTOFF",     [] (Editor& e) -> TSectionPanel& { return e.vcfPanel; },     zeroTo99 },
        { "AMP_DRIVE",      [] (Editor& e) -> TSectionPanel& { return e.vcaPanel; },     zeroTo99 },
        { "OSCS_ENVD",      [] (Editor& e) -> TSectionPanel& { return e.oscsPanel; },    zeroTo99 },
        { "OSC3_FMDEPTH",   [] (Editor& e) -> TSectionPanel& { return e.oscPanels[2]; }, zeroTo99 },
        { "FLT_AMOUNT",     [] (Editor& e) -> TSectionPanel& { return e.vcfPanel; },     bipolar },
        { "LFO_SLOPE",      [] (Editor& e) -> TSectionPanel& { return e.lfoPanel; },     bipolar },
        { "OSC2_DETUNE",    [] (Editor& e) -> TSectionPanel& { return e.oscPanels[1]; }, bipolar },
        { "MOD3_COARSE",    [] (Editor& e) -> TSectionPanel& { return e.modPanels[2]; }, bipolar },
        { "MOD4_FINE",      [] (Editor& e) -> TSectionPanel& { return e.modPanels[3]; }, bipolar },
        { "OSC1_SEMITONES", [] (Editor& e) -> TSectionPanel& { return e.oscPanels[0]; }, semitones },
        { "OSC4_SEMITONES", [] (Editor& e) -> TSectionPanel& { return e.oscPanels[3]; }, semitones },
        { "OSCS_PBRANGE",   [] (Editor& e) -> TSectionPanel& { return e.oscsPanel; },    pitchBend },
    };

    const int positions[] = { 0, 1, 511, 512, 1022, 1023 };
    auto& e = openEditor();

    for (const auto& c : cases)
    {
        auto& panel = c.panel (e);
        // findKnob looks the slider up by parameter ID within the given panel.
        auto* knob = panel.findKnob (c.paramId);
        ASSERT_NE (knob, nullptr) << c.paramId;

        // The label is the one placed right under the knob.
        juce::Label* label = nullptr;

        // The label is found by geometry: a child directly below the knob with the knob's x and
        // width and a height of 20. If several match, the last one wins.
        for (auto* child : panel.getChildren())
            if (child->getBounds() == knob->getBounds().withY (knob->getBottom()).withHeight (20))
                label = dynamic_cast<juce::Label*> (child);

        ASSERT_NE (label, nullptr) << c.paramId;

        for (size_t i = 0; i < std::size (positions); ++i)
        {
            SCOPED_TRACE (juce::String (c.paramId) + " at " + juce::String (positions[i]));
            // The notification is synchronous, so the label and the parameter are updated before
            // the checks.
            knob->setValue (positions[i], juce::sendNotificationSync);
            EXPECT_EQ (label->getText(), c.texts[i]);
            // The parameter receives the knob's raw position as its plain value.
            EXPECT_FLOAT_EQ (plainValue (c.paramId), (float) positions[i]);
        }
    }
}

TEST_F (PanelBinding, ControlsSetWithoutNotificationWriteNothing)
{
    auto& e = openEditor();
    connectSynth();
    RecordingProcessorListener host (*processor);

    // Each control is changed without a notification, so no callback that writes parameters or
    // MIDI should fire.
    e.vcfPanel.sliders[0].setValue (100, juce::dontSendNotification);
    e.modPanels[0].sourceList.selectRow (5);
    e.oscPanels[0].modButton.setToggleState (! e.oscPanels[0].modButton.getToggleState(), juce::dontSendNotification);
    e.egPanels[0].retrigList.selectRow (2);
    e.lfoPanel.syncButton.setToggleState (true, juce::dontSendNotification);

    EXPECT_TRUE (host.getEvents().empty());
    EXPECT_EQ (synth.getNumReceived(), 0);
    // The selection itself still changed; only the writing was suppressed.
    EXPECT_EQ (e.modPanels[0].sourceList.getListBox()->getSelectedRow(), 5);
}

TEST_F (PanelBinding, CallbacksForForeignControlsDoNothing)
{
    auto& e = openEditor();
    connectSynth();
    RecordingProcessorListener host (*processor);

    // Controls that belong to no panel, passed to each panel's callbacks.
    juce::Slider strayKnob;
    juce::ToggleButton strayButton;
    CustomListBox strayList;

    // Three panels of different kinds, each receiving every callback type with a foreign control.
    for (TSectionPanel* panel : { (TSectionPanel*) &e.vcfPanel, (TSectionPanel*) &e.oscPanels[0], (TSectionPanel*) &e.egPanels[1] })
    {
        panel->sliderDragStarted (&strayKnob);
        panel->sliderValueChanged (&strayKnob);
        panel->sliderDragEnded (&strayKnob);
        panel->listBoxRowSelected (&strayList, 1);
        panel->buttonClicked (&strayButton);
    }

    // A row that is not on the list is refused as well.
    e.lfoPanel.listBoxRowSelected (e.lfoPanel.formList.getListBox(), 4);
    e.lfoPanel.listBoxRowSelected (e.lfoPanel.formList.getListBox(), -1);

    EXPECT_TRUE (host.getEvents().empty());
    EXPECT_EQ (synth.getNumReceived(), 0);
}
