#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Vets the "value" of a parameter's child in a restored state or a loaded preset before any of
    JUCE's conversions reads it.

    JUCE's number reader gathers an exponent's digits in an int, which overflows on an exponent of
    ten digits or more (leading zeros aside). Such an exponent is shortened to nine nines, which the
    reader takes as it would the long one: an exponent beyond any double's, so infinity when it is
    positive and zero when it is negative, signed as the number is. Every other text is left as it is.
*/
namespace UntrustedValue
{
    /** The text with an exponent too long for JUCE's reader shortened; the rest stays as it was. */
    juce::String withReadableExponent (const juce::String& text);

    /** Shortens an over-long exponent in the child's "value", and removes a "value" that is not a
        number: it would reach the parameter as NaN, so it counts as missing.
    */
    void vetParameterValue (juce::ValueTree& child);
} // namespace UntrustedValue
