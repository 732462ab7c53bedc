#include "core/UntrustedXml.h"

#include "core/UntrustedFile.h"

namespace UntrustedXml
{
    namespace
    {
        // ValueTree::fromXml decodes an attribute of a name with this prefix, exactly as written
        // here, as binary data, and allocates the byte count its value names without checking it.
        const char* const binaryPrefix = "base64:";

        // An attribute twice, which a tree would save with another value than it was read with, or
        // an attribute in the binary form.
        bool holdsAnUnreadableAttribute (const juce::XmlElement& element)
        {
            std::set<juce::String> names;

            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto& name = element.getAttributeName (i);

                if (name.startsWith (binaryPrefix) || ! names.insert (name).second)
                    return true;
            }

            for (const auto* child : element.getChildIterator())
                if (holdsAnUnreadableAttribute (*child))
                    return true;

            return false;
        }

        // ASCII only: what is compared is markup.
        bool startsWithIgnoringCase (const char* text, const char* what) noexcept
        {
            for (; *what != 0; ++text, ++what)
                if (std::tolower ((unsigned char) *text) != std::tolower ((unsigned char) *what))
                    return false;

            return true;
        }

        bool declaresATypeOrEntity (const char* text) noexcept
        {
            for (const auto* open = strchr (text, '<'); open != nullptr; open = strchr (open + 1, '<'))
                if (startsWithIgnoringCase (open, "<!DOCTYPE") || startsWithIgnoringCase (open, "<!ENTITY"))
                    return true;

            return false;
        }

        /*  Reads the text up to the end of the document element as JUCE's parser does, byte by byte:
            every character of markup is ASCII, and UTF-8 never uses ASCII bytes otherwise. Wherever
            JUCE would read a construct differently from XML (a name with other characters, space
            after "<", an unknown reference, a close tag of another name), the text is refused, so
            that what is accepted here is split into tags, values and text exactly as JUCE splits it.
            What follows the document element JUCE never reads.
        */
        class Reader
        {
        public:
            explicit Reader (const char* textToRead) : t (textToRead) {}

            bool acceptsDocument()
            {
                if (! skipProlog() || t[i] != '<' || ! startTag())
                    return false;

                while (! open.empty())
                    if (! content())
                        return false;

                return true;
            }

        private:
            static bool isSpace (char c) noexcept                 { return c == ' ' || (c >= 9 && c <= 13); }
            static bool isDigit (char c) noexcept                 { return c >= '0' && c <= '9'; }
            static bool isHexDigit (char c) noexcept              { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) c) >= 0; }

            // JUCE's identifier characters, ASCII only: a name that goes on in other characters is refused.
            static bool isNameChar (char c) noexcept
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit (c)
                    || c == '_' || c == '-' || c == ':' || c == '.';
            }

            bool startsWith (const char* what) const noexcept
            {
                return strncmp (t + i, what, strlen (what)) == 0;
            }

            bool startsWithIgnoringCase (const char* what) const noexcept
            {
                return UntrustedXml::startsWithIgnoringCase (t + i, what);
            }

            bool skipPast (const char* end) noexcept
            {
                const auto* found = strstr (t + i, end);

                if (found == nullptr)
                    return false;

                i = (size_t) (found - t) + strlen (end);
                return true;
            }

            void skipSpace() noexcept
            {
                while (isSpace (t[i]))
                    ++i;
            }

            std::string_view name() noexcept
            {
                const auto start = i;

                while (isNameChar (t[i]))
                    ++i;

                return { t + start, i - start };
            }

            // Space, comments and processing instructions (the declaration among them) before the element.
            bool skipProlog() noexcept
            {
                for (;;)
                {
                    skipSpace();

                    if (startsWith ("<!--"))
                    {
                        i += 4;

                        if (! skipPast ("-->"))
                            return false;
                    }
                    else if (startsWith ("<?"))
                    {
                        i += 2;

                        if (! skipPast ("?>"))
                            return false;
                    }
                    else
                    {
                        return true;
                    }
                }
            }

            // A predefined or numeric character reference of a character that exists, ending in ';'.
            bool reference() noexcept
            {
                ++i;

                for (const auto* predefined : { "amp;", "quot;", "apos;", "lt;", "gt;" })
                {
                    if (startsWithIgnoringCase (predefined))
                    {
                        i += strlen (predefined);
                        return true;
                    }
                }

                if (t[i] != '#')
                    return false;

                ++i;
                const auto hex = t[i] == 'x' || t[i] == 'X';
                const auto maxDigits = hex ? 8 : 12;   // JUCE's limits; beyond them it skips a character
                juce::int64 code = 0;
                int digits = 0;

                if (hex)
                    ++i;

                for (; t[i] != ';'; ++i, ++digits)
                {
                    if (digits == maxDigits || ! (hex ? isHexDigit (t[i]) : isDigit (t[i])))
                        return false;

                    code = code * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) t[i]);
                }

                ++i;
                return digits > 0 && code > 0 && code <= 0x10ffff;
            }

            bool quotedValue() noexcept
            {
                const auto quote = t[i++];

                while (t[i] != quote)
                {
                    if (t[i] == 0)
                        return false;

                    if (t[i] == '&')
                    {
                        if (! reference())
                            return false;
                    }
                    else
                    {
                        ++i;
                    }
                }

                ++i;
                return true;
            }

            // From "<" to the end of the start tag; an element with content is opened.
            bool startTag()
            {
                ++i;
                const auto tagName = name();

                if (tagName.empty())
                    return false;

                for (int attributes = 0;; ++attributes)
                {
                    skipSpace();

                    if (startsWith ("/>"))
                    {
                        i += 2;
                        return true;
                    }

                    if (t[i] == '>')
                    {
                        ++i;
                        open.push_back (tagName);
                        return (int) open.size() <= maxDepth;
                    }

                    if (attributes == maxAttributes || name().empty())
                        return false;

                    skipSpace();

                    if (t[i] != '=')
                        return false;

                    ++i;
                    skipSpace();

                    if ((t[i] != '"' && t[i] != '\'') || ! quotedValue())
                        return false;
                }
            }

            bool endTag() noexcept
            {
                i += 2;

                if (name() != open.back())
                    return false;

                skipSpace();

                // JUCE closes every open element at a close tag that the text ends in.
                if (t[i] == 0)
                {
                    open.clear();
                    return true;
                }

                if (t[i] != '>')
                    return false;

                ++i;
                open.pop_back();
                return true;
            }

            // One piece of the content of the innermost open element.
            bool content()
            {
                if (t[i] == 0)
                    return false;

                if (t[i] == '&')
                    return reference();

                if (t[i] != '<')
                {
                    ++i;
                    return true;
                }

                if (startsWith ("<!--"))
                {
                    i += 4;
                    return skipPast ("-->");
                }

                if (startsWith ("<![CDATA["))
                {
                    i += 9;
                    return skipPast ("]]>");
                }

                if (startsWith ("</"))
                    return endTag();

                // An instruction here (JUCE's parser loops for ever when text follows it), a "<!"
                // of another kind and a "<" without a name.
                if (! isNameChar (t[i + 1]))
                    return false;

                return startTag();
            }

            const char* t;
            size_t i = 0;
            std::vector<std::string_view> open;
        };
    } // namespace

    bool isSafeForTheParser (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        const auto size = strlen (bytes);

        return size <= (size_t) maxBytes
            && juce::CharPointer_UTF8::isValidString (bytes, (int) size)
            && ! declaresATypeOrEntity (bytes)
            && Reader (bytes).acceptsDocument();
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (! isSafeForTheParser (text))
            return {};

        auto xml = juce::parseXML (text);

        if (xml == nullptr || holdsAnUnreadableAttribute (*xml))
            return {};

        return xml;
    }

    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes)
    {
        if (numBytes <= 0 || numBytes > maxBytes || ! juce::CharPointer_UTF8::isValidString (bytes, numBytes))
            return {};

        return parse (juce::String::fromUTF8 (bytes, numBytes));
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! UntrustedFile::read (file, maxBytes, bytes))
            return {};

        // Read as text first: JUCE's file parser works on the raw bytes and steps past malformed UTF-8.
        return parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    }
} // namespace UntrustedXml
