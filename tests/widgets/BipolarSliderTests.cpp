#include "widgets/WidgetTestHelpers.h"

#include "widgets/SliderCustom.h"

using namespace WidgetTest;

namespace
{
    const juce::Colour accent (0xffeb460a);
    const juce::Colour lightGrey (0xffd3d3d3);
    constexpr float pi = juce::MathConstants<float>::pi;

    /** An 80-pixel centre-out knob: radius 40, line width 8, arc radius 36. */
    class BipolarKnob : public ::testing::Test
    {
    protected:
        juce::Image paintAt (double value, bool enabled = true, double maximum = 1023.0)
        {
            juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setRange (0.0, maximum, 1.0);
            knob.setValue (value, juce::dontSendNotification);
            knob.setEnabled (enabled);
            knob.setLookAndFeel (&style);
            knob.setBounds (0, 0, 80, 80);
            auto image = paint (knob);
            knob.setLookAndFeel (nullptr);
            return image;
        }

        static juce::Colour onArc (const juce::Image& image, float angle)
        {
            const auto p = pointOnArc (40.0f, 40.0f, 36.0f, angle);
            return image.getPixelAt (p.x, p.y);
        }

        BipolarSlider style;
    };
} // namespace

TEST_F (BipolarKnob, ArcRunsFromTheTopTowardsTheValue)
{
    // Angles clockwise from 12 o'clock: 2 pi is the top, 1.2 pi and 2.8 pi the two ends.
    struct Case
    {
        double value;
        juce::Colour lowerLeft;     // 1.3 pi
        juce::Colour left;          // 1.7 pi
        juce::Colour right;         // 2.3 pi
        juce::Colour lowerRight;    // 2.7 pi
    };

    const Case cases[] = { { 0.0, accent, accent, lightGrey, lightGrey },
                           { 256.0, lightGrey, accent, lightGrey, lightGrey },
                           { 511.0, lightGrey, lightGrey, lightGrey, lightGrey },
                           { 512.0, lightGrey, lightGrey, lightGrey, lightGrey },
                           { 768.0, lightGrey, lightGrey, accent, lightGrey },
                           { 1023.0, lightGrey, lightGrey, accent, accent } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto image = paintAt (c.value);
        EXPECT_TRUE (isNear (onArc (image, 1.3f * pi), c.lowerLeft));
        EXPECT_TRUE (isNear (onArc (image, 1.7f * pi), c.left));
        EXPECT_TRUE (isNear (onArc (image, 2.3f * pi), c.right));
        EXPECT_TRUE (isNear (onArc (image, 2.7f * pi), c.lowerRight));
    }
}

TEST_F (BipolarKnob, PointerSitsAtTheEndOfTheTrackAtEitherExtreme)
{
    // The pointer runs from the middle of the track's bounds towards the arc, half a line lower.
    const juce::Point<float> from (40.0f, (4.0f + 40.0f + 36.0f * 0.809017f) * 0.5f);

    for (const auto& [value, angle] : { std::pair<double, float> { 0.0, 1.2f * pi }, { 1023.0, 2.8f * pi } })
    {
        SCOPED_TRACE (value);
        const auto image = paintAt (value);
        const juce::Point<float> to (40.0f + 36.0f * std::sin (angle), 40.0f - 36.0f * std::cos (angle) + 4.0f);
        const auto p = from + (to - from) * 0.6f;
        EXPECT_TRUE (pixelIs (image, (int) p.x, (int) p.y, accent));

        // The opposite half of the inside stays empty.
        const auto mirrored = juce::Point<float> (80.0f - p.x, p.y);
        EXPECT_TRUE (pixelIsClear (image, (int) mirrored.x, (int) mirrored.y));
    }
}

TEST_F (BipolarKnob, DisabledKnobShowsTrackAndPointerWithoutArc)
{
    const auto image = paintAt (0.0, false);

    EXPECT_TRUE (isNear (onArc (image, 1.3f * pi), lightGrey));
    EXPECT_TRUE (isNear (onArc (image, 1.7f * pi), lightGrey));

    const juce::Point<float> from (40.0f, (4.0f + 40.0f + 36.0f * 0.809017f) * 0.5f);
    const juce::Point<float> to (40.0f + 36.0f * std::sin (1.2f * pi), 40.0f - 36.0f * std::cos (1.2f * pi) + 4.0f);
    const auto p = from + (to - from) * 0.6f;
    EXPECT_TRUE (pixelIs (image, (int) p.x, (int) p.y, accent));
}

TEST_F (BipolarKnob, ArcReadsTheValueOnAZeroTo1023Scale)
{
    // On a range of 0 to 100 the pointer goes to the far right at 100, but the arc reads 100 / 1023
    // and stays on the left half: the two are drawn apart.
    const auto image = paintAt (100.0, true, 100.0);

    EXPECT_TRUE (isNear (onArc (image, 1.5f * pi), accent));
    EXPECT_TRUE (isNear (onArc (image, 2.5f * pi), lightGrey));
    EXPECT_TRUE (isNear (onArc (image, 2.7f * pi), lightGrey));
}
