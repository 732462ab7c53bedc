#pragma once

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "link/MidiProcessor.h"
#include "support/SynthEmulator.h"
#include "support/VirtualPorts.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace juce
{
    // Readable failure messages for JUCE's text types.
    inline void PrintTo (const String& text, std::ostream* os)
    {
        *os << '"' << text.toStdString() << '"';
    }

    inline void PrintTo (const StringArray& texts, std::ostream* os)
    {
        *os << '{' << texts.joinIntoString ("\", \"").quoted().toStdString() << '}';
    }
} // namespace juce

//==============================================================================
/** What a host hears of parameter changes: gesture begin, value, gesture end, in order, from any thread. */
class RecordingProcessorListener final : public juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    explicit RecordingProcessorListener (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~RecordingProcessorListener() override
    {
        processor.removeListener (this);
    }

    std::vector<Event> getEvents() const
    {
        const std::lock_guard<std::mutex> sl (lock);
        return events;
    }

    /** The events of one parameter as "begin", "value" and "end". */
    std::vector<std::string> sequenceFor (int index) const
    {
        std::vector<std::string> sequence;

        for (const auto& event : getEvents())
            if (event.index == index)
                sequence.push_back (event.kind == Kind::begin ? "begin" : event.kind == Kind::value ? "value" : "end");

        return sequence;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> sl (lock);
        events.clear();
    }

    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        add ({ Kind::value, index, newValue });
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        add ({ Kind::begin, index, 0.0f });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        add ({ Kind::end, index, 0.0f });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    void add (const Event& event)
    {
        const std::lock_guard<std::mutex> sl (lock);
        events.push_back (event);
    }

    juce::AudioProcessor& processor;
    mutable std::mutex lock;
    std::vector<Event> events;
};

//==============================================================================
/** Virtual ports installed with the synthesizer emulator at their far end, a place for a
    processor, and the ways a test reads and sets its parameters.
*/
class LinkedProcessorTest : public ::testing::Test
{
protected:
    /** The parameter of an ID; the test fails at once when there is none. */
    juce::RangedAudioParameter& parameter (const juce::String& paramId)
    {
        auto* found = processor->apvts.getParameter (paramId);

        if (found == nullptr)
            throw std::runtime_error ("no parameter " + paramId.toStdString());

        return *found;
    }

    float plainValue (const juce::String& paramId)
    {
        auto& p = parameter (paramId);
        return p.convertFrom0to1 (p.getValue());
    }

    /** Changes a parameter the way host automation does. */
    void setPlainAsHost (const juce::String& paramId, float plain)
    {
        auto& p = parameter (paramId);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    ScopedVirtualPorts ports;
    SynthEmulator synth { ports.get() };
    std::unique_ptr<MyPluginAudioProcessor> processor;
};

/** A processor as the plug-in runs it, with the emulator on the virtual ports. No port is open
    until a test opens one.
*/
class ProcessorFixture : public LinkedProcessorTest
{
protected:
    void SetUp() override
    {
        MyPluginAudioProcessor::overrideStandaloneTest (false);
        processor = std::make_unique<MyPluginAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
    }

    TMidiProcessor& link()      { return *processor->midiProcessor; }
    void openOutput()           { link().openMidiOutput (synth.getOutputIndex()); }
    void openInput()            { link().openMidiInput (synth.getInputIndex()); }
};
