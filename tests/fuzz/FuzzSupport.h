#pragma once

#include "core/PresetManager.h"
#include "link/MidiProcessor.h"
#include "link/SysexProtocol.h"
#include "tests/support/MessageLoop.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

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

    using Values = std::vector<float>;

    struct Host
    {
        Host()
        {
            // Preset files are written and replaced: never in the real home folder.
            const auto* home = std::getenv ("HOME");
            const auto* account = getpwuid (getuid());

            if (home == nullptr || (account != nullptr && juce::File (home) == juce::File (account->pw_dir)))
                fail ("HOME must point at a folder of the fuzzer's own");

            MidiPorts::installLayer (&ports);
            processor = new MyPluginAudioProcessor();
            processor->midiProcessor->openMidiOutput (0);

            if (! processor->midiProcessor->hasOutput())
                fail ("the output did not open");

            // Looked up once: by name, each lookup costs more than the check it serves.
            for (const auto& row : Controllers)
            {
                parameters.push_back (processor->apvts.getParameter (row.paramId));
                rawValues.push_back (processor->apvts.getRawParameterValue (row.paramId));
            }

            processor->getStateInformation (baseline);
            putBack();
            ports.takeSent();
        }

        /** The plain value of every parameter, in the order of the controller table. */
        Values parameterValues() const
        {
            Values values;
            values.reserve (rawValues.size());

            for (const auto* raw : rawValues)
                values.push_back (raw->load());

            return values;
        }

        /** True while the processor is as it was after start: its tree, its properties, its values. */
        bool isUnchanged() const
        {
            return parameterValues() == baselineValues && ! processor->linkReplyReceived && processor->hardwareVersion == 0
                && processor->apvts.state.isEquivalentTo (baselineState);
        }

        /** Back to the state after start, so that every input starts from the same place. Most
            inputs change nothing or only values and properties, which are put back one by one;
            a processor whose tree changed otherwise gets the whole state again.
        */
        void reset()
        {
            runPendingMessages();

            for (size_t i = 0; i < parameters.size(); ++i)
                if (rawValues[i]->load() != baselineValues[i])
                    processor->setParameterValue (Controllers[(int) i].paramId, parameters[i]->convertTo0to1 (baselineValues[i]));

            {
                const juce::ScopedLock sl (processor->stateLock);
                auto state = processor->apvts.state;

                for (int i = 0; i < baselineState.getNumProperties(); ++i)
                {
                    const auto name = baselineState.getPropertyName (i);

                    if (state.getProperty (name) != baselineState.getProperty (name))
                        state.setProperty (name, baselineState.getProperty (name), nullptr);
                }
            }

            processor->linkReplyReceived = false;
            processor->hardwareVersion = 0;

            if (! isUnchanged())
                putBack();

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
        std::vector<juce::RangedAudioParameter*> parameters;
        std::vector<std::atomic<float>*> rawValues;
        juce::MemoryBlock baseline;

    private:
        void putBack()
        {
            // The tree of the state after start, once it has been restored from its chunk.
            if (baselineState.isValid())
            {
                const juce::ScopedLock sl (processor->stateLock);
                processor->apvts.replaceState (baselineState.createCopy());
            }
            else
            {
                processor->setStateInformation (baseline.getData(), (int) baseline.getSize());
            }

            processor->linkReplyReceived = false;
            processor->hardwareVersion = 0;
            runPendingMessages();

            // The store writes its values into the tree on a timer: a copy has them all.
            processor->apvts.copyState();
            baselineState = processor->apvts.state.createCopy();
            baselineValues = parameterValues();
        }

        juce::ValueTree baselineState;
        Values baselineValues;
    };

    inline Host& host()
    {
        static Host* instance = new Host();
        return *instance;
    }

    /** One input's time: it starts from the state after start, and puts the processor back when
        it ends, so that what an input allocates is freed within it (libFuzzer's leak check then
        has nothing to run again).
    */
    struct ScopedInput
    {
        ScopedInput()   { host().reset(); }
        ~ScopedInput()  { host().reset(); }
    };

    inline Values parameterValues (MyPluginAudioProcessor&)
    {
        return host().parameterValues();
    }

    /** Every parameter holds a plain value of its range, and the store agrees with the parameter. */
    inline void checkParameters (MyPluginAudioProcessor&)
    {
        const auto& h = host();

        for (size_t i = 0; i < h.parameters.size(); ++i)
        {
            const auto* parameter = h.parameters[i];
            const auto raw = h.rawValues[i]->load();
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

        // The row of each address entry, found once.
        static const auto rows = []
        {
            std::vector<size_t> r;

            for (const auto& entry : Sysex::addressTable())
                r.push_back ((size_t) Controllers.indexOf (entry.paramId));

            return r;
        }();

        const auto after = parameterValues (processor);
        size_t numMatched = 0;

        for (size_t e = 0; e < Sysex::addressTable().size(); ++e)
        {
            const auto& entry = Sysex::addressTable()[e];
            const auto key = std::make_pair ((int) (entry.section | entry.instance), (int) entry.param);
            const auto found = lastValue.find (key);
            const auto value = after[rows[e]];

            if (found == lastValue.end())
            {
                if (value != before[rows[e]])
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
