#pragma once

#include "editor/PluginEditor.h"
#include "support/PngFile.h"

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

    /** Counts everything the host hears: values and gesture begins and ends, from any thread. */
    struct HostCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override   { ++events; }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++events; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override   { ++events; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::atomic<int> events { 0 };
    };
} // namespace WindowApp
