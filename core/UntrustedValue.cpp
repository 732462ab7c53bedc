#include "core/UntrustedValue.h"

namespace UntrustedValue
{
    namespace
    {
        const juce::Identifier valueProperty ("value");

        /*  Nine digits never overflow the reader's int, not even with the mantissa's digits beyond
            its 18th, which it adds to the exponent: a text of UntrustedXml::maxBytes holds far fewer
            than the billion that would take. Nor can those digits bring a negative exponent of nine
            nines, or of ten digits or more, back into the range of a double: both read as zero.
        */
        constexpr int maxExponentDigits = 9;

        bool isSign (juce::juce_wchar c) noexcept
        {
            return c == '-' || c == '+';
        }
    } // namespace

    int readInt (const juce::String& text)
    {
        // The bytes that String::getIntValue gives to the C library's atoi, read as atoi reads them.
        const auto* p = text.toRawUTF8();

        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;

        const auto isNegative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        // Gathered towards the sign, so that the minimum, one more than the maximum, is reached too.
        constexpr auto min = std::numeric_limits<int>::min();
        constexpr auto max = std::numeric_limits<int>::max();
        int value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = *p - '0';

            if (value < (min + digit) / 10)
                return isNegative ? min : max;

            value = value * 10 - digit;
        }

        if (isNegative)
            return value;

        return value == min ? max : -value;
    }

    bool readFlag (const juce::String& text)
    {
        const auto word = text.trim();
        return readInt (text) != 0 || word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes");
    }

    juce::String withReadableExponent (const juce::String& text)
    {
        // Scanned as JUCE's readDoubleValue scans: its own test of white space, one sign, digits with
        // at most one point, and an exponent only after at least one digit ("nan" and "inf" have none).
        auto p = text.getCharPointer().findEndOfWhitespace();

        if (isSign (*p))
            ++p;

        auto hasDigits = false;

        for (auto hasPoint = false;; ++p)
        {
            if (p.isDigit())
                hasDigits = true;
            else if (*p == '.' && ! hasPoint)
                hasPoint = true;
            else
                break;
        }

        if (! hasDigits || (*p != 'e' && *p != 'E'))
            return text;

        ++p;

        if (isSign (*p))
            ++p;

        // The reader skips the exponent's leading zeros; they stay in the text.
        while (*p == '0')
            ++p;

        const auto digits = p;
        auto numDigits = 0;

        for (; p.isDigit(); ++p)
            ++numDigits;

        if (numDigits <= maxExponentDigits)
            return text;

        return juce::String (text.getCharPointer(), digits) + juce::String::repeatedString ("9", maxExponentDigits) + juce::String (p);
    }

    void vetParameterValue (juce::ValueTree& child)
    {
        // Only text goes through the reader; a number or no value at all passes as it is.
        if (const auto& value = child.getProperty (valueProperty); value.isString())
            child.setProperty (valueProperty, withReadableExponent (value.toString()), nullptr);

        if (std::isnan ((double) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
    }
} // namespace UntrustedValue
