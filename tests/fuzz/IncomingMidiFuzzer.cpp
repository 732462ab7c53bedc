#include "FuzzSupport.h"

// What arrives on the synthesizer's input: a run of messages, each framed by a length byte.
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const Fuzz::ScopedInput input;
    auto& host = Fuzz::host();
    auto& processor = *host.processor;

    auto anyOfTheSynthesizers = false;

    for (size_t pos = 0; pos < size;)
    {
        const auto length = juce::jmin ((size_t) data[pos++], size - pos);

        // Platforms deliver no empty messages.
        if (length == 0)
            continue;

        const juce::MidiMessage message (data + pos, (int) length, 0.0);
        anyOfTheSynthesizers = anyOfTheSynthesizers
                            || (length >= Sysex::messageSize && data[pos] == 0xF0 && data[pos + 1] == Sysex::manufacturerId);
        processor.midiProcessor->handleIncomingMidiMessage (nullptr, message);
        pos += length;
    }

    // The reports land on the message thread.
    Fuzz::Host::runPendingMessages();

    Fuzz::checkParameters (processor);

    // Messages of other devices, and what is no System Exclusive message, change nothing.
    if (! anyOfTheSynthesizers && ! host.isUnchanged())
        Fuzz::fail ("a message that is not the synthesizer's changed the processor");

    // What the synthesizer reports is never sent back to it.
    if (! host.ports.takeSent().empty())
        Fuzz::fail ("an incoming message was echoed");

    return 0;
}
