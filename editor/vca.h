#pragma once

#include "editor/SectionPanel.h"

/** The amplifier section: envelope amount, drive, the local volume and the envelope source. */
class TVca final : public TSectionPanel
{
public:
    explicit TVca (MyPluginAudioProcessor& processorToUse);

    /** AMP_AMOUNT, AMP_DRIVE, AMP_VOLUME. */
    std::array<juce::Slider, 3> sliders;
    std::array<juce::String, 3> sliderNames;
    std::array<juce::Label, 3> valueLabels;

    /** AMP_EGSOURCE. */
    CustomListBoxComponent sourceList;
    int listWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TVca)
};
