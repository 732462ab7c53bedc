#pragma once

#include "editor/SectionPanel.h"
#include "widgets/SliderCustom.h"

/** The filter section: cutoff, resonance, envelope amount and the envelope source. */
class TVcf final : public TSectionPanel
{
public:
    explicit TVcf (MyPluginAudioProcessor& processorToUse);
    ~TVcf() override;

    /** FLT_CUTOFF, FLT_RESONANCE, FLT_AMOUNT. */
    std::array<juce::Slider, 3> sliders;
    std::array<juce::String, 3> sliderNames;
    std::array<juce::Label, 3> valueLabels;

    /** FLT_EGSOURCE. */
    CustomListBoxComponent sourceList;
    int listWidth = 0;

    BipolarSlider bipolarLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TVcf)
};
