#pragma once

#include "core/PresetManager.h"
#include "link/MidiProcessor.h"
#include "link/SysexProtocol.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

namespace juce
{
    // JUCE's own step of the message loop (Linux): dispatches one pending message, if there is one.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** What every fuzz target shares: one processor per process, its output open on a port that keeps
    what is sent, and the checks that turn a wrong result into a crash the fuzzer reports.
*/
namespace Fuzz
{
    [[noreturn]] inline void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }

    [[noreturn]] inline void fail (const char* what, const std::vector<juce::MidiMessage>& sent)
    {
        for (const auto& message : sent)
            std::fprintf (stderr, "sent %s\n", juce::String::toHexString (message.getRawData(), message.getRawDataSize()).toRawUTF8());

        fail (what);
    }

    /** One output and one input device; the output keeps every message sent to it. */
    class RecordingPorts final : public MidiPorts::Layer
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override    { return { juce::MidiDeviceInfo ("Fuzz In", "fuzz-in") }; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override   { return { juce::MidiDeviceInfo ("Fuzz Out", "fuzz-out") }; }

        std::unique_ptr<MidiPorts::InputPort> openInput (const juce::String&, juce::MidiInputCallback&) override
        {
            return {};
        }

        std::unique_ptr<MidiPorts::OutputPort> openOutput (const juce::String& identifier) override
        {
            if (identifier != "fuzz-out")
                return {};

            return std::make_unique<Output> (*this);
        }

        std::vector<juce::MidiMessage> takeSent()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return std::exchange (sent, {});
        }

    private:
        struct Output final : public MidiPorts::OutputPort
        {
            explicit Output (RecordingPorts& p) : ports (p) {}

            void sendMessageNow (const juce::MidiMessage& message) override
            {
                const std::lock_guard<std::mutex> sl (ports.lock);
                ports.sent.push_back (message);
            }

            RecordingPorts& ports;
        };

        std::mutex lock;
        std::vector<juce::MidiMessage> sent;
    };

    struct Host
    {
        Host()
        {
            // Preset files are written and replaced: never in the real home folder.
            const auto* home = std::getenv ("HOME");
            const auto* account = getpwuid (getuid());

            if (home == nullptr || (account != nullptr && juce::File (home) == juce::File (account->pw_dir)))
                fail ("HOME must point at a folder of the fuzzer's own (tests/fuzz/run.sh does so)");

            MidiPorts::installLayer (&ports);
            processor = new MyPluginAudioProcessor();
            processor->midiProcessor->openMidiOutput (0);

            if (! processor->midiProcessor->hasOutput())
                fail ("the output did not open");

            processor->getStateInformation (baseline);
            ports.takeSent();
        }

        /** Back to the state after start, so that every input starts from the same place. */
        void reset()
        {
            processor->setStateInformation (baseline.getData(), (int) baseline.getSize());
            runPendingMessages();
            ports.takeSent();
        }

        static void runPendingMessages()
        {
            for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
            {
            }
        }

        // Never destroyed: the fuzzer ends the process, and every object stays reachable.
        juce::ScopedJuceInitialiser_GUI* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        RecordingPorts ports;
        MyPluginAudioProcessor* processor = nullptr;
        juce::MemoryBlock baseline;
    };

    inline Host& host()
    {
        static Host* instance = new Host();
        return *instance;
    }

    using Values = std::map<juce::String, float>;

    inline Values parameterValues (MyPluginAudioProcessor& processor)
    {
        Values values;

        for (const auto& row : Controllers)
            values[row.paramId] = processor.apvts.getRawParameterValue (row.paramId)->load();

        return values;
    }

    /** Every parameter holds a plain value of its range, and the store agrees with the parameter. */
    inline void checkParameters (MyPluginAudioProcessor& processor)
    {
        for (const auto& row : Controllers)
        {
            auto* parameter = processor.apvts.getParameter (row.paramId);
            const auto raw = processor.apvts.getRawParameterValue (row.paramId)->load();
            const auto normalised = parameter->getValue();

            if (! (normalised >= 0.0f && normalised <= 1.0f))
                fail ("a normalised value is outside 0..1");

            const auto& range = parameter->getNormalisableRange();

            if (! (raw >= range.start && raw <= range.end))
                fail ("a plain value is outside its range");

            if (raw != parameter->convertFrom0to1 (normalised))
                fail ("the store and the parameter disagree");
        }
    }

    /** The messages sent while the values went from `before` to now: each changed linked parameter
        was sent, the last message of each parameter holds its value, and nothing else was sent.
    */
    inline void checkSentMatchesChanges (MyPluginAudioProcessor& processor, const Values& before,
                                         const std::vector<juce::MidiMessage>& sent)
    {
        std::map<std::pair<int, int>, int> lastValue;

        for (const auto& message : sent)
        {
            Sysex::Fields fields;

            if (message.getRawDataSize() != Sysex::messageSize || ! Sysex::decode (message, fields))
                fail ("a message that is not a parameter message was sent");

            lastValue[{ fields.address, fields.param }] = fields.value;
        }

        const auto after = parameterValues (processor);
        size_t numMatched = 0;

        for (const auto& entry : Sysex::addressTable())
        {
            const auto key = std::make_pair ((int) (entry.section | entry.instance), (int) entry.param);
            const auto found = lastValue.find (key);
            const auto value = after.at (entry.paramId);

            if (found == lastValue.end())
            {
                if (value != before.at (entry.paramId))
                    fail ("a changed linked parameter was not sent");

                continue;
            }

            ++numMatched;

            if (Sysex::fromWire (entry.coding, found->second) != (int) value)
                fail ("the last message of a parameter does not hold its value");
        }

        if (numMatched != lastValue.size())
            fail ("a message names no linked parameter");
    }
} // namespace Fuzz
