/*
 * Reads back what the X display shows and compares such captures. grab opens a connection of its
 * own, copies a rectangle of the root window into an opaque JUCE RGB image and closes the
 * connection again; differing counts the pixels of two captures whose colours are further apart
 * than a small tolerance.
 */
#include "ScreenPixels.h"

// After JUCE's headers: Xlib defines macros (None, Bool, Status) that JUCE's code uses as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ScreenPixels
{
    juce::Image grab (juce::Rectangle<int> area)
    {
        auto* display = XOpenDisplay (nullptr);

        // Without a display, such as when DISPLAY is unset, an invalid image comes back.
        if (display == nullptr)
            return {};

        juce::Image image;
        const auto root = DefaultRootWindow (display);
        // The screen as a rectangle at the origin; an area reaching outside it is not grabbed, and
        // the image stays invalid.
        const juce::Rectangle<int> screen (DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)));

        if (! area.isEmpty() && screen.contains (area))
        {
            // When XGetImage fails it returns null and the image stays invalid.
            if (auto* pixels = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
            {
                image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
                const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                        out.setPixelColour (x, y, juce::Colour ((juce::uint32) XGetPixel (pixels, x, y) | 0xff000000u));

                // The X image is freed before the connection it came from is closed.
                XDestroyImage (pixels);
            }
        }

        XCloseDisplay (display);
        return image;
    }

    int differing (const juce::Image& a, const juce::Image& b)
    {
        // Edges drawn anti-aliased over what was painted under them before may differ by a level or two.
        constexpr int tolerance = 8;

        // An invalid image has empty bounds, so comparing a 10 by 10 capture with one counts all
        // 100 pixels as differing.
        if (a.getBounds() != b.getBounds())
            return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);

                // Alpha is not compared; a difference of 9 in any one channel counts the pixel,
                // while 8 in every channel does not.
                if (std::abs (ca.getRed() - cb.getRed()) > tolerance || std::abs (ca.getGreen() - cb.getGreen()) > tolerance
                    || std::abs (ca.getBlue() - cb.getBlue()) > tolerance)
                    ++count;
            }

        return count;
    }
} // namespace ScreenPixels
