#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "core/PluginProcessor.h"
#include "editor/ControlPanel.h"
#include "editor/KeyboardFocusKeeper.h"
#include "editor/PresetPanel.h"
#include "editor/eg.h"
#include "editor/lfo.h"
#include "editor/mod.h"
#include "editor/osc.h"
#include "editor/oscs.h"
#include "editor/vca.h"
#include "editor/vcf.h"
#include "widgets/CustomTabbedComponent.h"
#include "widgets/StyleSheet.h"

/** The editor: every section panel at a fixed place, the modulation slots as tabs, the MIDI port
    and link strip, the preset bar and, in the standalone program, a keyboard that plays the
    synthesizer directly. Its look-and-feel is the process-wide default while it lives.
*/
class MyPluginAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::TooltipClient,
                                           public juce::MidiKeyboardState::Listener
{
public:
    explicit MyPluginAudioProcessorEditor (MyPluginAudioProcessor& processorToUse);
    ~MyPluginAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    /** Renames a modulation tab once the tabs are in place. */
    void updateTabName (int tabIndex, const juce::String& title);

    /** The panel whose control shows a parameter, or nullptr. */
    TSectionPanel* panelShowing (const juce::String& paramId) const;

    /** Moves every control to its parameter's current value without writing or sending anything.
        Posted each time the editor comes on screen: while the preset bar is not showing, the link
        posts no control updates.
    */
    void followParameterValues();

    //==============================================================================
    static constexpr int numModSlots = 4;
    static constexpr int numOscillators = 4;
    static constexpr int numEnvelopes = 2;

    // Non-owning; each table points to the panels that follow it.
    std::array<TMod*, numModSlots> modPanelPtr {};
    std::array<TMod, numModSlots> modPanels;
    std::array<TOsc*, numOscillators> oscPanelPtr {};
    std::array<TOsc, numOscillators> oscPanels;
    TOscs* oscsPanelPtr = nullptr;
    TOscs oscsPanel;
    TVcf* vcfPanelPtr = nullptr;
    TVcf vcfPanel;
    TVca* vcaPanelPtr = nullptr;
    TVca vcaPanel;
    std::array<TEg*, numEnvelopes> egPanelPtr {};
    std::array<TEg, numEnvelopes> egPanels;
    TLfo* lfoPanelPtr = nullptr;
    TLfo lfoPanel;

    CustomTabbedComponent modTabs;
    CustomLNF lnf;
    PresetPanel presetPanel;
    ControlPanel controlPanel;
    MyPluginAudioProcessor& processorRef;
    std::array<juce::String, numModSlots> modTabNames;
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboardComponent { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

private:
    void buildModTabNames();

    /** Every section panel, in the link's order: filter, oscillators, envelopes, amplifier, LFO,
        common, modulation; empty entries once the destructor has begun.
    */
    static constexpr size_t numSectionPanels = 4 + numOscillators + numEnvelopes + numModSlots;
    std::array<TSectionPanel*, numSectionPanels> sectionPanels() const;

    // Standalone program only: the computer keys play the keyboard whenever its window is in front.
    std::unique_ptr<KeyboardFocusKeeper> keyboardFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginAudioProcessorEditor)
};
