/*
 * Draws a button's icon by recolouring the shared black drawable in place, scaling and centring
 * it, then turning it back to black, so every paint starts from black. flash() arms a one-paint
 * tint and starts a timer. The timer arms a white tint and repaints the same target. Repaints go
 * through sendLookAndFeelChange.
 */
#include "widgets/SVGButton.h"

namespace
{
    const juce::Colour iconBlack (0xff000000);
    const juce::Colour iconWhite (0xffffffff);
    const juce::Colour iconGrey (0xff808080);
} // namespace

void SVGButtonStyle::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (svg == nullptr || svg->getWidth() <= 0 || svg->getHeight() <= 0)
        return;

    const auto svgW = (float) svg->getWidth();
    const auto svgH = (float) svg->getHeight();
    const auto bw = (float) button.getWidth();
    const auto bh = (float) button.getHeight();
    const auto sx = bw / svgW;
    // The smaller axis ratio keeps the aspect. For a 24x24 icon in a 48x36 button, hovered scale
    // is 1.5 at offset (6, 0), and resting scale is 1.25 at (9, 3).
    const auto sy = bh / svgH;

    const auto drawScaled = [&] (float scale)
    {
        svg->setTransform (juce::AffineTransform::scale (scale)
                               .translated ((bw - svgW * scale) * 0.5f, (bh - svgH * scale) * 0.5f));
        svg->draw (g, 1.0f);
    };

    // The icon is recoloured in place and always handed back black.
    if (! button.isEnabled())
    {
        svg->replaceColour (iconBlack, iconGrey);
        drawScaled (juce::jmin (sx / 1.2f, sy / 1.2f));
        svg->replaceColour (iconGrey, iconBlack);
        return;
    }

    svg->replaceColour (iconBlack, iconWhite);
    drawScaled (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? juce::jmin (sx, sy)
                                                                        : juce::jmin (sx / 1.2f, sy / 1.2f));
    svg->replaceColour (iconWhite, iconBlack);

    if (tintPending)
    {
        // Drawn over the white pass, so this paint shows the icon in the tint only.
        svg->replaceColour (iconBlack, tintColour);
        // Reuses the transform left by drawScaled, so the tint covers the white pass exactly.
        svg->draw (g, 1.0f);
        svg->replaceColour (tintColour, iconBlack);
        tintPending = false;
    }
}

void SVGButtonStyle::flash (juce::Component& target, const juce::Colour& colour)
{
    tintColour = colour;
    tintPending = true;
    target.sendLookAndFeelChange();
    flashTarget = &target;

    // Restarting means a new flash within 300 ms counts its time from the latest call.
    stopTimer();
    startTimer (flashMilliseconds);
}

void SVGButtonStyle::timerCallback()
{
    // A white tint makes the next paint look like an unflashed one.
    tintColour = iconWhite;
    tintPending = true;

    if (flashTarget != nullptr)
        flashTarget->sendLookAndFeelChange();

    // Stopped on its first tick, so it acts as a one-shot timer.
    stopTimer();
}
