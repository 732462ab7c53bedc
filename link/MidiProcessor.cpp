/*
 * Links the plugin's parameter store to the synthesizer over MIDI. A change to a listened
 * parameter is sent as a protocol message through the open output, unless the processor is writing
 * without echo. The change also marks the preset edited and posts editor updates. Each incoming
 * message is decoded on the MIDI thread and written back into the parameters or into the state's
 * report properties. Editor and state updates go through callAsync with a weak reference, so an
 * update that runs after the link is destroyed does nothing. outputLock guards midiOutput against
 * sends from any thread, and editorLock guards the editor pointer between setEditor and the posted
 * updates.
 */
#include "link/MidiProcessor.h"

#include "core/PresetManager.h"
#include "editor/PluginEditor.h"
#include "link/SysexProtocol.h"

namespace
{
    // State properties that receive the synthesizer's slot and parameter reports, by param number.
    const juce::Identifier slotReportProperties[] = { "MOD_SLOT", "OSC_SLOT", "EG_SLOT", "LFO_SLOT" };
    // Indexed by the report message's param; setParam ignores a param past the end of either
    // array.
    const juce::Identifier parameterReportProperties[] = { "MOD_PARAM", "OSC_PARAM", "EG_PARAM", "LFO_PARAM", "FLT_PARAM" };

    juce::String identifierAt (const juce::Array<juce::MidiDeviceInfo>& devices, int index)
    {
        // An index outside the list stands for a device with an empty identifier, which never opens.
        return juce::isPositiveAndBelow (index, devices.size()) ? devices.getReference (index).identifier : juce::String();
    }

    // Controllers rows 12..23 hold three blocks of four per slot: sources at 12..15, modulators at
    // 16..19 and destinations at 20..23, as renewModCaptions reads them.
    constexpr int firstModSourceRow = 12;
    constexpr int lastModDestinationRow = 23;
    constexpr int numModSlots = 4;

    /** The slot of a modulation source, modulator or destination parameter, or -1. */
    int modListSlot (const juce::String& paramId)
    {
        // The prefix test keeps non-modulation IDs from ever reaching the Controllers search.
        if (! paramId.startsWith ("MOD"))
            return -1;

        const auto row = Controllers.indexOf (paramId);
        // Row 17 gives (17 - 12) % 4 = 1, the second slot, as do rows 13 and 21; any row outside
        // 12..23 gives -1.
        return row >= firstModSourceRow && row <= lastModDestinationRow ? (row - firstModSourceRow) % numModSlots : -1;
    }

    /** The choice text at a parameter's current index; empty when the index is off the list. */
    juce::String currentChoice (juce::AudioProcessorValueTreeState& state, const TController& row)
    {
        const auto* parameter = state.getParameter (row.paramId);

        if (parameter == nullptr)
            return {};

        // The normalised value is spread over the choices and truncated: with five choices, 0.5
        // gives 2 and 0.74 gives (int) 2.96 = 2. An empty choice list gives index 0, which the
        // range check then rejects.
        const auto index = (int) (parameter->getValue() * (float) (row.choices.size() - 1));
        return juce::isPositiveAndBelow (index, row.choices.size()) ? row.choices[index] : juce::String();
    }
} // namespace

TMidiProcessor::TMidiProcessor (MyPluginAudioProcessor* processorToUse)
    : processor (processorToUse)
    , selfReference (this)
{
    // Only IDs that exist in the store are listened to, so a Controllers row without a parameter
    // is skipped.
    for (const auto& row : Controllers)
        if (processor->apvts.getParameter (row.paramId) != nullptr)
            processor->apvts.addParameterListener (row.paramId, this);
}

TMidiProcessor::~TMidiProcessor()
{
    // Clearing the master reference first makes every weak copy held by a pending callAsync lambda
    // yield null, so updates posted earlier do nothing when they run.
    masterReference.clear();

    for (const auto& row : Controllers)
        processor->apvts.removeParameterListener (row.paramId, this);

    // Stopped before it is released, so that no callback runs into a half-destroyed object.
    if (midiInput != nullptr)
    {
        midiInput->stop();
        midiInput.reset();
    }

    // The output is moved out under the lock so that no concurrent send can reach it, and it is
    // destroyed when the destructor ends, after the lock is released.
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

    // With no devices listed, the current output is left as it is; resetMidiOutput is the call
    // that closes it.
    if (devices.isEmpty())
        return;

    const auto identifier = identifierAt (devices, index);

    // Choosing the open device again keeps its port; an empty identifier never matches, so an
    // index off the list always goes on to close the output.
    if (identifier.isNotEmpty() && identifier == openOutputIdentifier && hasOutput())
        return;

    // An empty identifier or a failed open yields nullptr, which is still swapped in, closing the
    // previous output and clearing the remembered identifier.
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

    // Same keep-the-open-port test as for the output; an index off the list goes on to close the
    // input.
    if (identifier.isNotEmpty() && identifier == openInputIdentifier && midiInput != nullptr)
        return;

    // *this is the callback the new port delivers to, through handleIncomingMidiMessage.
    auto opened = MidiPorts::getLayer().openInput (identifier, *this);
    openInputIdentifier = opened != nullptr ? identifier : juce::String();

    // The old input is stopped before the move assignment destroys it, so it delivers nothing
    // while it goes away; the new port starts only once it has taken its place.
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
    // The section's high nibble and the instance's low nibble form the address byte: section 0x40
    // with instance 2 gives 0x42.
    sendMidiMessage (Sysex::makeMessage ((juce::uint8) (section | instance), param, value));
}

void TMidiProcessor::sendMidiMessage (const juce::MidiMessage& message)
{
    // Holding outputLock across the send stops open and reset calls on the message thread from
    // destroying the port mid-send.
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
    if (! processor->isWritingWithoutEcho() && hasOutput())
    {
        {
            const juce::ScopedLock sl (editorLock);

            if (editor != nullptr && editor->controlPanel.showingState.isShowing())
                postFlash (Icon::send);
        }

        if (const auto* address = Sysex::findByParameterId (parameterID))
        {
            // The plain value is truncated to int and then list-coded where needed: a modulation
            // source at index 0 goes out as 12.
            const auto wireValue = Sysex::toWire (address->coding, (int) newValue);
            sendParam (address->section, address->instance, address->param, (juce::uint16) wireValue);
        }
    }

    // Every change but those of a load or a restore is an edit of the preset, editor or not.
    if (processor->presetManager != nullptr)
        processor->presetManager->markEdited();

    const juce::ScopedLock sl (editorLock);

    if (editor == nullptr)
        return;

    const auto presetBarShowing = editor->presetPanel.showingState.isShowing();

    // This test only decides whether to post; the posted update looks the panel up again on the
    // message thread, because the editor's panels may have changed by the time it runs.
    if (presetBarShowing && editor->panelShowing (parameterID) != nullptr)
    {
        postToEditor ([parameterID, newValue] (MyPluginAudioProcessorEditor& openEditor)
        {
            if (auto* panel = openEditor.panelShowing (parameterID))
                panel->followParameter (parameterID, newValue);
        });
    }

    // A change to any of a slot's source, modulator or destination lists renews that slot's
    // captions and posts the new tab title.
    if (const auto slot = modListSlot (parameterID); slot >= 0)
        postTabTitle (slot, renewModCaptions (slot));
}

juce::String TMidiProcessor::renewModCaptions (int slot)
{
    // For slot 1 these are rows 13, 17 and 21.
    const auto& source = Controllers[firstModSourceRow + slot];
    const auto& modulator = Controllers[firstModSourceRow + numModSlots + slot];
    const auto& destination = Controllers[firstModSourceRow + 2 * numModSlots + slot];

    {
        const juce::ScopedLock sl (processor->captionLock);
        // The captions are written under captionLock, so modTabTitle, which reads them from any
        // thread, never sees a slot half updated.
        processor->modSource[(size_t) slot] = currentChoice (processor->apvts, source);
        processor->modModulator[(size_t) slot] = currentChoice (processor->apvts, modulator);
        processor->modDest[(size_t) slot] = currentChoice (processor->apvts, destination);
    }

    return modTabTitle (slot);
}

juce::String TMidiProcessor::modTabTitle (int slot) const
{
    const juce::ScopedLock sl (processor->captionLock);
    const auto i = (size_t) slot;
    // Gives "source & modulator \n destination" for the slot's tab.
    return processor->modSource[i] + " & " + processor->modModulator[i] + " \n " + processor->modDest[i];
}

//==============================================================================
template <typename Update>
void TMidiProcessor::postToEditor (Update&& update)
{
    // The lambda copies the weak reference and owns the update. On the message thread it runs only
    // while the link exists and an editor is registered, and it holds editorLock so that setEditor
    // cannot withdraw the editor mid-update.
    juce::MessageManager::callAsync ([weak = selfReference, update = std::forward<Update> (update)]
    {
        if (auto* self = weak.get())
        {
            const juce::ScopedLock sl (self->editorLock);

            if (self->editor != nullptr)
                update (*self->editor);
        }
    });
}

void TMidiProcessor::postFlash (Icon icon)
{
    postToEditor ([icon] (MyPluginAudioProcessorEditor& openEditor)
    {
        auto& panel = openEditor.controlPanel;

        if (icon == Icon::send)
            panel.sendButtonStyle.flash (panel.sendButton, openEditor.lnf.accentColour);
        else
            panel.receiveButtonStyle.flash (panel.receiveButton, openEditor.lnf.accentColour);
    });
}

void TMidiProcessor::postTabTitle (int slot, const juce::String& title)
{
    postToEditor ([slot, title] (MyPluginAudioProcessorEditor& openEditor)
    {
        openEditor.updateTabName (slot, title);
    });
}

//==============================================================================
void TMidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    Sysex::Fields fields;

    // Anything that is not this protocol's System Exclusive is dropped before it touches the
    // processor.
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
    {
        // Every message that gets here flashes the receive icon, even one that changes nothing.
        const juce::ScopedLock sl (editorLock);

        if (editor != nullptr && editor->controlPanel.showingState.isShowing())
            postFlash (Icon::receive);
    }

    // Addresses from 0x70 up belong to no section the protocol uses; they still flash, but change
    // nothing.
    if (address >= Sysex::firstUnusedAddress)
        return;

    // System-section messages never reach the parameter table: the two report kinds go to state
    // properties and every other system address is ignored.
    if ((address & 0xF0) == Sysex::systemSection)
    {
        if (address == Sysex::slotReportAddress && param < (juce::uint8) std::size (slotReportProperties))
            writeReportProperty (slotReportProperties[param], value);
        else if (address == Sysex::parameterReportAddress && param < (juce::uint8) std::size (parameterReportProperties))
            writeReportProperty (parameterReportProperties[param], value);

        return;
    }

    // An address and param that the table does not name, such as param 14 at oscillator instance
    // 1, change no parameter.
    if (const auto* entry = Sysex::findByAddress (address, param))
    {
        if (const auto* row = Controllers.find (entry->paramId))
        {
            const auto plainValue = Sysex::fromWire (entry->coding, value);
            // fromWire undoes the list coding before the plain value is normalised for the store.
            processor->setParameterValue (row->paramId, normalisedFromPlain (*row, (float) plainValue));
        }
    }

    // A modulation slot's title is renewed for every message to it, even one that names no parameter.
    if (const auto instance = address & 0x0F; (address & 0xF0) == Sysex::modulationSection && instance < numModSlots)
    {
        const juce::ScopedLock sl (editorLock);

        if (editor != nullptr)
            postTabTitle (instance, modTabTitle (instance));
    }
}

void TMidiProcessor::writeReportProperty (const juce::Identifier& property, int value)
{
    // The state tree is written on the message thread under stateLock, never from the MIDI thread;
    // a report that arrives after the link is destroyed is dropped.
    juce::MessageManager::callAsync ([weak = selfReference, property, value]
    {
        if (auto* self = weak.get())
        {
            const juce::ScopedLock sl (self->processor->stateLock);
            self->processor->apvts.state.setProperty (property, value, nullptr);
        }
    });
}
