#include "core/UntrustedXml.h"

namespace UntrustedXml
{
    namespace
    {
        bool repeatsAnAttribute (const juce::XmlElement& element)
        {
            std::set<juce::String> names;

            for (int i = 0; i < element.getNumAttributes(); ++i)
                if (! names.insert (element.getAttributeName (i)).second)
                    return true;

            for (const auto* child : element.getChildIterator())
                if (repeatsAnAttribute (*child))
                    return true;

            return false;
        }
    } // namespace

    bool nestsDeeperThan (const juce::String& text, int limit)
    {
        // Byte by byte: every character of markup is ASCII, and UTF-8 never uses ASCII bytes otherwise.
        const auto* t = text.toRawUTF8();
        const auto size = (int) strlen (t);
        const auto startsWith = [t, size] (int i, const char* what)
        {
            const auto length = (int) strlen (what);
            return i + length <= size && memcmp (t + i, what, (size_t) length) == 0;
        };
        const auto skipPast = [t, size] (int i, const char* what)
        {
            const auto* found = strstr (t + i, what);
            return found != nullptr ? (int) (found - t) + (int) strlen (what) : size;
        };

        int depth = 0;

        for (int i = 0; i < size;)
        {
            if (t[i] != '<')
            {
                ++i;
                continue;
            }

            if (startsWith (i, "<!--"))
            {
                i = skipPast (i + 4, "-->");
            }
            else if (startsWith (i, "<![CDATA["))
            {
                i = skipPast (i + 9, "]]>");
            }
            else if (startsWith (i, "<?") || startsWith (i, "<!"))
            {
                i = skipPast (i + 2, ">");
            }
            else if (startsWith (i, "</"))
            {
                --depth;
                i = skipPast (i + 2, ">");
            }
            else
            {
                if (++depth > limit)
                    return true;

                // To the end of the tag; quoted attribute values may hold any character.
                for (++i; i < size && t[i] != '>'; ++i)
                {
                    if (t[i] == '"' || t[i] == '\'')
                    {
                        const auto* close = strchr (t + i + 1, t[i]);
                        i = close != nullptr ? (int) (close - t) : size;
                    }
                }

                if (i < size && t[i - 1] == '/')
                    --depth;

                ++i;
            }
        }

        return false;
    }

    static bool hasProcessingInstructionAfterDeclaration (const juce::String& text)
    {
        // JUCE's parser loops for ever on a processing instruction followed by text inside an
        // element. The only one the system writes is the declaration at the very start.
        const auto start = text.trimStart();
        auto from = 0;

        if (start.startsWith ("<?"))
        {
            const auto end = start.indexOf ("?>");

            if (end < 0)
                return true;

            from = end + 2;
        }

        return start.indexOf (from, "<?") >= 0;
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (nestsDeeperThan (text, maxDepth) || hasProcessingInstructionAfterDeclaration (text))
            return {};

        auto xml = juce::parseXML (text);

        if (xml == nullptr || repeatsAnAttribute (*xml))
            return {};

        return xml;
    }

    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes)
    {
        if (numBytes <= 0 || ! juce::CharPointer_UTF8::isValidString (bytes, numBytes))
            return {};

        return parse (juce::String::fromUTF8 (bytes, numBytes));
    }
} // namespace UntrustedXml
