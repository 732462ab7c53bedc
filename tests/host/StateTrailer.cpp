/*
 * Builds and takes apart state chunks laid out as the wrapper writes them: the plug-in's bytes,
 * eight zero bytes, the private data, a little-endian 64-bit size word and the trailer text.
 * partsOf splits a chunk by trusting its size word only when that word fits, and records a test
 * failure otherwise. withTrailer assembles a chunk with any size word, and distinctProperties
 * writes raw tree bytes for private data with many properties.
 */
#include "StateTrailer.h"

#include <gtest/gtest.h>

namespace StateTrailer
{
    const juce::String trailerText ("JUCEPrivateData");

    Parts partsOf (const juce::MemoryBlock& chunk)
    {
        const auto textSize = (size_t) trailerText.length();
        const auto* bytes = static_cast<const char*> (chunk.getData());

        // The test's own reading is bounded too: a chunk without a whole trailer gives no parts.
        if (chunk.getSize() <= textSize + 16 || juce::String (bytes + chunk.getSize() - textSize, textSize) != trailerText)
        {
            ADD_FAILURE() << "the chunk ends in no trailer";
            return {};
        }

        // The size word sits just before the text and is read little-endian, as withTrailer writes
        // it.
        const auto privateSize = juce::ByteOrder::littleEndianInt64 (bytes + chunk.getSize() - textSize - 8);

        if (privateSize > chunk.getSize() - textSize - 16)
        {
            ADD_FAILURE() << "the trailer's size does not fit the chunk";
            return {};
        }

        // Whatever the size word does not claim belongs to the plug-in: with 15 text bytes and 5
        // private bytes, a 40-byte chunk leaves 40 - 15 - 16 - 5 = 4 plug-in bytes.
        const auto pluginsSize = chunk.getSize() - textSize - 16 - (size_t) privateSize;

        // The private data starts past the plug-in bytes and the eight zero bytes, which is byte
        // 12 in that example.
        return { juce::MemoryBlock (bytes, pluginsSize), juce::MemoryBlock (bytes + pluginsSize + 8, (size_t) privateSize) };
    }

    juce::MemoryBlock withTrailer (const juce::MemoryBlock& plugins, const juce::MemoryBlock& privateData, juce::uint64 sizeWord)
    {
        juce::MemoryOutputStream out;
        out.write (plugins.getData(), plugins.getSize());
        out.writeInt64 (0);
        out.write (privateData.getData(), privateData.getSize());
        // Written as given, so the word can disagree with the private data's real size.
        out.writeInt64 ((juce::int64) sizeWord);
        out.write (trailerText.toRawUTF8(), (size_t) trailerText.length());
        return out.getMemoryBlock();
    }

    juce::MemoryBlock distinctProperties (int numProperties)
    {
        juce::MemoryOutputStream out;
        // The tree's type name, written with its terminating zero byte.
        out.write (trailerText.toRawUTF8(), (size_t) trailerText.length() + 1);
        // The count includes the Bypass property that is written after the loop.
        out.writeCompressedInt (numProperties + 1);

        for (int i = 0; i < numProperties; ++i)
        {
            char name[6] = {};

            // Spells i in base 26 with the lowest digit first: i = 27 gives "bbaaa", so names stay
            // distinct for any count below 26^5.
            for (int letter = 0, rest = i; letter < 5; ++letter, rest /= 26)
                name[letter] = (char) ('a' + rest % 26);

            out.write (name, sizeof (name));
            out.writeCompressedInt (0);   // no value
        }

        out.write ("Bypass", 7);
        juce::var (true).writeToStream (out);
        out.writeCompressedInt (0);       // no children
        return out.getMemoryBlock();
    }
} // namespace StateTrailer
