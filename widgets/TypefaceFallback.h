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

    /** A typeface that draws the character with a glyph of its own, in the style nearest to the one
        given; nullptr when there is none. A typeface made by withFallback asks once for each
        character it lacks. Any thread.
    */
    virtual juce::Typeface::Ptr findTypefaceFor (juce::juce_wchar character, const juce::String& style) = 0;

    /** The typefaces installed on the machine, as the platform lists them, searched only when a
        typeface lacks a character; what a search finds is kept for the whole process.
    */
    static Ptr installed();

    /** A search of these families only, in this order. */
    static Ptr ofFamilies (const juce::StringArray& families);

    /** The typeface, with the characters it lacks drawn from what the fallback finds. A character
        that the fallback finds nothing for keeps the typeface's own missing-glyph box.
    */
    static juce::Typeface::Ptr withFallback (juce::Typeface::Ptr typeface, Ptr fallback = installed());

    /** Whether withFallback made the typeface. */
    static bool isWithFallback (const juce::Typeface&);
};
