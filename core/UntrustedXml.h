#pragma once

#include <juce_core/juce_core.h>

/** Parses XML that comes from outside: a host's state chunk, a preset file, a file to import.

    JUCE's parser recurses once per level of nesting, reads past the end of malformed UTF-8 and
    accepts an attribute twice. Such text is refused here before it can do harm: what nests deeper
    than any state or preset, what is not UTF-8, and what repeats an attribute (not well-formed XML,
    and the tree built from it would save another value than the one it was restored with).
*/
namespace UntrustedXml
{
    /** Deeper than the state's two levels with room to spare, far below what the stack holds. */
    constexpr int maxDepth = 64;

    /** The document element, or nullptr when the text is refused or does not parse. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for bytes that must be UTF-8 text (a zero byte ends the text). */
    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes);

    /** True when elements of the text nest deeper than the limit (markup inside quotes, comments
        and CDATA sections does not count).
    */
    bool nestsDeeperThan (const juce::String& text, int limit);
} // namespace UntrustedXml
