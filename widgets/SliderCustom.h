#pragma once

#include "widgets/StyleSheet.h"

/** The knob of a parameter whose neutral value is in the middle: its value arc starts at the top
    and runs clockwise above the middle and anticlockwise below it. Expects the range 0 to 1023.
*/
class BipolarSlider final : public juce::LookAndFeel_V4
{
public:
    BipolarSlider() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    CustomLNF lnf;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarSlider)
};
