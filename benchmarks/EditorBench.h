#pragma once

#include "editor/PluginEditor.h"
#include "link/MidiPorts.h"

namespace BenchmarkSupport
{
    /** No MIDI devices at all, whatever the machine has: the figures do not depend on it. */
    struct NoDevices final : public MidiPorts::Layer
    {
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override     { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override    { return {}; }

        std::unique_ptr<MidiPorts::InputPort> openInput (const juce::String&, juce::MidiInputCallback&) override    { return {}; }
        std::unique_ptr<MidiPorts::OutputPort> openOutput (const juce::String&) override                           { return {}; }
    };

    /** A processor as the plug-in or the standalone program runs it. */
    struct EditorBench
    {
        explicit EditorBench (bool standalone)
        {
            MidiPorts::installLayer (&ports);
            MyPluginAudioProcessor::overrideStandaloneTest (standalone);
            processor = std::make_unique<MyPluginAudioProcessor>();
        }

        ~EditorBench()
        {
            processor.reset();
            MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
            MidiPorts::installLayer (nullptr);
        }

        std::unique_ptr<juce::AudioProcessorEditor> makeEditor()
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

            // Its timer would ping and poll the ports in the middle of the figures.
            dynamic_cast<MyPluginAudioProcessorEditor&> (*editor).controlPanel.stopTimer();
            return editor;
        }

        NoDevices ports;
        std::unique_ptr<MyPluginAudioProcessor> processor;
    };

    /** Opens the preset box's pop-up list inside the screen component and returns it; nullptr
        when it does not open. Close it with juce::PopupMenu::dismissAllActiveMenus().
    */
    inline juce::Component* openPresetList (juce::ComboBox& box, juce::Component& screen)
    {
        juce::Label* label = nullptr;

        for (auto* child : box.getChildren())
            if (auto* field = dynamic_cast<juce::Label*> (child))
                label = field;

        if (label == nullptr)
            return nullptr;

        auto menu = *box.getRootMenu();
        menu.setLookAndFeel (&box.getLookAndFeel());
        menu.showMenuAsync (box.getLookAndFeel().getOptionsForComboBoxPopupMenu (box, *label)
                                .withParentComponent (&screen)
                                .withTargetScreenArea ({ 100, 100, 150, 20 }));

        // The list is there as soon as it is shown, and is taken before the message loop runs:
        // with no window of the process in front, the loop's next look at the mouse closes it.
        return screen.getChildComponent (0);
    }
} // namespace BenchmarkSupport
