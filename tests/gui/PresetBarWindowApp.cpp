// The editor in a desktop window with presets in the real preset folder, for a script that watches
// its preset bar from outside through screenshots, xdotool and the files written here:
//   PresetBarWindowApp <folder>
// At the start it saves the presets "Pad" (cutoff 200) and "Lead" (cutoff 300) and takes two states,
// loading each preset through a bar: Lead as loaded, and Pad loaded and then edited (cutoff 250).
// It writes into <folder>:
//   box-Lead.png, box-Pad.png, box-Pad-marked.png
//                   the preset box of a new editor of a processor of its own, showing "Lead", "Pad"
//                   and "Pad *"
//   chunks.txt      "lead <presetName> <presetEdited>" and "pad <presetName> <presetEdited>", the
//                   root attributes of the two states, quoted ("-" for one that is absent)
//   layout.txt      once the window shows, and again after each step: "box x y w h" (screen area of
//                   the preset box), "load x y" and "previous x y" (screen centres of the load and
//                   previous buttons) and "idle x y" (a point of the editor's background that no
//                   control covers)
// When <folder>/go-<n> appears it runs step n, and then writes step-<n>.txt: "box x y w h",
// "before <the box's text after the pick>", "text <the box's text>", "entry <the selected entry's
// index, -1 for none>" and "entryText <its text>"; or "skipped <why>":
//   1. picks "Pad" in the box, then restores the Lead state while the window shows;
//   2. picks "Lead", hides the window, restores the Pad state, shows the window again;
//   3. picks "Pad", hides the window, restores the Lead state, shows the window again;
//   4. picks "Lead", minimises the window, restores the Pad state and activates the window again
//      (skipped when nothing on the display minimises the window).
// The load button opens JUCE's own file chooser. Once it is open and has the keyboard (or ten
// seconds on) the program writes dialog.txt,
// with "cancel x y" (screen centre of its Cancel button) and "focusAtOpening <name>"; once it has
// closed and the window has the keyboard again, closed.txt, with "keyboard 0|1" (whether the window
// has it); when <folder>/keys-1-sent appears, keys-1.txt, once the Return and space keys have
// arrived (or a few seconds without them), with "return <name>" and "space <name>" (the component
// of the window that the key reached first, "-" when it reached none). Then, once the previous button has been clicked, clicked.txt, and on
// keys-2-sent, keys-2.txt as keys-1.txt. Each of these files also holds "openings N" (dialogs opened
// so far), "modal M" (modal components open), "focus <the focused component's name, or none>",
// "changes C" (parameter changes so far) and "text <the box's text>".
// It quits when <folder>/quit appears, or by itself after two minutes.
#include "core/PresetManager.h"
#include "editor/PluginEditor.h"
#include "WindowApp.h"

using namespace WindowApp;

namespace
{
    const juce::String cutoffId ("FLT_CUTOFF");

    void setCutoff (MyPluginAudioProcessor& processor, float value)
    {
        auto* cutoff = processor.apvts.getParameter (cutoffId);
        cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (value));
    }

    /** Picks an entry in the box as a person does in its list: the bar loads that preset. */
    bool pick (PresetPanel& bar, const juce::String& name)
    {
        for (int i = 0; i < bar.presetBox.getNumItems(); ++i)
        {
            if (bar.presetBox.getItemText (i) == name)
            {
                bar.presetBox.setSelectedItemIndex (i, juce::sendNotificationSync);
                return bar.presetBox.getText() == name;
            }
        }

        return false;
    }

    juce::MemoryBlock stateOf (MyPluginAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    juce::String rootAttributes (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        if (xml == nullptr)
            return "- -";

        const auto attribute = [&xml] (const char* name)
        {
            return xml->hasAttribute (name) ? xml->getStringAttribute (name).quoted() : juce::String ("-");
        };

        return attribute ("presetName") + " " + attribute ("presetEdited");
    }
} // namespace

class PresetBarWindowApp final : public Application,
                                 private juce::Timer
{
public:
    const juce::String getApplicationName() override    { return "ZORV Preset Bar Test"; }

    void initialise (const juce::String& commandLine) override
    {
        useFolderOf (commandLine);

        MyPluginAudioProcessor::overrideStandaloneTest (false);

        if (! preparePresets() || ! renderBoxes())
        {
            setApplicationReturnValue (1);
            quit();
            return;
        }

        shown = std::make_unique<ShownEditor> ("ZORV Preset Bar Test", juce::DocumentWindow::minimiseButton);
        shown->editor->presetPanel.previousButton.onClick = [this] { ++previousClicks; };
        startTimer (50);
    }

    void shutdown() override
    {
        stopTimer();
        shown.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
    }

private:
    /** Saves Pad and Lead into the preset folder and takes the two states from a processor of its
        own, loading the presets through its bar as a person does.
    */
    bool preparePresets()
    {
        MyPluginAudioProcessor source;
        setCutoff (source, 200.0f);

        if (! source.presetManager->savePreset ("Pad"))
            return false;

        setCutoff (source, 300.0f);

        if (! source.presetManager->savePreset ("Lead"))
            return false;

        // Its bar shows Lead, the preset just saved: Pad first, so that picking Lead loads it.
        std::unique_ptr<MyPluginAudioProcessorEditor> sourceEditor (dynamic_cast<MyPluginAudioProcessorEditor*> (source.createEditor()));
        auto& bar = sourceEditor->presetPanel;

        if (! pick (bar, "Pad") || ! pick (bar, "Lead"))
            return false;

        leadState = stateOf (source);

        if (! pick (bar, "Pad"))
            return false;

        setCutoff (source, 250.0f);
        padState = stateOf (source);

        sourceEditor.reset();
        return folder.getChildFile ("chunks.txt").replaceWithText ("lead " + rootAttributes (leadState) + "\n"
                                                                   + "pad " + rootAttributes (padState) + "\n",
                                                                   false, false, "\n");
    }

    /** The box of a new editor of a processor of its own, set to show each name. */
    bool renderBoxes()
    {
        MyPluginAudioProcessor other;
        std::unique_ptr<MyPluginAudioProcessorEditor> otherEditor (dynamic_cast<MyPluginAudioProcessorEditor*> (other.createEditor()));
        auto& box = otherEditor->presetPanel.presetBox;
        const auto area = otherEditor->getLocalArea (&box, box.getLocalBounds());

        for (const auto& [name, file] : { std::pair<juce::String, juce::String> { "Lead", "box-Lead.png" },
                                          { "Pad", "box-Pad.png" },
                                          { "Pad *", "box-Pad-marked.png" } })
        {
            box.setText (name, juce::dontSendNotification);

            if (box.getText() != name || ! writePng (otherEditor->createComponentSnapshot (area, true, 1.0f), folder.getChildFile (file)))
                return false;
        }

        return true;
    }

    //==============================================================================
    void timerCallback() override
    {
        ++ticks;

        if (quitWhenAsked (ticks, 20 * 120))
            return;

        if (! layoutWritten)
        {
            if (shown->editor->presetPanel.isShowing() && ticks > 10)
            {
                layoutWritten = true;
                writeLayout();
            }

            return;
        }

        if (waitTicks > 0)
        {
            --waitTicks;
            return;
        }

        if (! pending.empty())
        {
            // A step's actions run one per tick, each once the one before has finished.
            if (pending.front()())
            {
                pending.erase (pending.begin());
                waitTicks = settleTicks;

                if (std::exchange (stepSkipped, false))
                    pending.clear();
            }

            return;
        }

        if (step < 4 && folder.getChildFile ("go-" + juce::String (step + 1)).exists())
        {
            runStep (++step);
            return;
        }

        watchButtons();
    }

    /** Queues an action of the current step; room is left after it for what it posts. */
    void then (std::function<void()> action)
    {
        pending.push_back ([action = std::move (action)] { action(); return true; });
    }

    /** Queues a wait for what the window manager does in its own time, a few seconds at most. */
    void thenWaitFor (std::function<bool()> condition)
    {
        pending.push_back ([condition = std::move (condition), ticksWaited = 0]() mutable { return condition() || ++ticksWaited > 20 * 5; });
    }

    void runStep (int n)
    {
        auto& bar = shown->editor->presetPanel;
        const auto restore = [this] (const juce::MemoryBlock& state)
        {
            return [this, &state] { shown->processor->setStateInformation (state.getData(), (int) state.getSize()); };
        };
        const auto showing = [&bar] { return bar.isShowing(); };
        const auto start = [this, &bar] (const char* name)
        {
            return [this, &bar, name]
            {
                pick (bar, name);
                textBefore = bar.presetBox.getText();
            };
        };

        switch (n)
        {
            case 1:
                then (start ("Pad"));
                then (restore (leadState));
                break;

            case 2:
            case 3:
                then (start (n == 2 ? "Lead" : "Pad"));
                then ([this] { shown->window->setVisible (false); });
                then (restore (n == 2 ? padState : leadState));
                then ([this] { shown->window->setVisible (true); });
                thenWaitFor (showing);
                break;

            case 4:
                then (start ("Lead"));
                then ([this] { shown->window->setMinimised (true); });
                thenWaitFor ([this] { return shown->window->isMinimised(); });
                then ([this, n, restore]
                {
                    if (! shown->window->isMinimised())
                    {
                        writeStep (n, "skipped the window manager did not minimise the window\n");
                        stepSkipped = true;
                        return;
                    }

                    restore (padState)();

                    // Brought back as a task bar does: activated.
                    shown->window->toFront (true);
                });
                thenWaitFor (showing);
                break;

            default:
                return;
        }

        then ([this, n]
        {
            if (auto* peer = shown->window->getPeer())
                peer->performAnyPendingRepaintsNow();

            writeLayout();
            const auto& box = shown->editor->presetPanel.presetBox;
            const auto entry = box.getSelectedItemIndex();
            writeStep (n, "box " + area (box.getScreenBounds()) + "\n"
                          + "before " + textBefore + "\n"
                          + "text " + box.getText() + "\n"
                          + "entry " + juce::String (entry) + "\n"
                          + "entryText " + (entry >= 0 ? box.getItemText (entry) : juce::String()) + "\n");
        });
    }

    void writeStep (int n, const juce::String& text)
    {
        folder.getChildFile ("step-" + juce::String (n) + ".txt").replaceWithText (text, false, false, "\n");
    }

    //==============================================================================
    /** After the steps: the load button's dialog, found once open and noted once closed; then the
        keys; then a click on the previous button and the keys again.
    */
    void watchButtons()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (! dialogDescribed)
        {
            // Clicked once it is in front, as a person does: before the window manager has given
            // it the keyboard, a click may only bring it there.
            if (auto* cancel = cancelButtonOnScreen(); shown->dialogs.openings > 0 && cancel != nullptr)
            {
                if (dialogHasKeyboard (*cancel))
                    ++ticksWithKeyboard;

                if (ticksWithKeyboard > settleTicks || ++waited > 20 * 10)
                {
                    dialogDescribed = true;
                    waited = ticksWithKeyboard = 0;
                    writeReport ("dialog.txt", "cancel " + point (cancel->getScreenBounds().getCentre()) + "\n"
                                               + "focusAtOpening " + shown->dialogs.focusAtOpening + "\n");
                }
            }

            return;
        }

        if (! closedWritten)
        {
            // Once the window manager has given the keyboard back to the window and that has settled,
            // or a few seconds on.
            if (shown->dialogs.answers > 0 && modal == nullptr && windowHasKeyboard (*shown->window))
                ++ticksWithKeyboard;

            if (shown->dialogs.answers > 0 && modal == nullptr && (ticksWithKeyboard > settleTicks || ++waited > 20 * 5))
            {
                closedWritten = true;
                waited = 0;
                writeReport ("closed.txt", "keyboard " + juce::String ((int) windowHasKeyboard (*shown->window)) + "\n");
                shown->keys.reset();
            }

            return;
        }

        if (! keysAfterDialogWritten)
        {
            // A dialog that the keys opened again would block the next click.
            if ((keysAfterDialogWritten = reportKeys ("keys-1")))
                shown->dialogs.chooser.reset();

            return;
        }

        if (! clickedWritten)
        {
            if (previousClicks > 0 && ++waited > settleTicks)
            {
                clickedWritten = true;
                waited = 0;
                writeReport ("clicked.txt", {});
                shown->keys.reset();
            }

            return;
        }

        if (! keysAfterClickWritten)
            keysAfterClickWritten = reportKeys ("keys-2");
    }

    /** Once <name>-sent appears, writes <name>.txt when both keys have arrived, or a few seconds on. */
    bool reportKeys (const juce::String& name)
    {
        if (! folder.getChildFile (name + "-sent").exists())
            return false;

        // What a key press posts (a button's click) runs within the ticks after it.
        if (! ((shown->keys.bothArrived() && ++waited > settleTicks) || ++waitedForKeys > 20 * 3))
            return false;

        waited = waitedForKeys = 0;
        writeReport (name + ".txt", shown->keys.report());
        return true;
    }

    void writeReport (const juce::String& name, const juce::String& extra)
    {
        folder.getChildFile (name).replaceWithText ("openings " + juce::String (shown->dialogs.openings) + "\n"
                                                    + "modal " + juce::String (numModalComponents()) + "\n"
                                                    + "focus " + focusName() + "\n"
                                                    + "changes " + juce::String (shown->changes.events.load()) + "\n"
                                                    + "text " + shown->editor->presetPanel.presetBox.getText() + "\n"
                                                    + extra,
                                                    false, false, "\n");
    }

    void writeLayout()
    {
        const auto& bar = shown->editor->presetPanel;
        const auto box = bar.presetBox.getScreenBounds();

        // Above the port and preset strips, left of the preset bar: the editor's own background.
        const auto idle = shown->editor->getScreenPosition() + juce::Point<int> (bar.getX() - 20, bar.getY() / 2);

        folder.getChildFile ("layout.txt").replaceWithText ("box " + area (box) + "\n"
                                                            + "load " + point (bar.loadButton.getScreenBounds().getCentre()) + "\n"
                                                            + "previous " + point (bar.previousButton.getScreenBounds().getCentre()) + "\n"
                                                            + "idle " + point (idle) + "\n",
                                                            false, false, "\n");
    }

    static constexpr int settleTicks = 6;

    juce::MemoryBlock leadState, padState;
    std::unique_ptr<ShownEditor> shown;
    juce::String textBefore;
    std::vector<std::function<bool()>> pending;
    int ticks = 0, waitTicks = 0, step = 0;
    int previousClicks = 0, waited = 0, waitedForKeys = 0, ticksWithKeyboard = 0;
    bool stepSkipped = false, layoutWritten = false, dialogDescribed = false, closedWritten = false,
         keysAfterDialogWritten = false, clickedWritten = false, keysAfterClickWritten = false;
};

// The shared code is built as a plug-in, so the application macros are spelt out here.
JUCE_CREATE_APPLICATION_DEFINE (PresetBarWindowApp)
JUCE_MAIN_FUNCTION_DEFINITION
