#pragma once

#include "link/MidiPorts.h"

#include <functional>
#include <memory>

/** A MIDI port layer of named virtual devices that tests add and remove while the system runs.

    The far end of an output device is a receiver, called on the thread that sends. The far end of an
    input device is sendToInput(): every open and started port of that device delivers the message to
    its juce::MidiInputCallback on a thread of its own, as a platform's MIDI input thread does, and
    stop() returns only once no callback of that port is running any more.

    A removed device is gone from the lists and its open ports fall silent; a device added again under
    the same identifier has to be opened again. Open ports stay valid after the layer is destroyed.
*/
class VirtualPorts final : public MidiPorts::Layer
{
public:
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    VirtualPorts();
    ~VirtualPorts() override;

    //==============================================================================
    /** Adds a device at the end of its list and returns its identifier (a new one when none is given).
        Two devices may share a name, never an identifier.
    */
    juce::String addInput (const juce::String& name, const juce::String& identifier = {});
    juce::String addOutput (const juce::String& name, const juce::String& identifier = {});

    void removeInput (const juce::String& identifier);
    void removeOutput (const juce::String& identifier);

    /** A device that refuses to open stays listed, but opening it gives nothing. */
    void setInputFailsToOpen (const juce::String& identifier, bool fails);
    void setOutputFailsToOpen (const juce::String& identifier, bool fails);

    /** Index of a device in the current list, or -1. */
    int indexOfInput (const juce::String& identifier) const;
    int indexOfOutput (const juce::String& identifier) const;

    //==============================================================================
    /** Puts a receiver at the far end of an output identifier; it stays there while the device comes and goes. */
    void connectOutput (const juce::String& identifier, Receiver receiver);

    /** Takes the receiver away; returns once no call into it is running. */
    void disconnectOutput (const juce::String& identifier);

    /** Queues a message for every started port of a listed input device; false when the device is not listed. */
    bool sendToInput (const juce::String& identifier, const juce::MidiMessage& message);

    /** Waits until every message queued on any input port has been delivered or dropped. */
    bool waitUntilDelivered (int timeoutMilliseconds = 10000) const;

    //==============================================================================
    /** How often a device has been opened successfully, and how many of its ports are open now. */
    int getNumInputOpens (const juce::String& identifier) const;
    int getNumOutputOpens (const juce::String& identifier) const;
    int getNumOpenInputPorts (const juce::String& identifier) const;
    int getNumOpenOutputPorts (const juce::String& identifier) const;

    /** How many ports of an input device are started now. */
    int getNumStartedInputPorts (const juce::String& identifier) const;

    //==============================================================================
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    std::unique_ptr<MidiPorts::InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiPorts::OutputPort> openOutput (const juce::String& identifier) override;

    struct Hub;

private:
    std::shared_ptr<Hub> hub;

    JUCE_DECLARE_NON_COPYABLE (VirtualPorts)
};

/** Installs a VirtualPorts layer for its lifetime and puts the previous layer back afterwards. */
class ScopedVirtualPorts final
{
public:
    ScopedVirtualPorts();
    ~ScopedVirtualPorts();

    VirtualPorts& get() noexcept            { return ports; }
    VirtualPorts* operator->() noexcept     { return &ports; }

private:
    VirtualPorts ports;
    MidiPorts::Layer* previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedVirtualPorts)
};
