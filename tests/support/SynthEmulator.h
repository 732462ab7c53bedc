#pragma once

#include "support/VirtualPorts.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

/** The ZORV synthesizer as the tests see it, at the far end of one virtual input and one virtual output.

    It records every message that reaches it, answers the link ping with the version word it is given,
    and sends parameter messages, reports and raw bytes to the system's input. Its address table is its
    own, written from the protocol's table, so that a fault in the system's encoder cannot hide itself.
*/
class SynthEmulator final
{
public:
    using Bytes = std::vector<juce::uint8>;

    /** Adds an output device (what the system sends to) and an input device (what it hears) of this name. */
    explicit SynthEmulator (VirtualPorts& ports, const juce::String& deviceName = "ZORV Synth");
    ~SynthEmulator();

    /** The devices as the system lists them: the output it opens to reach the emulator, the input it hears on. */
    const juce::String& getOutputIdentifier() const noexcept    { return outputIdentifier; }
    const juce::String& getInputIdentifier() const noexcept     { return inputIdentifier; }
    int getOutputIndex() const                                  { return ports.indexOfOutput (outputIdentifier); }
    int getInputIndex() const                                   { return ports.indexOfInput (inputIdentifier); }

    /** The synthesizer's cable is pulled, or put back with the same identifiers. */
    void unplug();
    void plugIn();

    //==============================================================================
    /** Every message received, in order of arrival (any thread may have sent it). */
    std::vector<Bytes> getReceived() const;
    int getNumReceived() const;
    Bytes getLastReceived() const;
    void clearReceived();

    /** Waits until at least this many messages have arrived. */
    bool waitForMessages (int count, int timeoutMilliseconds = 10000) const;

    /** Answers every link ping with this version word from now on; nullopt keeps silent (the default). */
    void answerPings (std::optional<juce::uint16> versionWord);
    int getNumPingsAnswered() const;

    //==============================================================================
    /** Sends what the synthesizer sends when one of its parameters changes; false for an ID it does not know. */
    bool sendParameter (const juce::String& paramId, int plainValue);
    void sendSlotReport (int param, int number);
    void sendParameterReport (int param, int number);
    void sendLinkAnswer (juce::uint16 versionWord);
    void sendBytes (const Bytes& bytes);
    void sendMessage (const juce::MidiMessage& message);

    /** Waits until everything sent so far has been delivered to the system (or dropped by a stopped port). */
    bool waitUntilDelivered (int timeoutMilliseconds = 10000) const;

    //==============================================================================
    /** How a list parameter's index travels. */
    enum class ListCode
    {
        none,
        source,
        destination
    };

    struct Address
    {
        juce::String paramId;
        juce::uint8 address, param;
        ListCode code;
    };

    /** The 93 linked parameters, in the order of the protocol's table. */
    static const std::vector<Address>& addressTable();
    static const Address* findAddress (const juce::String& paramId);

    /** The value on the wire for a plain value (the code of a modulation list entry). */
    static int wireValue (ListCode code, int plainValue);

    /** The eight bytes of one message, and those of a parameter at a plain value (empty for an unknown ID). */
    static Bytes message (juce::uint8 address, juce::uint8 param, juce::uint16 value);
    static Bytes messageFor (const juce::String& paramId, int plainValue);

    static Bytes bytesOf (const juce::MidiMessage& message);
    static std::string toHex (const Bytes& bytes);

private:
    void receive (const juce::MidiMessage& message);

    VirtualPorts& ports;
    const juce::String name;
    juce::String outputIdentifier, inputIdentifier;

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::vector<Bytes> received;
    std::optional<juce::uint16> pingAnswer;
    int pingsAnswered = 0;

    JUCE_DECLARE_NON_COPYABLE (SynthEmulator)
};
