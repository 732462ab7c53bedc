#include "HostedPlugin.h"

namespace
{
    struct Event
    {
        int position;
        std::vector<juce::uint8> bytes;

        bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
    };

    std::ostream& operator<< (std::ostream& out, const Event& e)
    {
        out << "@" << e.position << ":";
        for (auto b : e.bytes)
            out << " " << juce::String::toHexString ((int) b);
        return out;
    }

    std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
    {
        std::vector<Event> events;

        for (const auto metadata : buffer)
            events.push_back ({ metadata.samplePosition, { metadata.data, metadata.data + metadata.numBytes } });

        return events;
    }

    juce::MidiBuffer bufferOf (const std::vector<Event>& events)
    {
        juce::MidiBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);

        return buffer;
    }
} // namespace

TEST (HostedProcessing, OutputIsSilent)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    juce::AudioBuffer<float> audio (2, HostedPlugin::blockSize);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, audio.getNumSamples());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    plugin->processBlock (audio, midi);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        SCOPED_TRACE (ch);
        EXPECT_EQ (audio.getMagnitude (ch, 0, audio.getNumSamples()), 0.0f);
    }
}

TEST (HostedProcessing, NotesAndSysexComeBackUnchangedAtTheirPositions)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    const std::vector<Event> events {
        { 0,   { 0x90, 0x24, 0x01 } },
        { 3,   { 0xf0, 0x7d, 0x01, 0x02, 0x03, 0x04, 0x05, 0xf7 } },
        { 17,  { 0x90, 0x3c, 0x64 } },
        { 17,  { 0x9f, 0x7f, 0x7f } },
        { 200, { 0x80, 0x3c, 0x40 } },
        { 300, { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 } },
        { 511, { 0x8f, 0x7f, 0x00 } },
    };

    EXPECT_EQ (eventsOf (HostedPlugin::process (*plugin, bufferOf (events))), events);

    // And again in the next block: nothing is held back or repeated.
    EXPECT_EQ (eventsOf (HostedPlugin::process (*plugin, bufferOf (events))), events);
    EXPECT_TRUE (eventsOf (HostedPlugin::process (*plugin, {})).empty());
}

// JUCE's VST3 wrapper takes controllers, channel pressure and pitch bend in as changes of its proxy
// parameters (one per channel and number) and hands them to the plug-in at the block's first sample,
// ordered by channel and number. So they come back there, with their values, a controller sent twice
// in one block once with its later value, while every other event keeps its position.
TEST (HostedProcessing, ControllersComeBackThroughTheProxyAtTheBlockStart)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    const std::vector<Event> events {
        { 10,  { 0xb1, 0x4a, 0x63 } },
        { 20,  { 0x90, 0x3c, 0x64 } },
        { 30,  { 0xb0, 0x01, 0x00 } },
        { 40,  { 0xe0, 0x33, 0x41 } },
        { 50,  { 0xd0, 0x20 } },
        { 60,  { 0xc0, 0x05 } },
        { 70,  { 0xa0, 0x3c, 0x11 } },
        { 300, { 0xb0, 0x01, 0x22 } },
        { 400, { 0xbf, 0x07, 0x7f } },
    };

    const std::vector<Event> expected {
        { 0,   { 0xb0, 0x01, 0x22 } },
        { 0,   { 0xd0, 0x20 } },
        { 0,   { 0xe0, 0x33, 0x41 } },
        { 0,   { 0xb1, 0x4a, 0x63 } },
        { 0,   { 0xbf, 0x07, 0x7f } },
        { 20,  { 0x90, 0x3c, 0x64 } },
        { 60,  { 0xc0, 0x05 } },
        { 70,  { 0xa0, 0x3c, 0x11 } },
    };

    EXPECT_EQ (eventsOf (HostedPlugin::process (*plugin, bufferOf (events))), expected);
    EXPECT_TRUE (eventsOf (HostedPlugin::process (*plugin, {})).empty());
}
