#pragma once

#include "editor/SectionPanel.h"

/** The oscillators' common settings: pitch-bend range, portamento, the section's envelope,
    keyboard mode, envelope retrigger and legato.
*/
class TOscs final : public TSectionPanel
{
public:
    explicit TOscs (MyPluginAudioProcessor& processorToUse);

    /** OSCS_PBRANGE, OSCS_PORTATIME, OSCS_ENVA, OSCS_ENVD. */
    std::array<juce::Slider, 4> sliders;
    std::array<juce::String, 4> sliderNames;
    std::array<juce::Label, 4> valueLabels;

    /** OSCS_LEGATOEN, then OSCS_ENVSUSEN. */
    juce::ToggleButton legatoButton;
    juce::ToggleButton sustainButton;

    /** KBD_MODE, then OSCS_ENVRETRIG; listWidth in the same order. */
    CustomListBoxComponent kbdModeList;
    CustomListBoxComponent envRetrigList;
    std::array<int, 2> listWidth {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TOscs)
};
