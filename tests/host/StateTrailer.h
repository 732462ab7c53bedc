#pragma once

#include <juce_core/juce_core.h>

/*  JUCE's VST3 wrapper ends every state chunk with a trailer of its own, after the plug-in's part:
    eight zero bytes, its private data (the bypass), the private data's size as a 64-bit word and
    the text "JUCEPrivateData". A project can carry a trailer whose size word is anything.
*/
namespace StateTrailer
{
    /** The text at the end of the trailer, which also names the private data's tree. */
    extern const juce::String trailerText;

    /** The two parts of a chunk as the wrapper writes it. */
    struct Parts
    {
        juce::MemoryBlock plugins;
        juce::MemoryBlock privateData;
    };

    /** The parts of a chunk; none (and a failure) when it ends in no whole trailer. */
    Parts partsOf (const juce::MemoryBlock& chunk);

    /** The plug-in's part followed by a trailer of this private data and this size word. */
    juce::MemoryBlock withTrailer (const juce::MemoryBlock& plugins, const juce::MemoryBlock& privateData, juce::uint64 sizeWord);

    /** Private data of this many distinct properties with five-letter names and no values, then
        "Bypass" set: every count fits the bytes.
    */
    juce::MemoryBlock distinctProperties (int numProperties);
} // namespace StateTrailer
