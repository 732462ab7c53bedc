#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A preset or state text holding an attribute in the form that JUCE's ValueTree::fromXml decodes
    as binary data: a name that begins with "base64:" and a value of a byte count, a "." and the
    data. The decoder allocates the count without checking it.
*/
struct BinaryAttribute
{
    juce::String what;
    juce::String text;

    /** The same text with the attribute given a plain name: a preset that sets FLT_CUTOFF to 5. */
    juce::String withPlainName() const   { return text.replace ("base64:", "plain_"); }
};

/** Every count with every place. Each text sets FLT_CUTOFF to 5 if it is read at all. */
inline std::vector<BinaryAttribute> binaryAttributes()
{
    // "QUJD" is three bytes of data.
    const std::pair<const char*, const char*> counts[] =
    {
        { "a negative count",                 "-1.QUJD" },
        { "the int minimum",                  "-2147483648.QUJD" },
        { "a count far larger than the data", "2000000000.QUJD" },
        { "a count longer than the data",     "12.QUJD" },
    };

    const auto cutoff = juce::String ("<PARAM id=\"FLT_CUTOFF\" value=\"5\"/>");

    const std::pair<const char*, juce::String> places[] =
    {
        { "on a parameter's value",  "<Parameters>" + cutoff + "<PARAM id=\"LFO_RATE\" base64:value=\"@\"/></Parameters>" },
        { "beside a plain value",    "<Parameters>" + cutoff + "<PARAM id=\"LFO_RATE\" value=\"100\" base64:value=\"@\"/></Parameters>" },
        { "on an id",                "<Parameters>" + cutoff + "<PARAM base64:id=\"@\" value=\"100\"/></Parameters>" },
        { "on the root",             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Parameters base64:presetName=\"@\">" + cutoff + "</Parameters>" },
    };

    std::vector<BinaryAttribute> cases;

    for (const auto& [place, text] : places)
        for (const auto& [count, value] : counts)
            cases.push_back ({ juce::String (place) + ", " + count, text.replace ("@", value) });

    return cases;
}
