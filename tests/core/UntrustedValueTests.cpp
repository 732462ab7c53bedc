/*
 * Checks three readers of text from outside the program against JUCE's own parsing.
 * withReadableExponent shortens an exponent too long to read into one that gives the same double.
 * readInt follows String::getIntValue inside the int range and stops at its limits outside it.
 * readFlag turns a number or a word into a bool. Cases are tables walked in loops, and
 * SCOPED_TRACE or a streamed message names the failing text.
 */
#include "support/Fixtures.h"

#include "core/UntrustedValue.h"
#include "support/OverlongExponents.h"

namespace
{
    /** The same number, the sign of a zero included. */
    bool isSameNumber (double a, double b)
    {
        // Plain == alone treats 0.0 and -0.0 as one number; the sign check tells them apart, so an
        // exponent that underflows must keep the sign of its zero.
        return a == b && std::signbit (a) == std::signbit (b);
    }
} // namespace

TEST (UntrustedValue, OverlongExponentReadsAsAnExponentOf400Does)
{
    for (const auto& c : overlongExponents)
    {
        SCOPED_TRACE (c.value);
        const auto readable = UntrustedValue::withReadableExponent (c.value);

        // The shortened text must give the same double as its partner text, so shortening never
        // changes the value a reader gets.
        EXPECT_TRUE (isSameNumber (readable.getDoubleValue(), c.sameAs.getDoubleValue()))
            << readable << " reads as " << readable.getDoubleValue() << ", " << c.sameAs << " as " << c.sameAs.getDoubleValue();
    }
}

TEST (UntrustedValue, OnlyAnExponentTheReaderReachesIsShortened)
{
    // Leading zeros of the exponent are kept and only the digits after them are cut, as the second
    // and third cases show; text after the number stays as it was.
    const std::pair<const char*, juce::String> shortened[] =
    {
        { "1e99999999999",                 "1e999999999" },
        { "-2E0000000000099999999999",     "-2E00000000000999999999" },
        { "\t +.25E-00000000009999999999", "\t +.25E-0000000000999999999" },
        { "5.e99999999999 and text",       "5.e999999999 and text" },
        // Ten digits that the reader adds up without overflow mean no other number.
        { "1e1000000000",                  "1e999999999" },
    };

    for (const auto& [text, expected] : shortened)
        EXPECT_EQ (UntrustedValue::withReadableExponent (text), expected);

    const char* const leftAsTheyAre[] =
    {
        "", "-", "+", ".", "1e", "1e-", "1E+", "12", "-0.5", "1e400", "-1e-400", "1e999999999",
        "1e-000000000000000000005", "1e0000000000000000000000", "nan", "-inf", "Infinity",
        // The reader never reaches these exponents: no digit before them, or the number ends first.
        "e99999999999", ".e99999999999", "-e99999999999", "+-1e99999999999", "x1e99999999999",
        "1.2.3e99999999999", "1 e99999999999", "1ee99999999999", "1e+-99999999999", "nane99999999999",
    };

    // These must come back unchanged: texts with no readable number, exponents already short
    // enough, and exponents made only of zeros however many, such as 1e0000000000000000000000.
    for (const auto* text : leftAsTheyAre)
        EXPECT_EQ (UntrustedValue::withReadableExponent (text), juce::String (text));
}

TEST (UntrustedValue, IntegerReadsAsJuceReadsItButStopsAtTheIntsLimits)
{
    constexpr auto min = std::numeric_limits<int>::min();
    constexpr auto max = std::numeric_limits<int>::max();

    // Within the int, JUCE's own reading is the reference.
    const char* const asJuce[] =
    {
        "0", "7", "-7", "+5", "  \t42 and text", "\v\f\r\n 8", "12.9", "007", "-0", "", "-", "+-1", "x1",
        "1e3", "- 1", "2147483647", "-2147483648", "\xd9\xa3",
    };

    for (const auto* text : asJuce)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (UntrustedValue::readInt (juce::String::fromUTF8 (text)), juce::String::fromUTF8 (text).getIntValue());
    }

    // Beyond it, where JUCE's reading is undefined, and wraps round here.
    const std::pair<const char*, int> beyond[] =
    {
        { "-2147483649", min }, { "-6442450944", min }, { "-4294967295", min },
        { "2147483648", max }, { "+4294967296", max }, { "4294967297", max },
        { "99999999999999999999999999999999 and text", max }, { " -000000000000002147483648", min },
    };

    // Leading zeros do not overflow the reading: -000000000000002147483648 still lands exactly on
    // the minimum, while one past either limit stops at it.
    for (const auto& [text, expected] : beyond)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (UntrustedValue::readInt (text), expected);
    }
}

TEST (UntrustedValue, FlagIsANumberOtherThanZeroTrueOrYes)
{
    // 4294967296 is true, so a number beyond the int is not wrapped round to zero; words match in
    // any case once the whitespace round them is dropped.
    for (const auto* text : { "1", "-1", " 5x", "-2147483648", "4294967296", "true", "TRUE", " yes\n", "Yes" })
        EXPECT_TRUE (UntrustedValue::readFlag (text)) << text;

    // A word followed by anything, as in yes please or truely, is false, and so is on; a number
    // must come first, as x1 shows.
    for (const auto* text : { "", "0", "-0", " 000", "false", "no", "on", "truely", "yes please", "x1" })
        EXPECT_FALSE (UntrustedValue::readFlag (text)) << text;
}
