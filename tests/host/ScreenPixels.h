#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the X display shows, read back through a connection of its own. */
namespace ScreenPixels
{
    /** The pixels of an area of the screen; an invalid image when there is no display or the area
        is not wholly on it.
    */
    juce::Image grab (juce::Rectangle<int> area);

    /** How many pixels differ in colour, by more than a few levels, between two images of one size;
        every pixel of the larger one when the sizes differ.
    */
    int differing (const juce::Image& a, const juce::Image& b);
} // namespace ScreenPixels
