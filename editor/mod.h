#pragma once

#include "editor/SectionPanel.h"
#include "widgets/SliderCustom.h"

/** One modulation slot: source, modulator and destination lists, the bipolar switch and the
    coarse and fine amounts.
*/
class TMod final : public TSectionPanel
{
public:
    /** slotIndex is 0..3; the parameter IDs carry slotIndex + 1. */
    TMod (int slotIndex, MyPluginAudioProcessor& processorToUse);
    ~TMod() override;

    const int modIndex;

    /** MODk_COARSE, then MODk_FINE. */
    std::array<juce::Slider, 2> sliders;
    std::array<juce::String, 2> sliderNames;
    std::array<juce::Label, 2> valueLabels;

    /** MODk_BIPOLAR. */
    juce::ToggleButton bipolarButton;

    /** MODk_SRC, MODk_CTRL, MODk_DEST; each row is the parameter's list index. */
    CustomListBoxComponent sourceList;
    CustomListBoxComponent modulatorList;
    CustomListBoxComponent destinationList;
    std::array<int, 3> listWidth {};

    BipolarSlider bipolarLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TMod)
};
