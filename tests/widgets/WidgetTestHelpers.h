#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"

#include <cmath>

namespace WidgetTest
{
    /** Paints the component and its children into a transparent image of its own size. */
    inline juce::Image paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    /** Runs painting code on a transparent image. */
    template <typename Painter>
    juce::Image paintWith (int width, int height, Painter&& painter)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        painter (g);
        return image;
    }

    inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 10)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance
            && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    inline juce::String describe (juce::Colour c)
    {
        return "0x" + c.toDisplayString (true).toLowerCase();
    }

    /** Passes when the pixel is the expected colour (opaque, within a small tolerance). */
    inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 10)
    {
        const auto actual = image.getPixelAt (x, y);

        if (isNear (actual, expected, tolerance))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                             << ", expected " << describe (expected);
    }

    /** Passes when nothing was drawn at the pixel. */
    inline ::testing::AssertionResult pixelIsClear (const juce::Image& image, int x, int y)
    {
        const auto actual = image.getPixelAt (x, y);

        if (actual.getAlpha() == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual) << ", expected clear";
    }

    /** The bounds of every pixel within tolerance of the colour, or an empty rectangle. */
    inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance = 40)
    {
        juce::Rectangle<int> found;
        auto any = false;

        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                if (isNear (image.getPixelAt (x, y), colour, tolerance))
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    found = any ? found.getUnion (pixel) : pixel;
                    any = true;
                }

        return found;
    }

    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
    {
        auto count = 0;

        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (auto y = 0; y < a.getHeight(); ++y)
            for (auto x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** The characters of the text that a drawing shows as the missing-glyph box, other than
        spaces: each is replaced in turn by a code point that no typeface has, which draws as that
        box, and where the image stays the same the character was drawn as the box too.
    */
    template <typename Draw>
    juce::String charactersDrawnAsBoxes (const juce::String& text, Draw&& draw)
    {
        const juce::Image image = draw (text);
        juce::String boxes;

        for (int i = 0; i < text.length(); ++i)
        {
            if (text[i] == ' ')
                continue;

            const auto unassigned = juce::String::charToString ((juce::juce_wchar) (0x2fe0 + i % 16));

            if (sameImage (image, draw (text.substring (0, i) + unassigned + text.substring (i + 1))))
                boxes << juce::String::charToString (text[i]);
        }

        return boxes;
    }

    /** The pixel on a knob arc at the angle (radians, clockwise from 12 o'clock). */
    inline juce::Point<int> pointOnArc (float cx, float cy, float radius, float angle)
    {
        return { (int) std::floor (cx + radius * std::sin (angle)), (int) std::floor (cy - radius * std::cos (angle)) };
    }

    //==============================================================================
    /** Delivers mouse events to one component in its own coordinates, as a press, drag and release
        of the main mouse would.
    */
    class Mouse
    {
    public:
        explicit Mouse (juce::Component& target) : component (target) {}

        void down (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            downPosition = position;
            downTime = juce::Time::getCurrentTime();
            modifiers = mods;
            component.mouseDown (event (position, false));
        }

        void drag (juce::Point<float> position) { component.mouseDrag (event (position, true)); }
        void up (juce::Point<float> position) { component.mouseUp (event (position, position != downPosition)); }

        void click (juce::Point<float> position)
        {
            down (position);
            up (position);
        }

    private:
        juce::MouseEvent event (juce::Point<float> position, bool dragged) const
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &component, &component, juce::Time::getCurrentTime(),
                                     downPosition, downTime, 1, dragged);
        }

        juce::Component& component;
        juce::Point<float> downPosition;
        juce::Time downTime;
        juce::ModifierKeys modifiers;
    };

    /** Runs the message loop until the condition holds or a generous bound passes. */
    template <typename Condition>
    bool runLoopUntil (Condition&& condition, int boundMilliseconds = 5000)
    {
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) boundMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > giveUpAt)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        }

        return true;
    }
} // namespace WidgetTest
