#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws one button as an icon: white, scaled to fit and centred, a little smaller until hovered
    or pressed, grey while disabled. flash() shows it once in a colour and repaints it white after
    300 ms.

    The owner sets svg (a black icon it keeps alive) and resets the button's look-and-feel before
    this style goes.
*/
class SVGButtonStyle final : public juce::LookAndFeel_V4
                           , public juce::Timer
{
public:
    SVGButtonStyle() = default;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Shows the icon in colour at target's next paint and restores it 300 ms later. */
    void flash (juce::Component& target, const juce::Colour& colour);

    void timerCallback() override;

    //==============================================================================
    static constexpr int flashMilliseconds = 300;

    juce::Component* flashTarget = nullptr;
    juce::Drawable* svg = nullptr;
    juce::Colour tintColour;
    bool tintPending = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGButtonStyle)
};
