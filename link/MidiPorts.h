#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace MidiPorts
{
    /** An open MIDI input; it delivers to the callback it was opened with between start() and stop(). */
    class InputPort
    {
    public:
        virtual ~InputPort() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    /** An open MIDI output. */
    class OutputPort
    {
    public:
        virtual ~OutputPort() = default;
        virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    };

    /** Lists and opens MIDI devices. Every device access of the system goes through one of these,
        so that tests can put virtual ports where the platform's devices would be.
        Used on the message thread only.
    */
    class Layer
    {
    public:
        virtual ~Layer() = default;

        virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;
        virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;

        /** Returns nullptr when the device cannot be opened (an empty identifier never opens). */
        virtual std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;
        virtual std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) = 0;
    };

    /** The layer in use: the platform's devices through juce::MidiInput and juce::MidiOutput,
        unless another one has been installed.
    */
    Layer& getLayer();

    /** Installs a layer in place of the platform's; nullptr goes back to the platform's.
        The caller keeps ownership and must keep it alive while it is installed.
    */
    void installLayer (Layer* layer);
} // namespace MidiPorts
