/*
 * Tests the closures that post control updates to the message thread when a parameter changes,
 * whether from the synthesizer through the link or from a host. A snapshot records the state of
 * every watched control under a path-like key, and tests compare snapshots taken before and after
 * running the message loop to find exactly which controls moved. The closure table maps each
 * parameter family to the control it must move. Further fixtures and tests cover icon flashes and
 * their 300 ms timer, tab titles, the order of queued steps, catching up after the bars were not
 * showing, queued closures that outlive their editor or processor, and editors and windows
 * changing while other threads keep sending changes.
 */
#include "EditorFixture.h"

#include "core/PresetManager.h"

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

using namespace EditorTesting;

namespace
{
    using Editor = MyPluginAudioProcessorEditor;
    using Names = std::set<std::string>;

    //==============================================================================
    /** The state of everything an update can move, by a readable name: knob positions, value labels,
        list rows, switches, pad handles and value boxes, tab titles, icon tints and the preset name.
    */
    struct Snapshot
    {
        // Key to a short text of the control's state, such as "knob 250" or "toggle 1 <tint>"; tab
        // titles are stored here too under "tab 0" to "tab 3".
        std::map<std::string, std::string> states;
        // Maps each recorded control back to its final key, suffix included, so tests can name an
        // expected change by component.
        std::map<const juce::Component*, std::string> names;

        // Returns a fixed sentinel for unrecorded components, so a wrong expectation shows up as a
        // readable name in the set comparison instead of throwing.
        const std::string& nameOf (const juce::Component& c) const
        {
            static const std::string unknown = "(not a watched control)";
            const auto found = names.find (&c);
            return found != names.end() ? found->second : unknown;
        }
    };

    // Only buttons whose look-and-feel is an SVGButtonStyle report a tint; any other button
    // reports "no style", so a flash shows up in a snapshot only for styled buttons.
    std::string tintOf (juce::Button& button)
    {
        if (auto* style = dynamic_cast<SVGButtonStyle*> (&button.getLookAndFeel()))
            return style->tintColour.toDisplayString (true).toStdString();

        return "no style";
    }

    // Records a control it recognises and stops there; anything else is walked into child by
    // child. The casts are tried in order and the first match wins, so a list component is
    // recorded whole before its inner parts can be reached, and pad handles are recorded by their
    // bounds so a move shows as a changed state.
    void addComponent (Snapshot& s, const std::string& path, juce::Component& c)
    {
        // For example, a knob named "Amount" that is child 2 of the filter panel arrives with path
        // "filter/2" and gets the key "filter/2/Amount".
        const auto name = path + "/" + c.getName().toStdString();
        std::string state;
        bool descend = false;

        if (auto* knob = dynamic_cast<juce::Slider*> (&c))
            state = "knob " + juce::String (knob->getValue()).toStdString();
        else if (auto* label = dynamic_cast<juce::Label*> (&c))
            state = "label " + label->getText().toStdString();
        else if (auto* list = dynamic_cast<CustomListBoxComponent*> (&c))
            state = "row " + std::to_string (list->getListBox()->getSelectedRow());
        else if (auto* button = dynamic_cast<juce::Button*> (&c))
            state = "toggle " + std::to_string (button->getToggleState()) + " " + tintOf (*button);
        else if (auto* box = dynamic_cast<juce::TextEditor*> (&c))
            state = "text " + box->getText().toStdString();
        else if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
            state = "text " + combo->getText().toStdString();
        else if (dynamic_cast<XyPadADSR::Thumb*> (&c) != nullptr)
            state = "at " + c.getBounds().toString().toStdString();
        else
            descend = true;

        if (! descend)
        {
            auto key = name;

            // A key that is already taken gets a numbered suffix starting at 2, for example "x"
            // then "x #2", so neither record overwrites the other.
            for (int i = 2; s.states.count (key) != 0; ++i)
                key = name + " #" + std::to_string (i);

            s.states[key] = state;
            s.names[&c] = key;
            return;
        }

        // The child index becomes a path segment, so keys depend on the order of children as well
        // as on their names.
        for (int i = 0; i < c.getNumChildComponents(); ++i)
            addComponent (s, path + "/" + std::to_string (i), *c.getChildComponent (i));
    }

    // Walks every panel under a fixed prefix, so two snapshots of the same editor, or of two
    // editors built the same way, have comparable keys.
    Snapshot snapshot (Editor& e)
    {
        Snapshot s;

        for (int j = 0; j < 4; ++j)
        {
            addComponent (s, "osc" + std::to_string (j + 1), e.oscPanels[(size_t) j]);
            addComponent (s, "mod" + std::to_string (j + 1), e.modPanels[(size_t) j]);
            // Tab keys count from 0 while the "osc" and "mod" prefixes count from 1; tab titles
            // have no component entry in names, so tests refer to them as "tab j".
            s.states["tab " + std::to_string (j)] = e.modTabs.getTabNames()[j].toStdString();
        }

        for (int j = 0; j < 2; ++j)
            addComponent (s, "eg" + std::to_string (j + 1), e.egPanels[(size_t) j]);

        addComponent (s, "filter", e.vcfPanel);
        addComponent (s, "amp", e.vcaPanel);
        addComponent (s, "lfo", e.lfoPanel);
        addComponent (s, "common", e.oscsPanel);
        addComponent (s, "ports", e.controlPanel);
        addComponent (s, "presets", e.presetPanel);
        return s;
    }

    // Only keys in after are scanned: a key missing from before counts as changed, while a key
    // present only in before is not reported.
    Names changedBetween (const Snapshot& before, const Snapshot& after)
    {
        Names changed;

        for (const auto& [key, state] : after.states)
        {
            const auto old = before.states.find (key);

            if (old == before.states.end() || old->second != state)
                changed.insert (key);
        }

        return changed;
    }

    //==============================================================================
    enum class Kind { knob, list, toggle, pad };

    /** One control closure: the parameter ('#' stands for the instance number n), how many instances
        its family has, and the control it moves in instance j.
    */
    struct Closure
    {
        // The '#' is replaced by the one-based instance number in idOf.
        const char* paramId;
        // The control accessor is called with j from 0 to instances - 1.
        int instances;
        Kind kind;
        // Takes the editor as an argument, so the same table works on any editor, including one
        // reopened during a test.
        std::function<juce::Component& (Editor&, int j)> control;
        // Used to pick the stage's value box in the pad check; left at -1 for every other kind.
        int stage = -1;    // pad stages: 0 hold .. 4 release
    };

    // Written from the table of control updates, not from the panels' own lookup.
    const std::vector<Closure>& closures()
    {
        // Built once on first call. Decay and sustain share decaySustainThumb but have their own
        // stages, and FM depth exists only for oscillators 1 and 3, so those two rows are single
        // entries; the whole test counts the covered instances against TControllers::numRows, so a
        // missing row makes it fail.
        static const std::vector<Closure> table
        {
            { "FLT_CUTOFF",      1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.vcfPanel.sliders[0]; } },
            { "FLT_RESONANCE",   1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.vcfPanel.sliders[1]; } },
            { "FLT_AMOUNT",      1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.vcfPanel.sliders[2]; } },
            { "FLT_EGSOURCE",    1, Kind::list,   [] (Editor& e, int) -> juce::Component& { return e.vcfPanel.sourceList; } },

            { "OSC#_SEMITONES",  4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].sliders[0]; } },
            { "OSC#_DETUNE",     4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].sliders[1]; } },
            { "OSC#_WAVESHAPE",  4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].sliders[2]; } },
            { "OSC#_PHASE",      4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].sliders[3]; } },
            { "MIX_LEVEL#",      4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].sliders[5]; } },
            { "OSC#_WAVEMODE",   4, Kind::list,   [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].waveModeList; } },
            { "OSC#_RETRIG",     4, Kind::toggle, [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].retrigButton; } },
            { "OSC#_MODULATION", 4, Kind::toggle, [] (Editor& e, int j) -> juce::Component& { return e.oscPanels[(size_t) j].modButton; } },
            { "OSC1_FMDEPTH",    1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.oscPanels[0].sliders[4]; } },
            { "OSC3_FMDEPTH",    1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.oscPanels[2].sliders[4]; } },

            { "EG#_HOLD",        2, Kind::pad,    [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].pad->holdThumb; }, 0 },
            { "EG#_ATTACK",      2, Kind::pad,    [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].pad->attackThumb; }, 1 },
            { "EG#_DECAY",       2, Kind::pad,    [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].pad->decaySustainThumb; }, 2 },
            { "EG#_SUSTAIN",     2, Kind::pad,    [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].pad->decaySustainThumb; }, 3 },
            { "EG#_RELEASE",     2, Kind::pad,    [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].pad->releaseThumb; }, 4 },
            { "EG#_RETRIG",      2, Kind::list,   [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].retrigList; } },
            { "EG#_CYCLE",       2, Kind::toggle, [] (Editor& e, int j) -> juce::Component& { return e.egPanels[(size_t) j].cycleButton; } },

            { "AMP_AMOUNT",      1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.vcaPanel.sliders[0]; } },
            { "AMP_DRIVE",       1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.vcaPanel.sliders[1]; } },
            { "AMP_VOLUME",      1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.vcaPanel.sliders[2]; } },
            { "AMP_EGSOURCE",    1, Kind::list,   [] (Editor& e, int) -> juce::Component& { return e.vcaPanel.sourceList; } },

            { "LFO_RATE",        1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.sliders[0]; } },
            { "LFO_SLOPE",       1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.sliders[1]; } },
            { "LFO_PHASE",       1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.sliders[2]; } },
            { "VIBR_RATE",       1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.sliders[3]; } },
            { "LFO_FORM",        1, Kind::list,   [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.formList; } },
            { "LFO_RETRIG",      1, Kind::list,   [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.retrigList; } },
            { "LFO_SYNC",        1, Kind::toggle, [] (Editor& e, int) -> juce::Component& { return e.lfoPanel.syncButton; } },

            { "OSCS_PBRANGE",    1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.sliders[0]; } },
            { "OSCS_PORTATIME",  1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.sliders[1]; } },
            { "OSCS_ENVA",       1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.sliders[2]; } },
            { "OSCS_ENVD",       1, Kind::knob,   [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.sliders[3]; } },
            { "KBD_MODE",        1, Kind::list,   [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.kbdModeList; } },
            { "OSCS_ENVRETRIG",  1, Kind::list,   [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.envRetrigList; } },
            { "OSCS_LEGATOEN",   1, Kind::toggle, [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.legatoButton; } },
            { "OSCS_ENVSUSEN",   1, Kind::toggle, [] (Editor& e, int) -> juce::Component& { return e.oscsPanel.sustainButton; } },

            { "MOD#_COARSE",     4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.modPanels[(size_t) j].sliders[0]; } },
            { "MOD#_FINE",       4, Kind::knob,   [] (Editor& e, int j) -> juce::Component& { return e.modPanels[(size_t) j].sliders[1]; } },
            { "MOD#_SRC",        4, Kind::list,   [] (Editor& e, int j) -> juce::Component& { return e.modPanels[(size_t) j].sourceList; } },
            { "MOD#_CTRL",       4, Kind::list,   [] (Editor& e, int j) -> juce::Component& { return e.modPanels[(size_t) j].modulatorList; } },
            { "MOD#_DEST",       4, Kind::list,   [] (Editor& e, int j) -> juce::Component& { return e.modPanels[(size_t) j].destinationList; } },
            { "MOD#_BIPOLAR",    4, Kind::toggle, [] (Editor& e, int j) -> juce::Component& { return e.modPanels[(size_t) j].bipolarButton; } },
        };

        return table;
    }

    // For example "OSC#_DETUNE" with j = 2 gives "OSC3_DETUNE", and "MIX_LEVEL#" with j = 0 gives
    // "MIX_LEVEL1".
    juce::String idOf (const Closure& c, int j)
    {
        return juce::String (c.paramId).replace ("#", juce::String (j + 1));
    }

    // True only for the MODn source, modulator and destination lists, the three whose changes also
    // retitle the slot's tab; "MOD2_COARSE" gives false.
    bool isModList (const juce::String& paramId)
    {
        return paramId.startsWith ("MOD") && (paramId.endsWith ("_SRC") || paramId.endsWith ("_CTRL") || paramId.endsWith ("_DEST"));
    }

    /** The value label that sits with a knob: the panel's label at the knob's index. */
    template <typename Panel>
    juce::Label* labelIn (Panel& panel, const juce::Component& knob)
    {
        // Matches by address and relies on sliders and valueLabels sharing indexes; returns
        // nullptr when the knob is not in this panel.
        for (size_t i = 0; i < panel.sliders.size(); ++i)
            if (&panel.sliders[i] == &knob)
                return &panel.valueLabels[i];

        return nullptr;
    }

    // Tries the panels in a fixed order and keeps the first match; nullptr means the knob belongs
    // to none of them, and the caller asserts against that.
    juce::Label* valueLabelOf (Editor& e, const juce::Component& knob)
    {
        juce::Label* found = nullptr;

        for (auto& p : e.oscPanels) if (found == nullptr) found = labelIn (p, knob);
        for (auto& p : e.modPanels) if (found == nullptr) found = labelIn (p, knob);
        if (found == nullptr) found = labelIn (e.vcfPanel, knob);
        if (found == nullptr) found = labelIn (e.vcaPanel, knob);
        if (found == nullptr) found = labelIn (e.lfoPanel, knob);
        if (found == nullptr) found = labelIn (e.oscsPanel, knob);
        return found;
    }

    // Calls the timer callbacks directly, so both icons return to their normal tint at once
    // instead of after their timers run out.
    void resetFlashes (Editor& e)
    {
        e.controlPanel.sendButtonStyle.timerCallback();
        e.controlPanel.receiveButtonStyle.timerCallback();
    }

    //==============================================================================
    /** The built editor on the desktop, the emulator on both ports, a host listening, and the edit
        mark already spent, so that only the closures under test move anything.
    */
    class UpdateClosures : public EditorFixture
    {
    protected:
        // Order matters: the MIDI input is opened on the emulator's port only after it is
        // connected, the editor is put on screen so the bars count as showing, and the host
        // listener is created last so that setup writes are not recorded.
        void SetUp() override
        {
            openEditor();
            connectSynth();
            processor->midiProcessor->openMidiInput (synth.getInputIndex());
            showOnDesktop();
            // With the preset already marked edited, later changes leave the preset name alone, so
            // it does not show up in the tests' sets of changed controls.
            processor->presetManager->markEdited();
            host = std::make_unique<RecordingProcessorListener> (*processor);
            settle();
        }

        void TearDown() override
        {
            // The listener is released before the base teardown destroys the processor it listens
            // to.
            host.reset();
            EditorFixture::TearDown();
        }

        /** Loads the current preset again: the sound is that preset, unmarked. */
        void reloadPreset()
        {
            auto& presets = *processor->presetManager;
            // An ASSERT in a helper returns only from the helper; the calling test goes on after a
            // failure here.
            ASSERT_TRUE (presets.loadPreset (presets.getCurrentPreset()).wasOk());
        }

        /** Runs what is queued and puts both icons back to white. */
        void settle()
        {
            // The queue is run again after the reset, so that anything the reset itself queues is
            // drained before the next snapshot.
            runPendingMessages();
            resetFlashes (*editor);
            runPendingMessages();
        }

        void startRecording()
        {
            // Both recorders are cleared, so counts taken afterwards cover only the step under
            // test.
            host->clear();
            synth.clearReceived();
        }

        /** Makes the synthesizer report a value and waits until the link has applied it. */
        void receive (const juce::String& paramId, int plain)
        {
            ASSERT_TRUE (synth.sendParameter (paramId, plain)) << paramId;
            // Waits until the message has been delivered, so by the time this returns the link has
            // applied the value.
            ASSERT_TRUE (synth.waitUntilDelivered());
        }

        /** A value that differs from the current one in what every control shows. */
        int otherValue (const juce::String& paramId)
        {
            // The parameter must exist in Controllers, since the lookup is dereferenced unchecked.
            // A switch flips, a choice moves to the next row and wraps (3 choices at row 2 give
            // 0), and a number jumps to a fifth or four fifths of its range in integer steps: for
            // 0 to 1000, a current 300 gives 800 and a current 800 gives 200.
            const auto& row = *Controllers.find (paramId);
            const auto current = (int) std::lround (plainValue (paramId));

            if (row.kind == boolKind)
                return 1 - current;

            if (row.kind == choiceKind)
                return (current + 1) % row.choices.size();

            const auto low = (int) row.range.start, high = (int) row.range.end;
            return current < (low + high) / 2 ? low + (high - low) * 4 / 5 : low + (high - low) / 5;
        }

        bool tinted (SVGButtonStyle& style) const
        {
            // Exact colour equality, so a tint that is only close to the accent counts as not
            // tinted.
            return style.tintColour == editor->lnf.accentColour;
        }

        std::unique_ptr<RecordingProcessorListener> host;
    };

    /** Counts pixels near a colour in a rendering of a component. */
    int pixelsNear (juce::Component& c, juce::Colour colour)
    {
        // Renders the component and counts pixels whose red, green and blue each lie within 39 of
        // the colour and whose alpha is over 128; a channel 40 away is enough to exclude a pixel.
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), false);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                if (std::abs (p.getRed() - colour.getRed()) < 40 && std::abs (p.getGreen() - colour.getGreen()) < 40
                    && std::abs (p.getBlue() - colour.getBlue()) < 40 && p.getAlpha() > 128)
                    ++count;
            }

        return count;
    }
} // namespace

//==============================================================================
TEST_F (UpdateClosures, EveryParameterMovesOnlyItsOwnControlWithoutWritingAnything)
{
    // Counts parameter instances, not table rows, so that the total can be compared with the
    // number of controller rows.
    int parametersCovered = 0;

    for (const auto& closure : closures())
    {
        for (int j = 0; j < closure.instances; ++j)
        {
            const auto paramId = idOf (closure, j);
            // Parameters without an emulator address are local: they are never sent, and both of
            // their passes come from the host.
            const auto linked = SynthEmulator::findAddress (paramId) != nullptr;
            auto& control = closure.control (*editor, j);
            ++parametersCovered;

            // From the synthesizer (the host for the two local parameters), then back from the host.
            for (const auto fromSynth : { linked, false })
            {
                SCOPED_TRACE (paramId.toStdString() + (fromSynth ? " from the synthesizer" : " from the host"));
                // Each pass starts from cleared icons, so the flash this pass causes is a change
                // in its snapshot.
                settle();

                // Chosen from the current value at each pass, so the second pass moves the
                // parameter again (a switch flips back).
                const auto value = otherValue (paramId);
                // Taken before recording starts and before the change, so any change made
                // synchronously would also show up in the first comparison below.
                const auto before = snapshot (*editor);
                startRecording();

                if (fromSynth)
                    receive (paramId, value);
                else
                    setPlainAsHost (paramId, (float) value);

                // The processor holds the new value as soon as the call returns, before any queued
                // closure has run.
                ASSERT_EQ ((int) std::lround (plainValue (paramId)), value);
                const auto sent = synth.getNumReceived();
                // A report from the synthesizer is never echoed back; a host change to a linked
                // parameter sends exactly one message, and a local parameter sends none.
                EXPECT_EQ (sent, fromSynth || ! linked ? 0 : 1);

                // Everything is posted: nothing moves until the message loop runs.
                EXPECT_EQ (changedBetween (before, snapshot (*editor)), Names {});

                // Cleared again after the change itself, so only events caused by running the
                // queue are counted.
                host->clear();
                runPendingMessages();
                const auto after = snapshot (*editor);

                EXPECT_TRUE (host->getEvents().empty()) << host->getEvents().size() << " host events from the closures";
                EXPECT_EQ (synth.getNumReceived(), sent);
                EXPECT_EQ ((int) std::lround (plainValue (paramId)), value);

                // The icon that flashes depends on where the change came from: receive for the
                // synthesizer, send for the host.
                Names expected { after.nameOf (fromSynth ? editor->controlPanel.receiveButton : editor->controlPanel.sendButton) };

                // Modulation lists also retitle their slot's tab, keyed with zero-based j.
                if (isModList (paramId))
                    expected.insert ("tab " + std::to_string (j));

                auto changed = changedBetween (before, after);

                switch (closure.kind)
                {
                    case Kind::knob:
                    {
                        // A reference cast throws std::bad_cast if the table points at the wrong
                        // kind of control, so a table mistake fails the test.
                        auto& knob = dynamic_cast<juce::Slider&> (control);
                        EXPECT_EQ (knob.getValue(), (double) value);
                        expected.insert (after.nameOf (knob));
                        // A knob's move also rewrites its value label, which must change as well.
                        auto* label = valueLabelOf (*editor, knob);
                        ASSERT_NE (label, nullptr);
                        expected.insert (after.nameOf (*label));
                        break;
                    }

                    case Kind::list:
                        EXPECT_EQ (dynamic_cast<CustomListBoxComponent&> (control).getListBox()->getSelectedRow(), value);
                        expected.insert (after.nameOf (control));
                        break;

                    case Kind::toggle:
                        EXPECT_EQ (dynamic_cast<juce::Button&> (control).getToggleState(), value != 0);
                        expected.insert (after.nameOf (control));
                        break;

                    case Kind::pad:
                    {
                        // The stage's handle and box move; the pad re-places the handles after it.
                        auto& panel = editor->egPanels[(size_t) j];
                        // The stage indexes the panel's value boxes, so decay and sustain, which
                        // share a handle, still check different boxes (2 and 3).
                        auto& box = panel.valueBoxes[(size_t) closure.stage];
                        EXPECT_EQ (box.getText(), TEg::boxText (value));
                        expected.insert (after.nameOf (box));
                        EXPECT_EQ (changed.count (after.nameOf (control)), 1u) << "the stage's handle did not move";

                        // Whether the other handles move depends on where the pad places them
                        // after the change, so any that did move are accepted instead of being
                        // required.
                        for (auto* thumb : { &panel.pad->holdThumb, &panel.pad->attackThumb, &panel.pad->decaySustainThumb, &panel.pad->releaseThumb })
                            if (changed.count (after.nameOf (*thumb)) != 0)
                                expected.insert (after.nameOf (*thumb));
                        break;
                    }
                }

                // Exact set equality: any extra change, such as another control or the preset box,
                // fails the pass.
                EXPECT_EQ (changed, expected);
            }
        }
    }

    EXPECT_EQ (parametersCovered, TControllers::numRows);

    // The closures leave the editor as one built from scratch on the same values shows it.
    const auto followed = snapshot (*editor);
    // Keys starting with "ports" or "presets" are skipped below, because flashes and the preset
    // name are not part of what a fresh editor is expected to share.
    closeEditor();
    openEditor();
    const auto fresh = snapshot (*editor);

    for (const auto& [key, state] : fresh.states)
        if (key.rfind ("ports", 0) != 0 && key.rfind ("presets", 0) != 0)
            EXPECT_EQ (followed.states.at (key), state) << key;
}

TEST_F (UpdateClosures, FlashesTintTheIconInTheAccentColourUntil300MillisecondsAfterTheLast)
{
    auto& panel = editor->controlPanel;
    const auto accent = editor->lnf.accentColour;
    // Pins the accent colour, so the pixel counts below look for a known colour.
    EXPECT_EQ (accent, juce::Colour (0xffeb460a));

    // The icons draw in colour only while enabled, that is while the synthesizer answers.
    panel.sendButton.setEnabled (true);
    panel.receiveButton.setEnabled (true);

    // Each case names the style that must flash, the other style that must stay untinted, the
    // button whose pixels are counted, and the action that causes the flash.
    struct Case { const char* name; SVGButtonStyle& style; SVGButtonStyle& other; juce::Button& button; std::function<void()> trigger; };
    const Case cases[] =
    {
        { "send",    panel.sendButtonStyle,    panel.receiveButtonStyle, panel.sendButton,    [this] { setPlainAsHost ("LFO_RATE", (float) otherValue ("LFO_RATE")); } },
        { "receive", panel.receiveButtonStyle, panel.sendButtonStyle,    panel.receiveButton, [this] { receive ("LFO_RATE", otherValue ("LFO_RATE")); } },
        // The two local parameters are never sent, but they flash the send icon all the same.
        { "send for a local parameter", panel.sendButtonStyle, panel.receiveButtonStyle, panel.sendButton, [this] { setPlainAsHost ("VIBR_RATE", (float) otherValue ("VIBR_RATE")); } },
        // A message that names no parameter still flashes the receive icon.
        { "receive for no parameter", panel.receiveButtonStyle, panel.sendButtonStyle, panel.receiveButton, [this] { synth.sendBytes ({ 0xF0, 0x7D, 0x00, 0x75, 0x00, 0x00, 0x00, 0xF7 }); synth.waitUntilDelivered(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settle();
        // The flash is only observable if the icon starts untinted, so the case stops here
        // otherwise.
        ASSERT_FALSE (tinted (c.style));

        c.trigger();
        // The trigger only queues the flash; the tint must not change until the loop runs.
        EXPECT_FALSE (tinted (c.style)) << "flashed before the message loop ran";
        runPendingMessages();

        EXPECT_TRUE (tinted (c.style));
        EXPECT_FALSE (tinted (c.other));
        EXPECT_TRUE (c.style.isTimerRunning());
        // The timer that restores the tint runs at 300 ms.
        EXPECT_EQ (c.style.getTimerInterval(), 300);
        EXPECT_GT (pixelsNear (c.button, accent), 0) << "the icon is not drawn in the accent colour";

        // A second flash keeps it tinted; the timer that restores it counts from this one.
        c.trigger();
        runPendingMessages();
        EXPECT_TRUE (tinted (c.style));
        EXPECT_TRUE (c.style.isTimerRunning());

        // Bounded wait for the restore; nothing here depends on how long it took.
        for (int i = 0; i < 500 && tinted (c.style); ++i)
        {
            juce::Thread::sleep (10);
            runPendingMessages();
        }

        EXPECT_FALSE (tinted (c.style));
        EXPECT_FALSE (c.style.isTimerRunning());
        // Once restored, no pixel of the button is drawn near the accent colour.
        EXPECT_EQ (pixelsNear (c.button, accent), 0);
    }

    // The link answer is no message from the synthesizer's panel: no flash.
    settle();
    // The link answer is delivered and the queue runs, so a flash it caused would be visible by
    // the check below.
    synth.sendLinkAnswer (0x1234);
    synth.waitUntilDelivered();
    runPendingMessages();
    EXPECT_FALSE (tinted (panel.receiveButtonStyle));
}

// For each slot and each of its three lists, a change from the host and then one from the
// synthesizer must leave the title untouched until the loop runs, then replace it.
TEST_F (UpdateClosures, TabTitlesFollowEveryModulationListAndEveryMessageToASlot)
{
    for (int j = 0; j < 4; ++j)
    {
        const auto n = juce::String (j + 1);

        for (const auto* suffix : { "_SRC", "_CTRL", "_DEST" })
        {
            for (const auto fromSynth : { false, true })
            {
                const auto paramId = "MOD" + n + suffix;
                SCOPED_TRACE (paramId.toStdString() + (fromSynth ? " from the synthesizer" : " from the host"));
                settle();

                const auto value = otherValue (paramId);
                // The new choice's caption must appear in the title, so the row's choices are
                // looked up by the same value.
                const auto& row = *Controllers.find (paramId);
                const auto oldTitle = editor->modTabs.getTabNames()[j];

                if (fromSynth)
                    receive (paramId, value);
                else
                    setPlainAsHost (paramId, (float) value);

                EXPECT_EQ (editor->modTabs.getTabNames()[j], oldTitle);
                runPendingMessages();

                const auto title = editor->modTabs.getTabNames()[j];
                EXPECT_NE (title, oldTitle);
                // The title is "source & modulator \n destination" from the processor's captions;
                // for captions A, B and C it reads "A & B \n C".
                EXPECT_EQ (title, processor->modSource[(size_t) j] + " & " + processor->modModulator[(size_t) j] + " \n " + processor->modDest[(size_t) j]);
                EXPECT_TRUE (title.contains (row.choices[value])) << title;
            }
        }
    }

    // A message for a slot that names no parameter retitles its tab with the captions unchanged.
    settle();
    // Setting a placeholder first makes the retitle observable even when the captions themselves
    // do not change.
    editor->updateTabName (2, "stale");
    synth.sendBytes ({ 0xF0, 0x7D, 0x00, 0x42, 0x02, 0x00, 0x05, 0xF7 });
    synth.waitUntilDelivered();
    EXPECT_EQ (editor->modTabs.getTabNames()[2], "stale");
    runPendingMessages();
    // The title must equal the one the MIDI processor builds for slot 2.
    EXPECT_EQ (editor->modTabs.getTabNames()[2], processor->midiProcessor->modTabTitle (2));

    // MOD4_DEST to "OFF" from the synthesizer: row 0 and the destination in the title.
    settle();
    synth.sendBytes ({ 0xF0, 0x7D, 0x00, 0x43, 0x06, 0x00, 0x07, 0xF7 });
    synth.waitUntilDelivered();
    runPendingMessages();
    // Row 0 is the "OFF" destination the list must select after this message.
    EXPECT_EQ (editor->modPanels[3].destinationList.getListBox()->getSelectedRow(), 0);
    EXPECT_TRUE (editor->modTabs.getTabNames()[3].endsWith (" \n OFF")) << editor->modTabs.getTabNames()[3];
}

//==============================================================================
namespace
{
    /** Logs the visible steps of queued updates while one run of the message loop runs them all:
        an icon turning to the accent colour (seen by a child of the icon button that hears its
        look change), the slot's tab getting a title (seen when the tab bar measures the tab; the
        tab is set back to a marker at once, so that a second title with the same text shows too)
        and the list's row, noted when it has moved by the time of the next step or the end.
    */
    class OrderLog final : private juce::LookAndFeel_V4
    {
    public:
        // Members are initialised in declaration order, and list is declared before row, so the
        // row read here comes from the bound list. The constructor puts probes on both icons,
        // becomes the tab's look-and-feel, and sets the tab to the marker so that any later title
        // reads differently.
        OrderLog (Editor& e, int slotToWatch, CustomListBoxComponent& listToWatch)
            : editor (e), slot (slotToWatch), list (listToWatch), row (list.getListBox()->getSelectedRow())
        {
            watchIcon (sendProbe, editor.controlPanel.sendButton, editor.controlPanel.sendButtonStyle, "send flash");
            watchIcon (receiveProbe, editor.controlPanel.receiveButton, editor.controlPanel.receiveButtonStyle, "receive flash");
            tab = editor.modTabs.getTabbedButtonBar().getTabButton (slot);
            // As the tab's look-and-feel, this object has its getTabButtonBestWidth called
            // whenever the tab bar measures that tab.
            tab->setLookAndFeel (this);
            editor.updateTabName (slot, marker);
        }

        // The tab's look-and-feel is cleared and the probes removed before the object they point
        // at is destroyed.
        ~OrderLog() override
        {
            tab->setLookAndFeel (nullptr);
            editor.controlPanel.sendButton.removeChildComponent (&sendProbe);
            editor.controlPanel.receiveButton.removeChildComponent (&receiveProbe);
        }

        std::vector<std::string> run()
        {
            // One run of the loop executes all queued closures; noteRow afterwards catches a row
            // move that came after the last logged step.
            runPendingMessages();
            noteRow();
            return steps;
        }

    private:
        // A hidden child of an icon button; its lookAndFeelChanged runs when the button's look
        // changes, which is how a flash is noticed while the queue runs.
        struct Probe final : public juce::Component
        {
            std::function<void()> onLookChange;
            void lookAndFeelChanged() override { if (onLookChange) onLookChange(); }
        };

        void watchIcon (Probe& probe, juce::Button& button, SVGButtonStyle& style, const char* step)
        {
            // Logs only when the style has turned to the accent colour, so a change back to the
            // normal tint is not logged.
            probe.onLookChange = [this, &style, step]
            {
                if (style.tintColour == editor.lnf.accentColour)
                    add (step);
            };
            // Added as an invisible child, so the probe does not draw over the icon.
            button.addChildComponent (probe);
        }

        int getTabButtonBestWidth (juce::TabBarButton& button, int depth) override
        {
            // The marker is set back from inside this override, which makes the tab bar measure
            // again; resetting keeps that nested call from logging a second title.
            if (! resetting && button.getButtonText() != marker)
            {
                add ("tab title");
                resetting = true;
                editor.updateTabName (slot, marker);
                resetting = false;
            }

            // The width comes from the base class, so logging does not change the layout.
            return LookAndFeel_V4::getTabButtonBestWidth (button, depth);
        }

        // Logs at most one "list row" per call, however many times the row moved since the last
        // call.
        void noteRow()
        {
            if (list.getListBox()->getSelectedRow() != row)
            {
                steps.push_back ("list row");
                row = list.getListBox()->getSelectedRow();
            }
        }

        void add (const std::string& step)
        {
            // A row move is noted before the step that revealed it, so it is logged in its place
            // in the sequence.
            noteRow();
            steps.push_back (step);
        }

        Editor& editor;
        const int slot;
        CustomListBoxComponent& list;
        int row;
        juce::TabBarButton* tab = nullptr;
        Probe sendProbe, receiveProbe;
        bool resetting = false;
        const juce::String marker { "(marker)" };
        std::vector<std::string> steps;
    };

    // The log exists for a single run of the queue; its destructor restores the tab and the icons
    // before the steps are returned.
    std::vector<std::string> stepsOfTheQueue (Editor& e, int slot, CustomListBoxComponent& list)
    {
        OrderLog log (e, slot, list);
        return log.run();
    }
} // namespace

TEST_F (UpdateClosures, ModulationListUpdatesRunInTheOrderPosted)
{
    settle();
    // A host change: the send flash, then the list row, then a single tab title.
    setPlainAsHost ("MOD2_CTRL", (float) otherValue ("MOD2_CTRL"));
    EXPECT_EQ (stepsOfTheQueue (*editor, 1, editor->modPanels[1].modulatorList),
               (std::vector<std::string> { "send flash", "list row", "tab title" }));

    settle();
    // From the synthesizer the tab is titled twice after the row moves, once more than for the
    // host change above.
    receive ("MOD3_SRC", otherValue ("MOD3_SRC"));
    EXPECT_EQ (stepsOfTheQueue (*editor, 2, editor->modPanels[2].sourceList),
               (std::vector<std::string> { "receive flash", "list row", "tab title", "tab title" }));

    // A report of the value the list already has changes nothing but setParam's own title.
    settle();
    // Casting to int truncates the current plain value, which is the list's current row, so the
    // list does not move.
    receive ("MOD3_SRC", (int) plainValue ("MOD3_SRC"));
    EXPECT_EQ (stepsOfTheQueue (*editor, 2, editor->modPanels[2].sourceList),
               (std::vector<std::string> { "receive flash", "tab title" }));
}

TEST_F (UpdateClosures, TwoQuickChangesOfAStageLeaveItsHandleAtTheLatest)
{
    settle();
    // Two host changes are queued before the loop runs; `latest` is read after both and before
    // either closure has run.
    setPlainAsHost ("EG1_ATTACK", 100.0f);
    setPlainAsHost ("EG1_ATTACK", 900.0f);
    const auto latest = editor->egPanels[0].pad->attackThumb.getBounds();
    runPendingMessages();

    // The box shows the second value, so the later update is the one that wins.
    EXPECT_EQ (editor->egPanels[0].valueBoxes[1].getText(), TEg::boxText (900));
    // The handle moves only when the queue runs, so its bounds must differ from those read before.
    EXPECT_NE (editor->egPanels[0].pad->attackThumb.getBounds(), latest);

    // As a pad built at that value places it.
    const auto followed = editor->egPanels[0].pad->attackThumb.getBounds();
    closeEditor();
    openEditor();
    // A pad built from the current value places the handle where the two queued updates left it.
    EXPECT_EQ (editor->egPanels[0].pad->attackThumb.getBounds(), followed);
}

//==============================================================================
TEST_F (UpdateClosures, HiddenPresetBarPostsNoControlUpdateButTabTitlesFollow)
{
    // The bar is hidden before the reload, so the reload's unmarked name is already in place when
    // the changes arrive.
    editor->presetPanel.setVisible (false);
    reloadPreset();
    settle();
    const auto name = editor->presetPanel.presetBox.getText();

    const auto before = snapshot (*editor);
    setPlainAsHost ("FLT_CUTOFF", (float) otherValue ("FLT_CUTOFF"));
    setPlainAsHost ("MOD1_SRC", (float) otherValue ("MOD1_SRC"));
    receive ("LFO_SYNC", otherValue ("LFO_SYNC"));
    receive ("MOD2_DEST", otherValue ("MOD2_DEST"));
    runPendingMessages();

    // The edits are marked all the same: the hidden bar's box follows the record.
    const auto after = snapshot (*editor);
    // Slot 0 (MOD1_SRC) and slot 1 (MOD2_DEST) retitle, both icons flash and the preset box
    // follows the edit; the knob, switch and lists stay as they were.
    EXPECT_EQ (changedBetween (before, after),
               (Names { "tab 0", "tab 1", after.nameOf (editor->controlPanel.sendButton), after.nameOf (editor->controlPanel.receiveButton),
                        after.nameOf (editor->presetPanel.presetBox) }));
    EXPECT_TRUE (processor->presetManager->isEdited());

    // Controls changed meanwhile catch up as soon as the bar shows again.
    editor->presetPanel.setVisible (true);
    runPendingMessages();
    // The shown name carries the " *" edit mark once the bar is back.
    EXPECT_EQ (editor->presetPanel.presetBox.getText(), name + " *");
    EXPECT_EQ (editor->vcfPanel.sliders[0].getValue(), (double) plainValue ("FLT_CUTOFF"));
    EXPECT_EQ (editor->lfoPanel.syncButton.getToggleState(), plainValue ("LFO_SYNC") != 0.0f);
    EXPECT_EQ (editor->modPanels[1].destinationList.getListBox()->getSelectedRow(), (int) plainValue ("MOD2_DEST"));
}

TEST_F (UpdateClosures, ControlsCatchUpWithWhatChangedWhileTheEditorWasNotShowing)
{
    // Each way pairs an action that stops the bars from showing with the one that shows them
    // again.
    const struct
    {
        const char* what;
        std::function<void()> hide, show;
    } ways[] = {
        { "window hidden",    [this] { window->setVisible (false); },                   [this] { window->setVisible (true); } },
        { "window minimised", [this] { window->getPeer()->setMinimised (true); },       [this] { window->getPeer()->setMinimised (false); } },
        { "editor taken out", [this] { window->removeChildComponent (editor.get()); },  [this] { window->addAndMakeVisible (*editor); } },
        { "editor hidden",    [this] { editor->setVisible (false); },                   [this] { editor->setVisible (true); } },
        { "new editor not yet on screen",
                              [this] { closeEditor(); openEditor(); },                  [this] { showOnDesktop(); } },
    };

    // A second processor with the same state, and a new editor for it: what the controls must show.
    const auto snapshotOfANewEditor = [this]
    {
        // The state goes through serialisation into a second processor, so the reference editor
        // shares only the saved values with the one under test.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        MyPluginAudioProcessor twin;
        twin.setStateInformation (state.getData(), (int) state.getSize());

        // The editor is destroyed when the lambda returns; only the state texts of its snapshot
        // are used afterwards, never the component pointers in names.
        std::unique_ptr<Editor> fresh (dynamic_cast<Editor*> (twin.createEditor()));
        fresh->controlPanel.stopTimer();
        return snapshot (*fresh);
    };

    // Drops the icon and preset keys, using the erase-returning iterator so the loop does not step
    // past an erased entry.
    const auto controlsOnly = [] (const Snapshot& s)
    {
        auto states = s.states;

        for (auto it = states.begin(); it != states.end();)
            it = it->first.rfind ("ports", 0) == 0 || it->first.rfind ("presets", 0) == 0 ? states.erase (it) : std::next (it);

        return states;
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        way.hide();
        runPendingMessages();
        // The state must read not showing before any change arrives, or the test would not be
        // covering catch-up.
        ASSERT_FALSE (editor->presetPanel.showingState.isShowing());

        // Every linked parameter from the synthesizer, then the two local ones and a few others
        // again from a host thread.
        for (const auto& address : SynthEmulator::addressTable())
            receive (address.paramId, otherValue (address.paramId));

        // These values are chosen on this thread before the host thread starts, so the thread only
        // writes.
        std::vector<std::pair<juce::String, int>> fromHost;

        for (const auto* id : { "AMP_VOLUME", "VIBR_RATE", "FLT_CUTOFF", "EG2_SUSTAIN", "MOD3_DEST", "OSC4_RETRIG" })
            fromHost.emplace_back (id, otherValue (id));

        std::thread hostThread ([this, &fromHost]
        {
            for (const auto& [id, value] : fromHost)
                setPlainAsHost (id, (float) value);
        });
        // Joined before the loop runs, so every change has been made by the time the queue is
        // drained.
        hostThread.join();
        runPendingMessages();

        const auto stale = snapshot (*editor);
        const auto expected = controlsOnly (snapshotOfANewEditor());
        // If the controls already matched a fresh editor, the comparison after showing would prove
        // nothing.
        ASSERT_NE (controlsOnly (stale), expected) << "the changes reached the controls while the editor was not showing";

        // Recording starts before the editor shows again, so any write or message caused by the
        // refresh is caught.
        startRecording();
        way.show();
        // The showing state must change as soon as the editor is shown, before any queued message
        // runs.
        ASSERT_TRUE (editor->presetPanel.showingState.isShowing());
        runPendingMessages();
        EXPECT_EQ (controlsOnly (snapshot (*editor)), expected);
        EXPECT_TRUE (host->getEvents().empty()) << "the refresh wrote a parameter";
        EXPECT_EQ (synth.getNumReceived(), 0) << "the refresh sent something";
    }
}

TEST_F (UpdateClosures, AnUpdateQueuedBeforeTheWindowWasHiddenDoesNotUndoTheCatchUp)
{
    auto& knob = editor->vcfPanel.sliders[1];

    // Posted while showing, still queued when the window goes; the later value posts nothing.
    setPlainAsHost ("FLT_RESONANCE", 100.0f);
    // The first update is already queued while the editor shows; the second change happens while
    // the window is hidden.
    window->setVisible (false);
    setPlainAsHost ("FLT_RESONANCE", 900.0f);
    window->setVisible (true);
    runPendingMessages();

    // The stale update queued at 100 must not overwrite the catch-up to 900 when it finally runs.
    EXPECT_EQ (knob.getValue(), 900.0);
    EXPECT_EQ (editor->vcfPanel.valueLabels[1].getText(), "87");
}

TEST_F (UpdateClosures, HiddenControlPanelFlashesNothing)
{
    // Only the control panel is hidden; the preset bar still shows, so controls keep updating.
    editor->controlPanel.setVisible (false);
    settle();

    setPlainAsHost ("FLT_RESONANCE", (float) otherValue ("FLT_RESONANCE"));
    receive ("AMP_DRIVE", otherValue ("AMP_DRIVE"));
    runPendingMessages();

    EXPECT_FALSE (tinted (editor->controlPanel.sendButtonStyle));
    EXPECT_FALSE (tinted (editor->controlPanel.receiveButtonStyle));
    // Only the send icon's timer is checked here.
    EXPECT_FALSE (editor->controlPanel.sendButtonStyle.isTimerRunning());
    EXPECT_EQ (editor->vcfPanel.sliders[1].getValue(), (double) plainValue ("FLT_RESONANCE"));
    EXPECT_EQ (editor->vcaPanel.sliders[1].getValue(), (double) plainValue ("AMP_DRIVE"));
}

TEST_F (UpdateClosures, OtherDevicesMessagesFlashNothingAndRetitleNothing)
{
    auto& panel = editor->controlPanel;
    // The icon draws its tint only while enabled, so it is enabled before the foreign messages are
    // tried.
    panel.receiveButton.setEnabled (true);
    settle();

    // A title the synthesizer's own message to the slot would replace.
    editor->modTabs.setTabName (0, "untouched");

    const SynthEmulator::Bytes foreign[] =
    {
        { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x10, 0x05, 0x00, 0xF7 },   // time-code full frame
        { 0xF0, 0x7E, 0x7F, 0x40, 0x02, 0x00, 0x05, 0xF7 },               // universal non-real-time
        { 0xF0, 0x00, 0x20, 0x40, 0x04, 0x00, 0x02, 0xF7 },               // a three-byte maker
        { 0xF0, 0x43, 0x00, 0x20, 0x00, 0x00, 0x05, 0xF7 },               // a one-byte maker
    };

    for (const auto& bytes : foreign)
    {
        SCOPED_TRACE (SynthEmulator::toHex (bytes));
        synth.sendBytes (bytes);
        ASSERT_TRUE (synth.waitUntilDelivered());
        // The queue is run after each message, so a flash or retitle it caused would be visible
        // below.
        runPendingMessages();

        EXPECT_FALSE (tinted (panel.receiveButtonStyle));
        EXPECT_FALSE (panel.receiveButtonStyle.isTimerRunning());
        EXPECT_EQ (editor->modTabs.getTabNames()[0], "untouched");
    }

    // The synthesizer's message to the slot, naming no parameter, flashes and retitles.
    synth.sendBytes ({ 0xF0, 0x7D, 0x00, 0x40, 0x02, 0x00, 0x05, 0xF7 });
    ASSERT_TRUE (synth.waitUntilDelivered());
    runPendingMessages();
    EXPECT_TRUE (tinted (panel.receiveButtonStyle));
    // The title is only required to change away from the placeholder.
    EXPECT_NE (editor->modTabs.getTabNames()[0], "untouched");
}

TEST_F (UpdateClosures, AnEditIsMarkedOnItsThreadAndShownOnTheMessageThread)
{
    auto& pm = *processor->presetManager;
    reloadPreset();
    settle();
    const auto name = editor->presetPanel.presetBox.getText();
    ASSERT_FALSE (name.endsWith (" *"));

    // The change runs on its own thread and is joined, so the mark is set before the queue has
    // run.
    std::thread ([this] { setPlainAsHost ("FLT_CUTOFF", (float) otherValue ("FLT_CUTOFF")); }).join();
    EXPECT_TRUE (pm.isEdited()) << "decided on the thread of the change";
    // The shown name does not change until the message thread runs the queue.
    EXPECT_EQ (editor->presetPanel.presetBox.getText(), name);

    setPlainAsHost ("FLT_AMOUNT", (float) otherValue ("FLT_AMOUNT"));
    receive ("LFO_RATE", otherValue ("LFO_RATE"));
    runPendingMessages();
    EXPECT_EQ (editor->presetPanel.presetBox.getText(), name + " *");
    // A selected ID of 0 means no item of the box is selected while the edit mark shows.
    EXPECT_EQ (editor->presetPanel.presetBox.getSelectedId(), 0);

    // Once unmarked, a value the synthesizer reports marks the name again.
    reloadPreset();
    runPendingMessages();
    // The reload clears the mark, and the shown name loses " *" once the queue runs.
    EXPECT_EQ (editor->presetPanel.presetBox.getText(), name);
    receive ("LFO_SLOPE", otherValue ("LFO_SLOPE"));
    runPendingMessages();
    EXPECT_EQ (editor->presetPanel.presetBox.getText(), name + " *");
}

//==============================================================================
/** A processor with an open editor, for closures that outlive the editor or the processor. */
class UpdateClosureLifetime : public EditorFixture
{
protected:
    // Like the UpdateClosures setup but with no host listener and no settle, and the window opened
    // without the test mouse.
    void SetUp() override
    {
        openEditor();
        connectSynth();
        processor->midiProcessor->openMidiInput (synth.getInputIndex());
        showWithoutMouse();
        processor->presetManager->markEdited();
    }

    /** On the desktop, so that the bars show, but without the test mouse: its farewell move runs the queue. */
    void showWithoutMouse()
    {
        window = std::make_unique<TestWindow> (*editor);
        // One run of the loop after the window opens, so the editor is on screen before anything
        // is queued.
        runPendingMessages();
    }

    /** Queues one of each kind: flashes, knob, list, switch, pad handle and tab titles. */
    void queueOneOfEach()
    {
        // Host changes from the message thread queue knob, list and pad updates and the send
        // flash.
        setPlainAsHost ("FLT_CUTOFF", 1000.0f);
        setPlainAsHost ("MOD1_SRC", 3.0f);
        setPlainAsHost ("EG2_DECAY", 900.0f);
        // The switch is reported with its value flipped, so the queued update would change it.
        ASSERT_TRUE (synth.sendParameter ("LFO_SYNC", 1 - (int) plainValue ("LFO_SYNC")));
        ASSERT_TRUE (synth.sendParameter ("MOD2_DEST", 5));
        // After the wait, the synthesizer's updates have reached the link, so they are queued
        // along with the host's.
        ASSERT_TRUE (synth.waitUntilDelivered());
    }

    /** Closes the editor without running the queue. */
    void dropEditor()
    {
        // Nothing here runs the message loop, so every closure queued before stays queued.
        mouse.reset();
        window.reset();
        editor.reset();
    }
};

TEST_F (UpdateClosureLifetime, QueuedClosuresDoNothingOnceTheEditorIsClosed)
{
    queueOneOfEach();
    dropEditor();
    // Once its editor is gone, the MIDI processor no longer refers to one.
    EXPECT_EQ (processor->midiProcessor->editor, nullptr);

    // Created after the editor is dropped, so any write made by a stale closure would be recorded.
    RecordingProcessorListener host (*processor);
    synth.clearReceived();
    runPendingMessages();

    EXPECT_TRUE (host.getEvents().empty());
    EXPECT_EQ (synth.getNumReceived(), 0);
    // The closures write no parameter: cutoff still holds the value set before the editor was
    // closed.
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 1000.0f);
}

TEST_F (UpdateClosureLifetime, QueuedClosuresUpdateANewEditorOpenedBeforeTheyRun)
{
    queueOneOfEach();
    dropEditor();

    // Changed while no editor is open: nothing is queued for these, and the new editor starts here.
    setPlainAsHost ("FLT_CUTOFF", 10.0f);
    setPlainAsHost ("MOD1_SRC", 7.0f);
    // Set after the old editor is gone and before the new one exists, so the new editor is built
    // from these values.
    setPlainAsHost ("EG2_DECAY", 10.0f);

    editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
    ASSERT_EQ (processor->midiProcessor->editor, editor.get());
    // The new editor starts from the value set while no editor was open.
    ASSERT_EQ (editor->vcfPanel.sliders[0].getValue(), 10.0);

    RecordingProcessorListener host (*processor);
    synth.clearReceived();
    runPendingMessages();

    // The values queued before the change are the ones the new editor shows now.
    EXPECT_EQ (editor->vcfPanel.sliders[0].getValue(), 1000.0);
    EXPECT_EQ (editor->modPanels[0].sourceList.getListBox()->getSelectedRow(), 3);
    EXPECT_EQ (editor->modPanels[1].destinationList.getListBox()->getSelectedRow(), 5);
    EXPECT_EQ (editor->lfoPanel.syncButton.getToggleState(), plainValue ("LFO_SYNC") != 0.0f);
    // The pad's box reads the parameter's current value rather than the one that was queued.
    EXPECT_EQ (editor->egPanels[1].valueBoxes[2].getText(), TEg::boxText (10)) << "the handle reads the current value";
    // Flashes queued for the old editor tint the new editor's icons too.
    EXPECT_EQ (editor->controlPanel.sendButtonStyle.tintColour, editor->lnf.accentColour);
    EXPECT_EQ (editor->controlPanel.receiveButtonStyle.tintColour, editor->lnf.accentColour);

    EXPECT_TRUE (host.getEvents().empty());
    EXPECT_EQ (synth.getNumReceived(), 0);
    // The processor keeps 10 for cutoff while the knob shows the queued 1000, so running the queue
    // wrote nothing back.
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 10.0f);
}

TEST_F (UpdateClosureLifetime, QueuedClosuresDoNothingOnceTheProcessorIsDestroyed)
{
    queueOneOfEach();
    dropEditor();
    // The processor is destroyed with the closures still queued; running them afterwards must send
    // nothing.
    processor.reset();

    synth.clearReceived();
    runPendingMessages();
    EXPECT_EQ (synth.getNumReceived(), 0);

    // And with the editor destroyed only just before its processor, queue and all.
    openEditor();
    connectSynth();
    processor->midiProcessor->openMidiInput (synth.getInputIndex());
    showWithoutMouse();
    queueOneOfEach();
    synth.clearReceived();
    // Here the editor is dropped just before the processor, with no chance to run the queue in
    // between.
    dropEditor();
    processor.reset();
    runPendingMessages();
    EXPECT_EQ (synth.getNumReceived(), 0);
}

//==============================================================================
/** The synthesizer and a host thread keep changing parameters while the message thread opens and
    closes editors and finally destroys the processor; run under ThreadSanitizer too.

    The editor is registered while its window comes and goes, as in a host: the link asks whether
    the bars are showing on the thread of the change while the message thread changes the answer.
*/
class UpdateClosuresConcurrent : public UpdateClosureLifetime
{
protected:
    // Creates the editor through the processor, as a host would, and puts it in a window without
    // running the loop.
    void openOnDesktop()
    {
        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
        editor->controlPanel.stopTimer();
        window = std::make_unique<TestWindow> (*editor);
    }

    /** Closes it as a host does, window first; the queue is left for the next editor when asked. */
    void closeFromDesktop (bool runQueue)
    {
        // The window is destroyed before the editor it shows.
        window.reset();
        editor.reset();

        if (runQueue)
            runPendingMessages();
    }

    void startTraffic()
    {
        // The flags and the counter are reset on the message thread before either thread starts,
        // so both threads read these values.
        synthRunning = true;
        hostRunning = true;
        threadsDone = 0;

        synthThread = std::thread ([this]
        {
            // At most 600 messages, cycling through every emulator address.
            const auto& table = SynthEmulator::addressTable();

            for (size_t i = 0; synthRunning && i < 600; ++i)
            {
                const auto& address = table[i % table.size()];
                const auto& row = *Controllers.find (address.paramId);
                // The highest plain value for the parameter: the range end for a number, 1 for a
                // switch, the last row for a choice; a choice with 4 rows gets 10 % 4 = 2 at i =
                // 10.
                const auto top = row.kind == floatKind ? (int) row.range.end : row.kind == boolKind ? 1 : row.choices.size() - 1;
                synth.sendParameter (address.paramId, (int) (i % (size_t) (top + 1)));

                // Paced, so that the message thread can drain its queue between bursts.
                if (i % 16 == 0)
                {
                    synth.waitUntilDelivered();
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            }

            // Counted when the thread ends, whether it ran out of messages or was stopped.
            ++threadsDone;
        });

        // Host automation from a thread of its own.
        hostThread = std::thread ([this, cutoff = &parameter ("FLT_RESONANCE"), src = &parameter ("MOD3_CTRL")]
        {
            // The thread holds raw parameter pointers into this processor, so it must be stopped
            // before the processor is destroyed.
            for (int i = 0; hostRunning && i < 300; ++i)
            {
                // Normalised sweeps: 100 steps from 0 to 1 for the first parameter and 13 for the
                // second; i = 50 gives 50 / 99.
                cutoff->setValueNotifyingHost ((float) (i % 100) / 99.0f);
                src->setValueNotifyingHost ((float) (i % 13) / 12.0f);
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }

            ++threadsDone;
        });
    }

    // Safe to call twice: the joinable checks let TearDown call it after a test already has.
    void stopTraffic()
    {
        synthRunning = false;
        hostRunning = false;

        if (synthThread.joinable())
            synthThread.join();

        if (hostThread.joinable())
            hostThread.join();

        // Waits for the last messages to arrive, so none is still on its way when the test checks
        // the editor or tears down.
        synth.waitUntilDelivered();
    }

    // The threads are stopped before the base teardown destroys the processor they write to.
    void TearDown() override
    {
        stopTraffic();
        UpdateClosureLifetime::TearDown();
    }

    // The traffic is finite, so that the message thread drains its queue however slowly it runs.
    bool trafficDone() const { return threadsDone == 2; }

    // Shared between the message thread and the traffic threads, so they are atomic.
    std::atomic<bool> synthRunning { false }, hostRunning { false };
    std::atomic<int> threadsDone { 0 };
    std::thread synthThread, hostThread;
};

TEST_F (UpdateClosuresConcurrent, EditorsOpenAndCloseWhileChangesArrive)
{
    // The setup's editor is closed, so every editor in this test is opened through openOnDesktop.
    closeFromDesktop (true);
    openOnDesktop();
    startTraffic();

    // At least 20 rounds, then more until both threads have finished, with a cap of 5000 rounds.
    for (int round = 0; round < 20 || (! trafficDone() && round < 5000); ++round)
    {
        for (int i = 0; i < 5; ++i)
            runPendingMessages();

        // Every other round the queue is left for the next editor to run.
        closeFromDesktop (round % 2 == 0);
        openOnDesktop();
    }

    stopTraffic();
    // After the traffic stops, the queue is drained, so the values set below are the last changes
    // to arrive.
    runPendingMessages();

    // Changes made while an editor was not yet on screen are not followed; the next ones are.
    setPlainAsHost ("FLT_CUTOFF", 321.0f);
    setPlainAsHost ("FLT_RESONANCE", 123.0f);
    runPendingMessages();
    // Both knobs follow the later values, so the last editor opened is receiving updates.
    EXPECT_EQ (editor->vcfPanel.sliders[0].getValue(), 321.0);
    EXPECT_EQ (editor->vcfPanel.sliders[1].getValue(), 123.0);
}

TEST_F (UpdateClosuresConcurrent, WindowsShowAndHideWhileChangesArrive)
{
    startTraffic();

    // Each step changes what the link reads on the threads of the changes.
    const std::function<void()> steps[] = {
        [this] { window->setVisible (false); },
        [this] { window->setVisible (true); },
        [this] { editor->presetPanel.setVisible (false); },
        [this] { editor->presetPanel.setVisible (true); },
        [this] { editor->controlPanel.setVisible (false); },
        [this] { editor->controlPanel.setVisible (true); },
        [this] { window->getPeer()->setMinimised (true); },
        [this] { window->getPeer()->setMinimised (false); },
        [this] { window->removeChildComponent (editor.get()); },
        [this] { window->addAndMakeVisible (*editor); },
        [this] { window->removeFromDesktop(); },
        [this] { window->addToDesktop (0); },
    };

    // Whole cycles, so that the editor ends on screen.
    for (int cycle = 0; cycle < 4 || (! trafficDone() && cycle < 2000); ++cycle)
    {
        // Each step is followed by a run of the loop, so the showing state changes while changes
        // keep arriving.
        for (const auto& step : steps)
        {
            step();
            runPendingMessages();
        }
    }

    stopTraffic();
    runPendingMessages();

    // Every cycle ends with all showing steps undone, so the preset bar must show again.
    ASSERT_TRUE (editor->presetPanel.isShowing());
    setPlainAsHost ("FLT_CUTOFF", 321.0f);
    runPendingMessages();
    EXPECT_EQ (editor->vcfPanel.sliders[0].getValue(), 321.0);
}

TEST_F (UpdateClosuresConcurrent, ProcessorIsDestroyedWhileChangesArrive)
{
    closeFromDesktop (true);
    openOnDesktop();
    startTraffic();

    for (int i = 0; i < 5; ++i)
        runPendingMessages();

    // The editor is closed with its closures still queued.
    closeFromDesktop (false);

    // The host thread holds parameters of this processor: it stops first, the synthesizer keeps sending.
    hostRunning = false;
    // The synthesizer thread keeps sending after this and through the processor's destruction.
    hostThread.join();

    processor.reset();
    // Runs the closures queued for the closed editor after the processor is gone.
    runPendingMessages();

    stopTraffic();
    runPendingMessages();
    // Passing here means nothing crashed on the way; under ThreadSanitizer, that no race was
    // reported.
    SUCCEED();
}
