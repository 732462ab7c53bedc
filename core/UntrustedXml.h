#pragma once

#include <juce_core/juce_core.h>

/** Parses XML that comes from outside: a host's state chunk, a preset file, a file to import, a
    colour file.

    JUCE's parser trusts its input. It expands the entities of a document type declaration
    recursively, recurses once per level of nesting, loops for ever on a processing instruction
    inside an element, steps over the end of a quoted value after a malformed reference, reads past
    the end of malformed UTF-8 and accepts an attribute twice. ValueTree::fromXml takes an attribute
    whose name begins with "base64:" for binary data and allocates the byte count at the start of
    its value, whatever it is (only in these letters: "BASE64:" begins a name like any other). So
    the text is read here first, the way JUCE reads it, and refused unless it is plain XML of the
    kind the system writes: no document type declaration or entity declaration anywhere, nothing
    that nests deeper than any state or preset, only the five predefined and numeric character
    references, no processing instruction inside an element, no attribute twice, no attribute name
    that begins with "base64:", valid UTF-8 and not larger than any state by far. Comments, CDATA
    sections and processing instructions before the document element are kept as JUCE keeps them.
*/
namespace UntrustedXml
{
    /** Deeper than the state's two levels with room to spare, far below what the stack holds. */
    constexpr int maxDepth = 64;

    /** A state or preset is some 4 KB; one of a megabyte is no file of the system's own. */
    constexpr int maxBytes = 1 << 20;

    /** The state's root holds twelve attributes; the parser's tree takes time by the square of the
        number an element holds.
    */
    constexpr int maxAttributes = 256;

    /** The document element, or nullptr when the text is refused or does not parse. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for bytes that must be UTF-8 text (a zero byte ends the text). */
    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, int numBytes);

    /** The same for a file, read as text; a file larger than maxBytes, or one that is not a
        regular file (see UntrustedFile), is not read at all.
    */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** True when the text is one that JUCE's parser may be given (whether it then parses or not). */
    bool isSafeForTheParser (const juce::String& text);
} // namespace UntrustedXml
