#include "support/Fixtures.h"

#include "core/UntrustedValue.h"
#include "support/OverlongExponents.h"

namespace
{
    /** The same number, the sign of a zero included. */
    bool isSameNumber (double a, double b)
    {
        return a == b && std::signbit (a) == std::signbit (b);
    }
} // namespace

TEST (UntrustedValue, OverlongExponentReadsAsAnExponentOf400Does)
{
    for (const auto& c : overlongExponents)
    {
        SCOPED_TRACE (c.value);
        const auto readable = UntrustedValue::withReadableExponent (c.value);

        EXPECT_TRUE (isSameNumber (readable.getDoubleValue(), c.sameAs.getDoubleValue()))
            << readable << " reads as " << readable.getDoubleValue() << ", " << c.sameAs << " as " << c.sameAs.getDoubleValue();
    }
}

TEST (UntrustedValue, OnlyAnExponentTheReaderReachesIsShortened)
{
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

    for (const auto* text : leftAsTheyAre)
        EXPECT_EQ (UntrustedValue::withReadableExponent (text), juce::String (text));
}
