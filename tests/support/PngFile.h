#pragma once

#include <juce_graphics/juce_graphics.h>

namespace TestImages
{
    /** Writes an image as a PNG file in place of any file of that name, making its folder first;
        false when it could not be written.
    */
    inline bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
} // namespace TestImages
