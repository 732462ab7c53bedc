#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the look-and-feel's typefaces find a glyph for a character they have none for.

    JUCE 7 draws every character of a string with the one typeface of its font. A typeface made by
    withFallback draws the characters its own typeface lacks with glyphs of the typeface that the
    fallback finds, and passes everything else through to its own typeface unchanged: a text that
    its own typeface draws whole is drawn and measured exactly as before.
*/
class TypefaceFallback : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TypefaceFallback>;

    /** A typeface that draws the character with a glyph of its own, chosen for a text in the family
        and style given; nullptr when there is none. A typeface made by withFallback asks once for
        each character it lacks. Any thread.
    */
    virtual juce::Typeface::Ptr findTypefaceFor (juce::juce_wchar character, const juce::String& family,
                                                 const juce::String& style) = 0;

    /** The typefaces that the platform's font configuration chooses (on Linux fontconfig, in the
        order its sorted set for the family and style gives); only the typefaces that lend are
        opened, and they are kept for the whole process. Elsewhere it finds nothing.
    */
    static Ptr installed();

    /** A fallback of its own that chooses as installed() does and has opened nothing yet. */
    static Ptr configured();

    /** The same, among these families only, in this order. */
    static Ptr ofFamilies (const juce::StringArray& families);

    /** The typeface, with the characters it lacks drawn from what the fallback finds. A character
        that the fallback finds nothing for keeps the typeface's own missing-glyph box.
    */
    static juce::Typeface::Ptr withFallback (juce::Typeface::Ptr typeface, Ptr fallback = installed());

    /** The typeface in the font file's data (which must outlive it), with the fallback. */
    static juce::Typeface::Ptr withFallback (const void* fontData, size_t fontDataSize, Ptr fallback = installed());

    /** Whether withFallback made the typeface. */
    static bool isWithFallback (const juce::Typeface&);
};
