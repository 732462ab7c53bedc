#pragma once

#include "editor/SectionPanel.h"
#include "widgets/SliderCustom.h"

/** The LFO section with the local vibrato rate. */
class TLfo final : public TSectionPanel
{
public:
    explicit TLfo (MyPluginAudioProcessor& processorToUse);
    ~TLfo() override;

    /** LFO_RATE, LFO_SLOPE, LFO_PHASE, VIBR_RATE. */
    std::array<juce::Slider, 4> sliders;
    std::array<juce::String, 4> sliderNames;
    std::array<juce::Label, 4> valueLabels;

    /** LFO_SYNC. */
    juce::ToggleButton syncButton;

    /** LFO_FORM, then LFO_RETRIG; listWidth in the same order. */
    CustomListBoxComponent formList;
    CustomListBoxComponent retrigList;
    std::array<int, 2> listWidth {};

    BipolarSlider bipolarLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TLfo)
};
