#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads numbers out of text from outside (a restored state, a loaded preset, a colour file) where
    JUCE's own conversions would overflow an int.

    JUCE's number reader gathers an exponent's digits in an int, which overflows on an exponent of
    ten digits or more (leading zeros aside). Such an exponent is shortened to nine nines, which the
    reader takes as it would the long one: an exponent beyond any double's, so infinity when it is
    positive and zero when it is negative, signed as the number is. Every other text is left as it is.

    String::getIntValue reads with the C library's atoi, whose result is undefined for a number
    beyond the int; the C libraries in use wrap it round into another number, so that, for one,
    "4294967297" reads as 1. Integers and flags are read here with those numbers held at the int's
    limits instead.
*/
namespace UntrustedValue
{
    /** The integer at the start of the text as String::getIntValue reads it (white space, a sign,
        digits), held at the int's limits beyond them.
    */
    int readInt (const juce::String& text);

    /** A flag as JUCE reads one from text: an integer other than 0 (read by readInt), "true" or
        "yes" in any case, with white space around them.
    */
    bool readFlag (const juce::String& text);

    /** The text with an exponent too long for JUCE's reader shortened; the rest stays as it was. */
    juce::String withReadableExponent (const juce::String& text);

    /** Shortens an over-long exponent in the child's "value", and removes a "value" that is not a
        number: it would reach the parameter as NaN, so it counts as missing.
    */
    void vetParameterValue (juce::ValueTree& child);
} // namespace UntrustedValue
