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
    // Angles clockwise from 12 o'clock: 2 pi is the top, 1.2 pi and 2.8 pi the two ends. Each value
    // is sampled on both sides of the top, near it and far from it, so that an arc from the wrong
    // end, on the wrong side or of the wrong length shows in accent where grey is expected, or the
    // other way round.
    const float angles[] = { 1.3f, 1.7f, 1.92f, 2.08f, 2.3f, 2.7f };

    struct Case
    {
        double value;
        const char* arc;    // per angle: 'a' accent, '-' the grey track
    };

    const Case cases[] = { { 0.0,    "aaa---" },
                           { 256.0,  "-aa---" },
                           { 448.0,  "--a---" },
                           { 511.0,  "------" },
                           { 512.0,  "------" },
                           { 576.0,  "---a--" },
                           { 768.0,  "---aa-" },
                           { 1023.0, "---aaa" } };

    for (const auto& c : cases)
    {
        const auto image = paintAt (c.value);

        for (size_t i = 0; i < std::size (angles); ++i)
        {
            SCOPED_TRACE (juce::String (c.value) + " at " + juce::String (angles[i]) + " pi");
            EXPECT_TRUE (isNear (onArc (image, angles[i] * pi), c.arc[i] == 'a' ? accent : lightGrey));
        }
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
