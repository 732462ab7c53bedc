#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace DistinctCharacters
{
    /** The text of the count code points from the first on, each once: made at once, where a
        String appended to for each would copy itself each time.
    */
    inline juce::String from (juce::juce_wchar first, int count)
    {
        std::u32string text;
        text.reserve ((size_t) count);

        for (int i = 0; i < count; ++i)
            text.push_back ((char32_t) (first + (juce::juce_wchar) i));

        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (text.c_str())));
    }
} // namespace DistinctCharacters
