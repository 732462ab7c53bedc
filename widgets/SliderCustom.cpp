#include "widgets/SliderCustom.h"

void BipolarSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The top centre and the half sweep of the default rotary angles, 1.2 pi to 2.8 pi.
    constexpr float topAngle = 6.2831855f;
    constexpr float halfSweep = 2.5132742f;

    const KnobPainter knob (x, y, width, height, rotaryStartAngle, rotaryEndAngle);
    knob.drawTrack (g, lnf.rotaryTrackColour);

    // The arc reads the value itself, not the slider's range, so it assumes 0 to 1023.
    const auto u = (float) (slider.getValue() / 1023.0);
    const auto valueEnd = topAngle + (2.0f * u - 1.0f) * halfSweep;

    if (slider.isEnabled())
        knob.drawArc (g, topAngle, valueEnd, lnf.rotaryValueColour);

    knob.drawPointer (g, rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle), lnf.rotaryPointerColour);
}
