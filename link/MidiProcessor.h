#pragma once

#include "core/PluginProcessor.h"
#include "link/MidiPorts.h"

class MyPluginAudioProcessorEditor;

/** The hardware link: owns the ports to the synthesizer, sends every change of a linked parameter
    and applies what the synthesizer reports, without echoing it back.
*/
class TMidiProcessor final : public juce::AudioProcessorValueTreeState::Listener,
                             public juce::MidiInputCallback
{
public:
    explicit TMidiProcessor (MyPluginAudioProcessor* processorToUse);
    ~TMidiProcessor() override;

    //==============================================================================
    /** Called by the parameter store on the thread of the change, with the plain value. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** MIDI input thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    //==============================================================================
    /** Opens the output at this index of the current device list (message thread). */
    void openMidiOutput (int index);

    /** Opens and starts the input at this index of the current device list (message thread). */
    void openMidiInput (int index);

    /** Closes the output once no output device is left (message thread). */
    void resetMidiOutput();

    /** Stops and closes the input once no input device is left (message thread). */
    void resetMidiInput();

    /** Sends one protocol message at once if an output is open (any thread). */
    void sendParam (juce::uint8 section, juce::uint8 instance, juce::uint8 param, juce::uint16 value);

    /** Sends any MIDI message at once if an output is open (any thread). */
    void sendMidiMessage (const juce::MidiMessage& message);

    /** Registers the open editor, or withdraws it with nullptr (message thread). */
    void setEditor (MyPluginAudioProcessorEditor* newEditor);

    /** Renews the caption texts of a modulation slot from its three lists' current values and
        returns the slot's tab title (any thread).
    */
    juce::String renewModCaptions (int slot);

    /** The tab title of a modulation slot from its current caption texts (any thread). */
    juce::String modTabTitle (int slot) const;

    bool hasOutput() const;
    bool hasInput() const noexcept { return midiInput != nullptr; }

    //==============================================================================
    MyPluginAudioProcessorEditor* editor = nullptr;
    std::unique_ptr<MidiPorts::InputPort> midiInput;
    std::unique_ptr<MidiPorts::OutputPort> midiOutput;
    int numInputDevices = 0;
    int numOutputDevices = 0;
    MyPluginAudioProcessor* processor = nullptr;
    juce::CriticalSection outputLock;
    juce::CriticalSection editorLock;

private:
    /** MIDI input thread: applies one message that is not the link answer. */
    void setParam (juce::uint8 address, juce::uint8 param, juce::uint16 value);

    void writeReportProperty (const juce::Identifier& property, int value);

    /** Posts an update that runs on the message thread with the registered editor, under
        editorLock; it does nothing once the link or the editor is gone.
    */
    template <typename Update>
    void postToEditor (Update&& update);

    enum class Icon { send, receive };

    // These post with editorLock held by the caller.
    void postFlash (Icon icon);
    void postTabTitle (int slot, const juce::String& title);

    // Identifiers of the open devices: choosing the open device again keeps it rather than opening it twice.
    juce::String openInputIdentifier, openOutputIdentifier;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TMidiProcessor)

    // Made on the message thread in the constructor, so that other threads only ever copy it.
    juce::WeakReference<TMidiProcessor> selfReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TMidiProcessor)
};
