#pragma once

#include <juce_core/juce_core.h>

/** A value whose exponent is too long for JUCE's number reader, and the value of the same sign and
    mantissa with an exponent of 400 or -400, whose meaning it must take.
*/
struct OverlongExponent
{
    juce::String value;
    juce::String sameAs;
};

inline const OverlongExponent overlongExponents[] =
{
    { "1e99999999999",                 "1e400" },
    { "1.5e+9999999999",               "1.5e+400" },
    { "1e-99999999999",                "1e-400" },
    { "7e2147483648",                  "7e400" },
    { "1E99999999999",                 "1E400" },
    { "-2E0000000000099999999999",     "-2E400" },
    { "-1e-99999999999",               "-1e-400" },
    { "\t +.25E-00000000009999999999", "\t +.25E-400" },
    { "5.e99999999999 and text",       "5.e400 and text" },
    { "0e99999999999",                 "0e400" },
    // The mantissa's digits beyond the 18th add to the exponent, past the int here.
    { "1234567890123456789e2147483647", "1234567890123456789e400" },
    // Digits enough to bring an exponent of -400 back into the range of a double, but not this one.
    { "1" + juce::String::repeatedString ("0", 120) + "e-99999999999", "1e-400" },
};

/** A state or preset that gives the value, as text, to a float, a choice and a switch parameter. */
inline juce::XmlElement parametersWithValue (const juce::String& value)
{
    juce::XmlElement root ("Parameters");

    for (const auto* paramId : { "FLT_CUTOFF", "KBD_MODE", "LFO_SYNC" })
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", paramId);
        child->setAttribute ("value", value);
    }

    return root;
}
