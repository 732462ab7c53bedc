/*
 * Tests SVGButtonStyle, a look-and-feel that draws a drawable icon scaled into a button and tinted
 * by state. The IconButton fixture parses a 40 × 20 SVG block and gives the style a plain pointer
 * to it. It then attaches the style to a button that counts look-and-feel changes, the signal the
 * style sends to ask for a repaint. Paint tests check the transform the style leaves on the
 * drawable, the pixels drawn, and that the icon's fill is black again afterwards. Flash tests
 * follow one tint through the flash call, the next paint and the timer that brings white back.
 */
#include "widgets/WidgetTestHelpers.h"

#include "widgets/SVGButton.h"

#include "EmbeddedIcons.h"

using namespace WidgetTest;

namespace
{
    const juce::Colour black (0xff000000);
    const juce::Colour white (0xffffffff);
    const juce::Colour grey (0xff808080);
    const juce::Colour accent (0xffeb460a);

    std::unique_ptr<juce::Drawable> makeIcon (const juce::String& svgText)
    {
        // The byte count comes from the UTF-8 length so the parser gets the whole text; if parsing
        // fails the result is null.
        return juce::Drawable::createFromImageData (svgText.toRawUTF8(), svgText.getNumBytesAsUTF8());
    }

    /** A black 40 x 20 block: the drawable is twice as wide as it is high. */
    const char* const wideBlock = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
                                         <rect x="0" y="0" width="40" height="20" fill="#000000"/></svg>)";

    /** Counts the look-and-feel changes it is sent, which is how the style asks for a repaint. */
    struct CountingButton final : juce::TextButton
    {
        // Forwarding to TextButton keeps the base class's own handling of the change.
        void lookAndFeelChanged() override
        {
            ++lookAndFeelChanges;
            juce::TextButton::lookAndFeelChanged();
        }

        int lookAndFeelChanges = 0;
    };

    class IconButton : public ::testing::Test
    {
    protected:
        IconButton()
        {
            icon = makeIcon (wideBlock);
            // style holds a plain pointer only; icon owns the drawable and, declared first, is
            // destroyed last.
            style.svg = icon.get();
            button.setLookAndFeel (&style);
            button.setBounds (0, 0, 20, 20);
            // setLookAndFeel itself sends a change, so the count is reset here and tests count
            // only the changes the style sends.
            button.lookAndFeelChanges = 0;
        }

        // Detaches the style so the button does not point at it while members are being destroyed.
        ~IconButton() override { button.setLookAndFeel (nullptr); }

        /** True when the drawable holds black and none of the colours a paint puts in. */
        bool iconIsBackToBlack() const
        {
            // replaceColour with the same colour changes nothing but reports whether that colour
            // was present, so it works as a probe. Black must be found and white, grey and accent
            // must not, meaning the tint used for painting was undone.
            return icon->replaceColour (black, black) && ! icon->replaceColour (white, white)
                && ! icon->replaceColour (grey, grey) && ! icon->replaceColour (accent, accent);
        }

        std::unique_ptr<juce::Drawable> icon;
        SVGButtonStyle style;
        CountingButton button;
    };
} // namespace

//==============================================================================
TEST_F (IconButton, ScalesAndCentresTheIcon)
{
    ASSERT_EQ (icon->getWidth(), 40);
    ASSERT_EQ (icon->getHeight(), 20);

    struct Case
    {
        const char* name;
        juce::Button::ButtonState state;
        bool enabled;
        float scale, dx, dy;
        juce::Colour colour;
        bool fillsWidth;
    };

    // sx = 0.5, sy = 1: at rest 0.5 / 1.2, offsets (20 - 40 s) / 2 and (20 - 20 s) / 2.
    const Case cases[] = { { "at rest", juce::Button::buttonNormal, true, 0.5f / 1.2f, 1.6666667f, 5.8333333f, white, false },
                           { "hovered", juce::Button::buttonOver, true, 0.5f, 0.0f, 5.0f, white, true },
                           { "pressed", juce::Button::buttonDown, true, 0.5f, 0.0f, 5.0f, white, true },
                           { "disabled", juce::Button::buttonNormal, false, 0.5f / 1.2f, 1.6666667f, 5.8333333f, grey, false },
                           { "disabled and hovered", juce::Button::buttonOver, false, 0.5f / 1.2f, 1.6666667f, 5.8333333f, grey, false } };

    // At rest s = 0.5 / 1.2 ≈ 0.4167, so the icon is 16.67 × 8.33 with offsets (20 − 16.67) / 2 ≈
    // 1.667 and (20 − 8.33) / 2 ≈ 5.833. Hovered or pressed, s = 0.5 gives a 20 × 10 icon at (0,
    // 5). Disabled cases keep the at-rest size whatever the state.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.setEnabled (c.enabled);
        button.setState (c.state);

        const auto image = paint (button);
        const auto t = icon->getTransform();
        EXPECT_NEAR (t.mat00, c.scale, 1.0e-5f);
        EXPECT_NEAR (t.mat11, c.scale, 1.0e-5f);
        EXPECT_NEAR (t.mat02, c.dx, 1.0e-4f);
        EXPECT_NEAR (t.mat12, c.dy, 1.0e-4f);

        // (10, 10) is inside the icon in every case. y = 3 and y = 16 lie outside even the larger
        // icon, which spans y 5 to 15.
        EXPECT_TRUE (pixelIs (image, 10, 10, c.colour));
        EXPECT_TRUE (pixelIsClear (image, 10, 3));
        EXPECT_TRUE (pixelIsClear (image, 10, 16));

        // Column 0 is covered only when the icon is 20 pixels wide; at rest it starts at x ≈ 1.67.
        if (c.fillsWidth)
            EXPECT_TRUE (pixelIs (image, 0, 10, c.colour));
        else
            EXPECT_TRUE (pixelIsClear (image, 0, 10));

        EXPECT_TRUE (iconIsBackToBlack());
    }
}

TEST_F (IconButton, WithoutAnIconDrawsNothing)
{
    // With no drawable, a paint must leave every pixel fully transparent.
    style.svg = nullptr;
    const auto image = paint (button);
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}

TEST_F (IconButton, FlashShowsTheColourForOnePaint)
{
    // flash must send exactly one look-and-feel change to ask for a repaint, remember the button
    // and start a 300 ms timer.
    style.flash (button, accent);
    EXPECT_EQ (button.lookAndFeelChanges, 1);
    EXPECT_EQ (style.flashTarget, &button);
    EXPECT_TRUE (style.isTimerRunning());
    EXPECT_EQ (style.getTimerInterval(), 300);

    // The tint lasts for one paint only: this paint shows it, and it clears the pending flag so
    // the next paint is white.
    EXPECT_TRUE (pixelIs (paint (button), 10, 10, accent));
    EXPECT_TRUE (iconIsBackToBlack());

    // Any later paint, such as the one a mouse movement causes, is white again.
    EXPECT_TRUE (pixelIs (paint (button), 10, 10, white));
    EXPECT_FALSE (style.tintPending);
}

TEST_F (IconButton, FlashWaitsWhileTheButtonIsDisabled)
{
    // A disabled button paints grey and leaves the tint pending, so the flash shows at the first
    // enabled paint instead.
    button.setEnabled (false);
    style.flash (button, accent);

    EXPECT_TRUE (pixelIs (paint (button), 10, 10, grey));
    EXPECT_TRUE (style.tintPending);

    button.setEnabled (true);
    EXPECT_TRUE (pixelIs (paint (button), 10, 10, accent));
    EXPECT_TRUE (pixelIs (paint (button), 10, 10, white));
}

TEST_F (IconButton, TimerRestoresWhiteOnTheMessageLoop)
{
    style.flash (button, accent);
    EXPECT_TRUE (pixelIs (paint (button), 10, 10, accent));

    // The timer's repaint request arrives as a second look-and-feel change.
    ASSERT_TRUE (runLoopUntil ([this] { return button.lookAndFeelChanges == 2; }));
    // When the timer fires it stops itself, queues white as a pending tint and asks for a repaint;
    // only the next paint clears the pending flag.
    EXPECT_FALSE (style.isTimerRunning());
    EXPECT_TRUE (style.tintPending);
    EXPECT_EQ (style.tintColour, white);

    EXPECT_TRUE (pixelIs (paint (button), 10, 10, white));
    EXPECT_FALSE (style.tintPending);
}

TEST_F (IconButton, SecondFlashRestartsTheTimer)
{
    style.flash (button, accent);
    // A second flash replaces the colour and restarts the same timer rather than adding another
    // period.
    style.flash (button, juce::Colours::blue);

    EXPECT_EQ (style.tintColour, juce::Colours::blue);
    EXPECT_TRUE (style.isTimerRunning());

    // One restore for both flashes: the first flash's period was cancelled.
    ASSERT_TRUE (runLoopUntil ([this] { return ! style.isTimerRunning(); }));
    // Three changes: one from each flash and a single one from the timer.
    EXPECT_EQ (button.lookAndFeelChanges, 3);
    EXPECT_TRUE (pixelIs (paint (button), 10, 10, white));
}

TEST_F (IconButton, TimerWithoutATargetOnlyStops)
{
    // Firing the callback with no earlier flash must only stop the timer: there is no button to
    // repaint and the colour stays white.
    style.startTimer (300);
    style.timerCallback();

    EXPECT_FALSE (style.isTimerRunning());
    EXPECT_EQ (style.flashTarget, nullptr);
    EXPECT_EQ (style.tintColour, white);
}

//==============================================================================
TEST (IconResources, SevenBlackIconsOnA256Box)
{
    // Each embedded icon is parsed from its raw bytes and must declare a 256 × 256 size.
    for (const auto& icon : embeddedIcons)
    {
        SCOPED_TRACE (icon.name);
        auto drawable = juce::Drawable::createFromImageData (icon.data, (size_t) icon.size);
        ASSERT_NE (drawable, nullptr);
        EXPECT_EQ (drawable->getWidth(), 256);
        EXPECT_EQ (drawable->getHeight(), 256);

        SVGButtonStyle style;
        style.svg = drawable.get();
        juce::TextButton button;
        button.setLookAndFeel (&style);
        button.setBounds (0, 0, 20, 20);

        // At 20 pixels the icon is drawn white, within the inner 1.2 fraction, and covers a fair part of it.
        const auto image = paint (button);
        // Alpha above 200 counts pixels the icon clearly covers. Any pixel with some alpha must be
        // near-white, so none of the black source fill shows.
        const auto lit = countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 200; });
        EXPECT_GT (lit, 25);
        EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0 && c.getBrightness() < 0.9f; }), 0);
        EXPECT_TRUE (pixelIsClear (image, 0, 0));
        EXPECT_TRUE (pixelIsClear (image, 19, 19));

        // Detached before the style and button go out of scope at the end of each iteration.
        button.setLookAndFeel (nullptr);
    }
}
