#include "HostedPlugin.h"
#include "StateTrailer.h"

namespace
{
    using namespace StateTrailer;

    /** The plug-in's part of the chunk with its text cut short: a state that does not parse. */
    juce::MemoryBlock cutShort (const juce::MemoryBlock& plugins)
    {
        const auto* bytes = static_cast<const char*> (plugins.getData());
        const auto textSize = (int) juce::ByteOrder::littleEndianInt (bytes + 4) - 40;

        juce::MemoryOutputStream out;
        out.write (bytes, 4);
        out.writeInt (textSize);
        out.write (bytes + 8, (size_t) textSize);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** What a host sees of an instance: the plug-in's state and the bypass. */
    struct Seen
    {
        std::unique_ptr<juce::XmlElement> state;
        float bypass = -1.0f;

        bool operator== (const Seen& other) const
        {
            return state != nullptr && other.state != nullptr && state->isEquivalentTo (other.state.get(), false)
                && bypass == other.bypass;
        }
    };

    Seen seen (juce::AudioPluginInstance& instance)
    {
        HostedPlugin::process (instance, {});

        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto chunk = HostedPlugin::componentChunk (hostState);
        auto* bypass = instance.getBypassParameter();
        EXPECT_NE (bypass, nullptr);

        return { juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()),
                 bypass != nullptr ? bypass->getValue() : -1.0f };
    }

    /** A fresh instance given this chunk as its part of a project, as a host restores it. */
    std::unique_ptr<juce::AudioPluginInstance> restoredFrom (const juce::MemoryBlock& chunk)
    {
        auto instance = HostedPlugin::load();

        if (instance != nullptr)
        {
            juce::MemoryBlock hostState;
            instance->getStateInformation (hostState);
            const auto project = HostedPlugin::withComponentChunk (hostState, chunk);
            instance->setStateInformation (project.getData(), (int) project.getSize());
        }

        return instance;
    }
} // namespace

// Each size word on each kind of plug-in part, each in a fresh instance: the instance ends up as the
// plug-in's part alone would leave it, or as it was; only the true size also brings back the bypass.
TEST (HostedStateTrailer, ASizeThatDoesNotFitTheChunkIsNotTrusted)
{
    juce::MemoryBlock saved;
    {
        const auto original = HostedPlugin::load();
        ASSERT_NE (original, nullptr);

        original->getParameters()[66]->setValueNotifyingHost (100.0f / 1023);   // FLT_CUTOFF
        original->getParameters()[90]->setValueNotifyingHost (2.0f / 3);        // LFO_FORM
        ASSERT_NE (original->getBypassParameter(), nullptr);
        original->getBypassParameter()->setValueNotifyingHost (1.0f);
        HostedPlugin::process (*original, {});

        juce::MemoryBlock hostState;
        original->getStateInformation (hostState);
        saved = HostedPlugin::componentChunk (hostState);
    }

    const auto parts = partsOf (saved);
    ASSERT_GT (parts.privateData.getSize(), 0u) << "the wrapper wrote no bypass";

    // The trailer reads back whole, bypass and all.
    {
        const auto whole = restoredFrom (saved);
        ASSERT_NE (whole, nullptr);
        EXPECT_EQ (seen (*whole).bypass, 1.0f);
    }

    const auto fresh = HostedPlugin::load();
    ASSERT_NE (fresh, nullptr);
    const auto unchanged = seen (*fresh);
    ASSERT_NE (unchanged.state, nullptr);
    ASSERT_EQ (unchanged.bypass, 0.0f);

    const std::pair<const char*, juce::MemoryBlock> pluginParts[] = {
        { "an intact state", parts.plugins },
        { "nothing", {} },
        { "a state cut short", cutShort (parts.plugins) },
    };

    for (const auto& [pluginPartName, pluginPart] : pluginParts)
    {
        SCOPED_TRACE (juce::String ("in front of the trailer: ") + pluginPartName);

        // As the plug-in's part restores without any trailer.
        Seen alone;
        {
            auto instance = pluginPart.isEmpty() ? HostedPlugin::load() : restoredFrom (pluginPart);
            ASSERT_NE (instance, nullptr);
            alone = seen (*instance);
        }

        const auto privateSize = (juce::uint64) parts.privateData.getSize();
        const auto chunkSize = (juce::uint64) (pluginPart.getSize() + 16 + privateSize + (size_t) trailerText.length());

        const std::pair<const char*, juce::uint64> sizeWords[] = {
            { "0", 0 },
            { "the true size", privateSize },
            { "one past the chunk's start", chunkSize - 24 },
            { "200", 200 },
            { "65536", 65536 },
            { "-1", ~(juce::uint64) 0 },
            { "the int maximum", 0x7fffffff },
            { "a size that wraps the rest to about 2 GB", chunkSize - 23 - 0x7ffffff0 },
            { "2^62", (juce::uint64) 1 << 62 },
            { "the largest that fits the chunk", chunkSize - 31 },
            { "one more than fits the chunk", chunkSize - 30 },
        };

        for (const auto& [sizeWordName, sizeWord] : sizeWords)
        {
            SCOPED_TRACE (juce::String ("size word: ") + sizeWordName);

            const auto chunk = withTrailer (pluginPart, parts.privateData, sizeWord);
            ASSERT_EQ ((juce::uint64) chunk.getSize(), chunkSize);

            const auto instance = restoredFrom (chunk);
            ASSERT_NE (instance, nullptr);
            const auto after = seen (*instance);
            ASSERT_NE (after.state, nullptr);

            if (sizeWord == privateSize)
            {
                EXPECT_TRUE (after.state->isEquivalentTo (alone.state.get(), false)) << "the plug-in's part did not restore as it does alone";
                EXPECT_EQ (after.bypass, 1.0f) << "the bypass did not come back";
            }
            else
            {
                EXPECT_TRUE (after == alone || after == unchanged) << "the instance is neither as its part alone leaves it nor as it was:\n"
                                                                   << after.state->toString() << "bypass " << after.bypass;
            }
        }
    }
}

// The private data is a tree in JUCE's binary form, and its counts and its size come from the
// project too. JUCE reads a tree's properties in a time that grows with the square of their number.
TEST (HostedStateTrailer, PrivateDataLargerThanJuceWritesOrWhoseCountsDoNotFitIsIgnored)
{
    juce::MemoryBlock plugins;
    {
        const auto original = HostedPlugin::load();
        ASSERT_NE (original, nullptr);
        original->getParameters()[66]->setValueNotifyingHost (100.0f / 1023);   // FLT_CUTOFF
        HostedPlugin::process (*original, {});

        juce::MemoryBlock hostState;
        original->getStateInformation (hostState);
        plugins = partsOf (HostedPlugin::componentChunk (hostState)).plugins;
    }

    ASSERT_FALSE (plugins.isEmpty());

    Seen alone;
    {
        const auto instance = restoredFrom (plugins);
        ASSERT_NE (instance, nullptr);
        alone = seen (*instance);
    }

    // What the wrapper writes for a bypassed instance, and the same with counts that lie.
    const auto tree = [] (std::initializer_list<int> bytes)
    {
        juce::MemoryOutputStream out;
        out.write (trailerText.toRawUTF8(), (size_t) trailerText.length() + 1);

        for (auto byte : bytes)
            out.writeByte ((char) byte);

        return out.getMemoryBlock();
    };

    const juce::String bypassName ("Bypass");
    const auto withBypass = [&] (std::initializer_list<int> before, std::initializer_list<int> after)
    {
        juce::MemoryOutputStream out;
        const auto start = tree (before);
        out.write (start.getData(), start.getSize());
        out.write (bypassName.toRawUTF8(), (size_t) bypassName.length() + 1);

        for (auto byte : after)
            out.writeByte ((char) byte);

        return out.getMemoryBlock();
    };

    // The bypass set, with a text that makes the tree this many bytes long.
    const auto ofSize = [&] (size_t numBytes)
    {
        juce::MemoryBlock data;

        for (auto padding = 0; data.getSize() != numBytes; padding += (int) numBytes - (int) data.getSize())
        {
            juce::ValueTree privateData (trailerText);
            privateData.setProperty (bypassName, true, nullptr);
            privateData.setProperty ("Padding", juce::String::repeatedString ("x", padding), nullptr);

            juce::MemoryOutputStream out;
            privateData.writeToStream (out);
            data = out.getMemoryBlock();
        }

        return data;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock privateData;
        float bypass;
    };

    const Case cases[] = {
        { "as the wrapper writes it", withBypass ({ 1, 1 }, { 1, 1, 2, 0 }), 1.0f },
        { "two billion children", withBypass ({ 1, 1 }, { 1, 1, 2, 4, 0, 0x94, 0x35, 0x77 }), 0.0f },
        { "a value of two billion bytes", withBypass ({ 1, 1 }, { 4, 0, 0x94, 0x35, 0x77, 8 }), 0.0f },
        { "a negative count of properties", tree ({ 0x81, 1 }), 0.0f },
        { "the least int as a count", tree ({ 0x84, 0, 0, 0, 0x80 }), 0.0f },
        { "an array of two billion values", withBypass ({ 1, 1 }, { 1, 6, 7, 4, 0, 0x94, 0x35, 0x77, 0 }), 0.0f },
        { "a name that runs to the end", tree ({ 1, 1, 'B', 'y' }), 0.0f },
        { "300,000 distinct properties", distinctProperties (300000), 0.0f },
        { "1,000,000 distinct properties", distinctProperties (1000000), 0.0f },
        { "4096 bytes, the most that is read", ofSize (4096), 1.0f },
        { "4097 bytes", ofSize (4097), 0.0f },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        const auto instance = restoredFrom (withTrailer (plugins, testCase.privateData, testCase.privateData.getSize()));
        ASSERT_NE (instance, nullptr);
        const auto after = seen (*instance);
        ASSERT_NE (after.state, nullptr);

        EXPECT_TRUE (after.state->isEquivalentTo (alone.state.get(), false)) << "the plug-in's part did not restore";
        EXPECT_EQ (after.bypass, testCase.bypass);
    }
}

// Deep nesting costs the reader a level of recursion each: a tree of a million levels is refused.
TEST (HostedStateTrailer, PrivateDataNestedDeeperThanAnyWriterIsIgnored)
{
    juce::MemoryOutputStream deep;

    for (int i = 0; i < 1000000; ++i)
    {
        deep.write ("a", 2);
        deep.writeByte (0);   // no properties
        deep.writeByte (1);   // one child
        deep.writeByte (1);
    }

    const auto privateData = deep.getMemoryBlock();
    const auto instance = restoredFrom (withTrailer ({}, privateData, privateData.getSize()));
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (seen (*instance).bypass, 0.0f);
}
