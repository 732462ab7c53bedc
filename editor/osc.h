#pragma once

#include "editor/SectionPanel.h"
#include "widgets/SliderCustom.h"

/** One oscillator: pitch, shape, phase, FM depth (oscillators 1 and 3 only), level, wave mode,
    retrigger and modulation.
*/
class TOsc final : public TSectionPanel
{
public:
    /** oscillatorIndex is 0..3; the parameter IDs carry oscillatorIndex + 1. */
    TOsc (int oscillatorIndex, MyPluginAudioProcessor& processorToUse);
    ~TOsc() override;

    /** True for the oscillators that have an FM depth knob (1 and 3, indices 0 and 2). */
    static bool hasFmDepth (int oscillatorIndex) noexcept    { return oscillatorIndex == 0 || oscillatorIndex == 2; }

    const int oscIndex;

    /** Semitones, detune, wave shape, phase, FM depth, level; the FM depth knob stays unset
        (no caption, hidden, no listener) where the oscillator has none.
    */
    std::array<juce::Slider, 6> sliders;
    std::array<juce::String, 6> sliderNames;
    std::array<juce::Label, 6> valueLabels;

    /** OSCk_RETRIG, then OSCk_MODULATION. */
    juce::ToggleButton retrigButton;
    juce::ToggleButton modButton;

    /** OSCk_WAVEMODE. */
    CustomListBoxComponent waveModeList;
    int listWidth = 0;

    BipolarSlider bipolarLook;

    static constexpr size_t fmDepthKnob = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TOsc)
};
