#pragma once

#include "editor/PluginEditor.h"
#include "support/PngFile.h"

#include <cxxabi.h>

/** What the programs that the window tests watch from outside have in common. */
namespace WindowApp
{
    using TestImages::writePng;

    /** The processor's editor with no tooltip to cover what the screenshots show and no timer of
        the control panel: no pings or device polls mix with what a test sends or logs.
    */
    inline std::unique_ptr<MyPluginAudioProcessorEditor> createQuietEditor (MyPluginAudioProcessor& processor)
    {
        std::unique_ptr<MyPluginAudioProcessorEditor> editor (dynamic_cast<MyPluginAudioProcessorEditor*> (processor.createEditor()));
        processor.tooltipWindow.setMillisecondsBeforeTipAppears (100000000);
        editor->controlPanel.stopTimer();
        return editor;
    }

    /** What every window program is as an application: any number of them run at once, each
        quits when asked, and each works in the folder that its command line names.
    */
    class Application : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationVersion() override         { return "1"; }
        bool moreThanOneInstanceAllowed() override                  { return true; }
        void systemRequestedQuit() override                         { quit(); }
        void anotherInstanceStarted (const juce::String&) override  {}

    protected:
        /** Sets folder to the one the command line names, made if need be. */
        void useFolderOf (const juce::String& commandLine)
        {
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.unquoted().trim());
            folder.createDirectory();
        }

        /** Quits once <folder>/quit appears, or once ticks has passed lastTick; true when it quits. */
        bool quitWhenAsked (int ticks, int lastTick)
        {
            if (ticks <= lastTick && ! folder.getChildFile ("quit").exists())
                return false;

            quit();
            return true;
        }

        juce::File folder;
    };

    /** A desktop window with JUCE's own title bar that shows a component it does not own. */
    class MainWindow final : public juce::DocumentWindow
    {
    public:
        MainWindow (juce::Component& content, const juce::String& title, int buttons)
            : DocumentWindow (title, juce::Colours::black, buttons)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&content, true);
            setTopLeftPosition (20, 20);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::quit(); }
    };

    inline juce::String point (juce::Point<int> p)    { return juce::String (p.x) + " " + juce::String (p.y); }
    inline juce::String area (juce::Rectangle<int> r) { return point (r.getPosition()) + " " + point ({ r.getWidth(), r.getHeight() }); }

    /** A component's name, or its class's when it has none; "none" for no component. */
    inline juce::String nameOf (const juce::Component* component)
    {
        if (component == nullptr)
            return "none";

        if (component->getName().isNotEmpty())
            return component->getName();

        int status = 0;
        std::unique_ptr<char, decltype (&std::free)> demangled (abi::__cxa_demangle (typeid (*component).name(), nullptr, nullptr, &status), &std::free);
        return status == 0 && demangled != nullptr ? juce::String (demangled.get()) : juce::String (typeid (*component).name());
    }

    inline juce::String focusName()    { return nameOf (juce::Component::getCurrentlyFocusedComponent()); }

    /** The first button below parent that shows this text, or nullptr. */
    inline juce::Component* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* found = findButton (*child, text))
                return found;
        }

        return nullptr;
    }

    /** The Cancel button of the modal component on screen, or nullptr while none shows. */
    inline juce::Component* cancelButtonOnScreen()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->isShowing() ? findButton (*modal, TRANS ("Cancel")) : nullptr;
    }

    inline int numModalComponents()    { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    /** Whether the window manager has given the keyboard to the component's window. */
    inline bool windowHasKeyboard (const juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr && peer->isFocused();
    }

    /** Whether the window manager has given the keyboard to the window of a dialog's component. */
    inline bool dialogHasKeyboard (const juce::Component& partOfDialog)
    {
        return windowHasKeyboard (*partOfDialog.getTopLevelComponent());
    }

    /** The preset bar's file dialogs as JUCE's own chooser, the one a person meets where the
        platform has none; counts the dialogs opened and answered.
    */
    struct FileDialogs
    {
        void attach (PresetPanel& bar)
        {
            bar.showFileDialog = [this] (const PresetPanel::FileDialog& dialog, PresetPanel::FileDialogResult onResult)
            {
                ++openings;
                focusAtOpening = focusName();
                chooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.startFolder, dialog.filePattern, false);
                chooser->launchAsync (dialog.flags, [this, onResult] (const juce::FileChooser& closed)
                {
                    ++answers;
                    onResult (closed.getResult());
                });
            };
        }

        std::unique_ptr<juce::FileChooser> chooser;
        juce::String focusAtOpening;
        int openings = 0, answers = 0;
    };

    /** Notes the component that each of Return and space reached first: the focused one, or the
        window when none is. It is put on every component of the window, so that a key is seen
        wherever the focus is, and uses none of them.
    */
    struct KeyWatcher final : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component* target) override
        {
            if (key.isKeyCode (juce::KeyPress::returnKey) && returnTarget.isEmpty())
                returnTarget = nameOf (target);

            if (key.isKeyCode (juce::KeyPress::spaceKey) && spaceTarget.isEmpty())
                spaceTarget = nameOf (target);

            return false;
        }

        void reset()             { returnTarget = spaceTarget = {}; }
        bool bothArrived() const { return returnTarget.isNotEmpty() && spaceTarget.isNotEmpty(); }

        /** "return <name>" and "space <name>" lines, "-" for a key that reached nothing. */
        juce::String report() const
        {
            return "return " + (returnTarget.isNotEmpty() ? returnTarget : "-") + "\n"
                 + "space " + (spaceTarget.isNotEmpty() ? spaceTarget : "-") + "\n";
        }

        void watch (juce::Component& component)
        {
            component.addKeyListener (this);

            for (auto* child : component.getChildren())
                watch (*child);
        }

        void unwatch (juce::Component& component)
        {
            component.removeKeyListener (this);

            for (auto* child : component.getChildren())
                unwatch (*child);
        }

        juce::String returnTarget, spaceTarget;
    };

    /** Counts everything the host hears: values and gesture begins and ends, from any thread; and
        the values alone.
    */
    struct HostCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override   { ++events; ++values; }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++events; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override   { ++events; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::atomic<int> events { 0 }, values { 0 };
    };

    /** A processor and its quiet editor in a main window, with the host's changes, the window's
        keys and the preset bar's dialogs watched; taken down in the order that needs.
    */
    struct ShownEditor
    {
        ShownEditor (const juce::String& title, int buttons)
        {
            dialogs.attach (editor->presetPanel);
            processor->addListener (&changes);
            window = std::make_unique<MainWindow> (*editor, title, buttons);
            keys.watch (*window);
        }

        ~ShownEditor()
        {
            keys.unwatch (*window);
            processor->removeListener (&changes);
            dialogs.chooser.reset();
            window.reset();
            editor.reset();
            processor.reset();
        }

        HostCounter changes;
        KeyWatcher keys;
        FileDialogs dialogs;
        std::unique_ptr<MyPluginAudioProcessor> processor = std::make_unique<MyPluginAudioProcessor>();
        std::unique_ptr<MyPluginAudioProcessorEditor> editor = createQuietEditor (*processor);
        std::unique_ptr<MainWindow> window;

        JUCE_DECLARE_NON_COPYABLE (ShownEditor)
    };
} // namespace WindowApp
