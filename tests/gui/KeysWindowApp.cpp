// The standalone program's editor, with its on-screen keyboard, in a desktop window linked to the
// synthesizer emulator on virtual ports, for a script that clicks it and holds computer keys with xdotool:
//   KeysWindowApp <folder>
// Once the window shows and has the keyboard, it writes <folder>/layout.txt: one line
// "<target> x y" per place the script clicks, in screen coordinates: key (a white key of the
// keyboard), knob (the filter cutoff), list (a row of the filter's envelope source list that is not
// selected), switch (oscillator 1's retrigger), handle (envelope 1's decay and sustain handle), pad
// (a point of envelope 1's pad that no handle covers), tab (the second modulation tab), previous and
// load (the preset bar's buttons), send (the control panel's send button), panel (a point of the
// control panel that none of its controls covers) and background (a point of the editor that no
// control covers); and a line "miss <target> <component>" for a target whose point another
// component covers.
// The script then asks, writing <folder>/request-<n> (n = 1, 2, ...) with one of these lines, and the
// program answers in <folder>/answer-<n>.txt:
//   settled         once what the last clicks posted has run and no note is on (or a few seconds
//                   on), it forgets the notes played and sent so far and the keys that arrived
//   held <note>     once the note is on in the keyboard's state and has left through the link (or
//                   five seconds on): "played <notes turned on in the keyboard's state>" and "sent
//                   <notes whose note-on left through the link>", since the last settled, "-" for none
//   keys            once Return and space have arrived and what they posted has run (or a few
//                   seconds on): "return <name>" and "space <name>", the component that each key
//                   reached first, "-" when it reached none
//   dialog          once the load button's dialog (JUCE's own file chooser) shows and has the
//                   keyboard (or ten seconds on): "cancel x y", the screen centre of its Cancel
//                   button ("cancel -" when none showed), and "focusAtOpening <name>"
//   closed          once the dialog has closed and the window has the keyboard again (or a few
//                   seconds on): "keyboard 0|1", whether the window has it
// Every answer also holds "focus <the focused component's name, or none>", "on <notes on in the
// keyboard's state, - for none>", "changes C" (parameter values and gestures the host heard so
// far), "values V" (the values alone), "openings N" (dialogs opened so far), "modal M" (modal components open), "buttons B"
// (clicks of the preset bar's and the control panel's buttons so far) and "tab T" (the current
// modulation tab).
// It quits when <folder>/quit appears, or by itself after four minutes.
#include "editor/PluginEditor.h"
#include "link/MidiProcessor.h"
#include "support/SynthEmulator.h"
#include "support/VirtualPorts.h"
#include "WindowApp.h"

using namespace WindowApp;

namespace
{
    juce::String noteList (const std::vector<int>& notes)
    {
        juce::StringArray texts;

        for (auto note : notes)
            texts.add (juce::String (note));

        return texts.isEmpty() ? juce::String ("-") : texts.joinIntoString (" ");
    }

    /** The point of the component closest to its centre, on a grid of 3 pixels, where a click
        reaches the component itself within 6 pixels all round, and none of its children.
    */
    std::optional<juce::Point<int>> uncoveredPoint (juce::Component& component)
    {
        const auto uncovered = [&component] (juce::Point<int> p)
        {
            for (int dy = -6; dy <= 6; dy += 6)
                for (int dx = -6; dx <= 6; dx += 6)
                    if (component.getComponentAt (p + juce::Point<int> (dx, dy)) != &component)
                        return false;

            return true;
        };

        std::optional<juce::Point<int>> best;
        const auto area = component.getLocalBounds();
        const auto centre = area.getCentre();

        for (int y = area.getY(); y < area.getBottom(); y += 3)
            for (int x = area.getX(); x < area.getRight(); x += 3)
                if (const juce::Point<int> p (x, y); (! best.has_value() || p.getDistanceFrom (centre) < best->getDistanceFrom (centre)) && uncovered (p))
                    best = p;

        return best;
    }

    /** Counts the clicks of the buttons it listens to. */
    struct ClickCounter final : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override    { ++clicks; }

        /** Listens to every button among the children of each component. */
        void listenTo (std::initializer_list<juce::Component*> parents)
        {
            for (auto* parent : parents)
                for (auto* child : parent->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child))
                        buttons.push_back (button);

            for (auto* button : buttons)
                button->addListener (this);
        }

        void stop()
        {
            for (auto* button : buttons)
                button->removeListener (this);

            buttons.clear();
        }

        std::vector<juce::Button*> buttons;
        int clicks = 0;
    };
} // namespace

class KeysWindowApp final : public Application,
                            private juce::Timer,
                            private juce::MidiKeyboardState::Listener
{
public:
    const juce::String getApplicationName() override    { return "ZORV Keys Test"; }

    void initialise (const juce::String& commandLine) override
    {
        useFolderOf (commandLine);

        // The standalone program's editor: the one with the keyboard.
        MyPluginAudioProcessor::overrideStandaloneTest (true);

        ports = std::make_unique<ScopedVirtualPorts>();
        synth = std::make_unique<SynthEmulator> (ports->get());

        shown = std::make_unique<ShownEditor> ("ZORV Keys Test", 0);
        auto& editor = *shown->editor;
        shown->processor->midiProcessor->openMidiOutput (synth->getOutputIndex());
        shown->processor->midiProcessor->openMidiInput (synth->getInputIndex());

        // The link stands, so that the control panel's buttons take clicks; then the panel's
        // timer stops again, and no ping mixes with what the keys send.
        synth->sendLinkAnswer (0x1234);
        synth->waitUntilDelivered();
        editor.controlPanel.checkLinkStatus();
        editor.controlPanel.stopTimer();

        clicks.listenTo ({ &editor.presetPanel, &editor.controlPanel });
        editor.keyboardState.addListener (this);
        startTimer (50);
    }

    void shutdown() override
    {
        stopTimer();
        clicks.stop();

        if (shown != nullptr)
            shown->editor->keyboardState.removeListener (this);

        shown.reset();
        synth.reset();
        ports.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
    }

private:
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override    { played.push_back (note); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override        {}

    //==============================================================================
    void timerCallback() override
    {
        ++ticks;

        if (quitWhenAsked (ticks, 20 * 240))
            return;

        if (! layoutWritten)
        {
            // Once the window has shown for a moment, and the window manager has given it the keyboard.
            if (shown->editor->isShowing() && ticks > 10 && (windowHasKeyboard (*shown->window) || ticks > 20 * 10))
            {
                layoutWritten = true;
                writeLayout();
            }

            return;
        }

        if (request.isEmpty())
        {
            const auto file = folder.getChildFile ("request-" + juce::String (requests + 1));

            if (! file.existsAsFile())
                return;

            request = file.loadFileAsString().trim();

            if (request.isEmpty())
                return;

            ++requests;
            waited = 0;
            heldFor = 0;
        }

        ++waited;

        if (const auto answer = answerTo (request))
        {
            writeAnswer (*answer);
            request = {};
        }
    }

    /** The answer to a request once it can be given, or nothing yet. */
    std::optional<juce::String> answerTo (const juce::String& text)
    {
        const auto words = juce::StringArray::fromTokens (text, " ", {});
        const auto& what = words[0];

        if (what == "settled")
        {
            // What a click posted runs within the ticks after it.
            if (waited <= settleTicks || (! notesOn().empty() && waited <= 20 * 3))
                return {};

            played.clear();
            synth->clearReceived();
            shown->keys.reset();
            return juce::String();
        }

        if (what == "held")
        {
            const auto note = words[1].getIntValue();
            const auto arrived = shown->editor->keyboardState.isNoteOnForChannels (0xffff, note) && contains (played, note) && contains (sentNotes(), note);

            if (! arrived && waited <= 20 * 5)
                return {};

            return "played " + noteList (played) + "\n" + "sent " + noteList (sentNotes()) + "\n";
        }

        if (what == "keys")
        {
            // What a key press posts (a button's click) runs within the ticks after it.
            if (shown->keys.bothArrived() ? ++heldFor <= settleTicks : waited <= 20 * 3)
                return {};

            return shown->keys.report();
        }

        if (what == "dialog")
        {
            // A person clicks into a dialog once it is in front: before the window manager has
            // given it the keyboard, a click may only bring it there.
            auto* cancel = cancelButtonOnScreen();

            if (cancel != nullptr && dialogHasKeyboard (*cancel) ? ++heldFor <= settleTicks : waited <= 20 * 10)
                return {};

            return "cancel " + (cancel != nullptr ? point (cancel->getScreenBounds().getCentre()) : juce::String ("-")) + "\n"
                 + "focusAtOpening " + (shown->dialogs.openings > 0 ? shown->dialogs.focusAtOpening : juce::String ("-")) + "\n";
        }

        if (what == "closed")
        {
            const auto closed = shown->dialogs.answers > 0 && juce::Component::getCurrentlyModalComponent() == nullptr;

            if ((closed && windowHasKeyboard (*shown->window) ? ++heldFor <= settleTicks : waited <= 20 * 5))
                return {};

            return "keyboard " + juce::String ((int) windowHasKeyboard (*shown->window)) + "\n";
        }

        return "unknown " + text + "\n";
    }

    /** The notes whose note-on reached the synthesizer, in order. */
    std::vector<int> sentNotes() const
    {
        std::vector<int> notes;

        for (const auto& bytes : synth->getReceived())
            if (bytes.size() == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0)
                notes.push_back (bytes[1]);

        return notes;
    }

    static bool contains (const std::vector<int>& notes, int note)
    {
        return std::find (notes.begin(), notes.end(), note) != notes.end();
    }

    std::vector<int> notesOn() const
    {
        std::vector<int> on;

        for (int note = 0; note < 128; ++note)
            if (shown->editor->keyboardState.isNoteOnForChannels (0xffff, note))
                on.push_back (note);

        return on;
    }

    void writeAnswer (const juce::String& answer)
    {
        folder.getChildFile ("answer-" + juce::String (requests) + ".txt")
              .replaceWithText (answer
                                + "focus " + focusName() + "\n"
                                + "on " + noteList (notesOn()) + "\n"
                                + "changes " + juce::String (shown->changes.events.load()) + "\n"
                                + "values " + juce::String (shown->changes.values.load()) + "\n"
                                + "openings " + juce::String (shown->dialogs.openings) + "\n"
                                + "modal " + juce::String (numModalComponents()) + "\n"
                                + "buttons " + juce::String (clicks.clicks) + "\n"
                                + "tab " + juce::String (shown->editor->modTabs.getCurrentTabIndex()) + "\n",
                                false, false, "\n");
    }

    //==============================================================================
    void writeLayout()
    {
        auto& editor = *shown->editor;
        auto& eg = editor.egPanels[0];
        auto& list = *editor.vcfPanel.sourceList.getListBox();
        const auto row = list.getSelectedRow() == 0 ? 1 : 0;
        const auto key = editor.keyboardComponent.getRectangleForKey (60).toNearestInt();

        // Each target: the component a click there must reach, and where.
        struct Target
        {
            const char* name;
            juce::Component& component;
            std::optional<juce::Point<int>> where;   // in the component; its centre when not given
            bool exactly = false;                    // the component itself, not one of its children
        };

        const Target targets[] =
        {
            { "key",        editor.keyboardComponent, juce::Point<int> (key.getCentreX(), key.getY() + key.getHeight() * 5 / 6) },
            { "knob",       editor.vcfPanel.sliders[0], {} },
            { "list",       list, list.getRowPosition (row, true).getCentre() },
            { "switch",     editor.oscPanels[0].retrigButton, {} },
            { "handle",     eg.pad->decaySustainThumb, {} },
            { "pad",        *eg.pad, uncoveredPoint (*eg.pad), true },
            { "tab",        *editor.modTabs.getTabbedButtonBar().getTabButton (1), {} },
            { "previous",   editor.presetPanel.previousButton, {} },
            { "load",       editor.presetPanel.loadButton, {} },
            { "send",       editor.controlPanel.sendButton, {} },
            { "panel",      editor.controlPanel, uncoveredPoint (editor.controlPanel), true },
            // Between the oscillators and the filter, below the strips.
            { "background", editor, juce::Point<int> (570, 110), true },
        };

        juce::String text;

        for (const auto& target : targets)
        {
            const auto local = target.where.value_or (target.component.getLocalBounds().getCentre());
            const auto inEditor = editor.getLocalPoint (&target.component, local);
            auto* hit = editor.getComponentAt (inEditor);
            text << target.name << " " << point (editor.localPointToGlobal (inEditor)) << "\n";

            if (hit != &target.component && (target.exactly || ! target.component.isParentOf (hit)))
                text << "miss " << target.name << " " << nameOf (hit) << "\n";
        }

        folder.getChildFile ("layout.txt").replaceWithText (text, false, false, "\n");
    }

    static constexpr int settleTicks = 6;

    std::unique_ptr<ScopedVirtualPorts> ports;
    std::unique_ptr<SynthEmulator> synth;
    std::unique_ptr<ShownEditor> shown;
    ClickCounter clicks;
    std::vector<int> played;
    juce::String request;
    int ticks = 0, requests = 0, waited = 0, heldFor = 0;
    bool layoutWritten = false;
};

// The shared code is built as a plug-in, so the application macros are spelt out here.
JUCE_CREATE_APPLICATION_DEFINE (KeysWindowApp)
JUCE_MAIN_FUNCTION_DEFINITION
