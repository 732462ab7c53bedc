#include "FuzzSupport.h"

// What arrives on the synthesizer's input: a run of messages, each framed by a length byte.
extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& host = Fuzz::host();
    auto& processor = *host.processor;
    host.reset();

    for (size_t pos = 0; pos < size;)
    {
        const auto length = juce::jmin ((size_t) data[pos++], size - pos);

        // Platforms deliver no empty messages.
        if (length == 0)
            continue;

        processor.midiProcessor->handleIncomingMidiMessage (nullptr, juce::MidiMessage (data + pos, (int) length, 0.0));
        pos += length;
    }

    // The reports land on the message thread.
    Fuzz::Host::runPendingMessages();

    Fuzz::checkParameters (processor);

    // What the synthesizer reports is never sent back to it.
    if (! host.ports.takeSent().empty())
        Fuzz::fail ("an incoming message was echoed");

    return 0;
}
