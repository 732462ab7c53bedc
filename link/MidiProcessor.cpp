#include "link/MidiProcessor.h"

#include "link/SysexProtocol.h"

namespace
{
    // State properties that receive the synthesizer's slot and parameter reports, by param number.
    const juce::Identifier slotReportProperties[] = { "MOD_SLOT", "OSC_SLOT", "EG_SLOT", "LFO_SLOT" };
    const juce::Identifier parameterReportProperties[] = { "MOD_PARAM", "OSC_PARAM", "EG_PARAM", "LFO_PARAM", "FLT_PARAM" };

    juce::String identifierAt (const juce::Array<juce::MidiDeviceInfo>& devices, int index)
    {
        // An index outside the list stands for a device with an empty identifier, which never opens.
        return juce::isPositiveAndBelow (index, devices.size()) ? devices.getReference (index).identifier : juce::String();
    }
} // namespace

TMidiProcessor::TMidiProcessor (MyPluginAudioProcessor* processorToUse)
    : processor (processorToUse)
    , selfReference (this)
{
    for (const auto& row : Controllers)
        if (processor->apvts.getParameter (row.paramId) != nullptr)
            processor->apvts.addParameterListener (row.paramId, this);
}

TMidiProcessor::~TMidiProcessor()
{
    masterReference.clear();

    for (const auto& row : Controllers)
        processor->apvts.removeParameterListener (row.paramId, this);

    // Stopped before it is released, so that no callback runs into a half-destroyed object.
    if (midiInput != nullptr)
    {
        midiInput->stop();
        midiInput.reset();
    }

    std::unique_ptr<MidiPorts::OutputPort> released;
    {
        const juce::ScopedLock sl (outputLock);
        released = std::move (midiOutput);
    }
}

//==============================================================================
void TMidiProcessor::openMidiOutput (int index)
{
    const auto devices = MidiPorts::getLayer().getAvailableOutputs();

    if (devices.isEmpty())
        return;

    const auto identifier = identifierAt (devices, index);

    if (identifier.isNotEmpty() && identifier == openOutputIdentifier && hasOutput())
        return;

    auto opened = MidiPorts::getLayer().openOutput (identifier);
    openOutputIdentifier = opened != nullptr ? identifier : juce::String();

    {
        const juce::ScopedLock sl (outputLock);
        std::swap (opened, midiOutput);
    }

    // The previous output is released here, outside the lock; no send can still be using it.
}

void TMidiProcessor::openMidiInput (int index)
{
    const auto devices = MidiPorts::getLayer().getAvailableInputs();

    if (devices.isEmpty())
        return;

    const auto identifier = identifierAt (devices, index);

    if (identifier.isNotEmpty() && identifier == openInputIdentifier && midiInput != nullptr)
        return;

    auto opened = MidiPorts::getLayer().openInput (identifier, *this);
    openInputIdentifier = opened != nullptr ? identifier : juce::String();

    if (midiInput != nullptr)
        midiInput->stop();

    midiInput = std::move (opened);

    if (midiInput != nullptr)
        midiInput->start();
}

void TMidiProcessor::resetMidiOutput()
{
    std::unique_ptr<MidiPorts::OutputPort> released;
    {
        const juce::ScopedLock sl (outputLock);
        released = std::move (midiOutput);
    }

    openOutputIdentifier = {};
}

void TMidiProcessor::resetMidiInput()
{
    if (midiInput != nullptr)
    {
        midiInput->stop();
        midiInput.reset();
    }

    openInputIdentifier = {};
}

bool TMidiProcessor::hasOutput() const
{
    const juce::ScopedLock sl (outputLock);
    return midiOutput != nullptr;
}

void TMidiProcessor::sendParam (juce::uint8 section, juce::uint8 instance, juce::uint8 param, juce::uint16 value)
{
    sendMidiMessage (Sysex::makeMessage ((juce::uint8) (section | instance), param, value));
}

void TMidiProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (outputLock);

    if (midiOutput != nullptr)
        midiOutput->sendMessageNow (message);
}

void TMidiProcessor::setEditor (MyPluginAudioProcessorEditor* newEditor)
{
    const juce::ScopedLock sl (editorLock);
    editor = newEditor;
}

//==============================================================================
void TMidiProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that the synthesizer itself reported is not sent back to it.
    if (processor->isWritingWithoutEcho() || ! hasOutput())
        return;

    if (const auto* address = Sysex::findByParameterId (parameterID))
    {
        const auto wireValue = Sysex::toWire (address->coding, (int) newValue);
        sendParam (address->section, address->instance, address->param, (juce::uint16) wireValue);
    }
}

//==============================================================================
void TMidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    Sysex::Fields fields;

    if (! Sysex::decode (message, fields))
        return;

    if (fields.address == Sysex::linkAnswerAddress)
    {
        // The control panel reads the flag first, so the version word must be in place before it.
        processor->hardwareVersion = fields.value;
        processor->linkReplyReceived = true;
        return;
    }

    setParam (fields.address, fields.param, fields.value);
}

void TMidiProcessor::setParam (juce::uint8 address, juce::uint8 param, juce::uint16 value)
{
    if (address >= Sysex::firstUnusedAddress)
        return;

    if ((address & 0xF0) == Sysex::systemSection)
    {
        if (address == Sysex::slotReportAddress && param < (juce::uint8) std::size (slotReportProperties))
            writeReportProperty (slotReportProperties[param], value);
        else if (address == Sysex::parameterReportAddress && param < (juce::uint8) std::size (parameterReportProperties))
            writeReportProperty (parameterReportProperties[param], value);

        return;
    }

    if (const auto* entry = Sysex::findByAddress (address, param))
    {
        if (const auto* row = Controllers.find (entry->paramId))
        {
            const auto plainValue = Sysex::fromWire (entry->coding, value);
            processor->setParameterValue (row->paramId, normalisedFromPlain (*row, (float) plainValue));
        }
    }
}

void TMidiProcessor::writeReportProperty (const juce::Identifier& property, int value)
{
    juce::MessageManager::callAsync ([weak = selfReference, property, value]
    {
        if (auto* self = weak.get())
        {
            const juce::ScopedLock sl (self->processor->stateLock);
            self->processor->apvts.state.setProperty (property, value, nullptr);
        }
    });
}
