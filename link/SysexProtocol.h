#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The synthesizer's eight-byte System Exclusive messages:
    F0 7D 00, address (section | instance), param, value bits 7..13, value bits 0..6, F7.
*/
namespace Sysex
{
    constexpr int messageSize = 8;

    /** Byte 1 of every message of the protocol, the identifier reserved for non-commercial use: a
        System Exclusive message with any other is another device's and is not the synthesizer's.
    */
    constexpr juce::uint8 manufacturerId = 0x7D;

    constexpr juce::uint8 systemSection = 0x00;
    constexpr juce::uint8 modulationSection = 0x40;
    constexpr juce::uint8 slotReportAddress = 0x01;
    constexpr juce::uint8 parameterReportAddress = 0x02;
    constexpr juce::uint8 receiveRequestAddress = 0x0D;
    constexpr juce::uint8 linkAnswerAddress = 0x0F;
    constexpr juce::uint8 firstUnusedAddress = 0x70;

    /** How a parameter's plain value travels: as it is, or as a modulation-list code. */
    enum class Coding
    {
        plain,
        sourceList,      // index 0 travels as 12, index i as i - 1
        destinationList  // index 0 travels as 7, index i as i - 1
    };

    /** Where one of the 93 linked parameters lives on the wire. */
    struct ParameterAddress
    {
        juce::String paramId;
        juce::uint8 section;
        juce::uint8 instance;   // the instance sent
        juce::uint8 param;
        juce::uint8 firstAcceptedInstance, lastAcceptedInstance;  // instances that address it on receipt
        Coding coding;
    };

    /** All linked parameters, one entry each. */
    const std::vector<ParameterAddress>& addressTable();

    /** The address of a parameter ID; nullptr for the local parameters (AMP_VOLUME, VIBR_RATE). */
    const ParameterAddress* findByParameterId (const juce::String& paramId) noexcept;

    /** The parameter that an incoming address and param name; nullptr when none. */
    const ParameterAddress* findByAddress (juce::uint8 address, juce::uint8 param) noexcept;

    /** List index to the value on the wire, and back. */
    int toWire (Coding coding, int value) noexcept;
    int fromWire (Coding coding, int value) noexcept;

    /** Builds one message; values above 14 bits lose their high bits. */
    juce::MidiMessage makeMessage (juce::uint8 address, juce::uint8 param, juce::uint16 value);

    /** The fields of an incoming message. */
    struct Fields
    {
        juce::uint8 address, param;
        juce::uint16 value;
    };

    /** Reads a message of the synthesizer: false for anything that is not System Exclusive of at least
        8 bytes with the protocol's manufacturer byte. The device byte and the bytes after byte 7 are
        not examined.
    */
    bool decode (const juce::MidiMessage& message, Fields& fields) noexcept;

    juce::MidiMessage linkPing();
    juce::MidiMessage receiveRequest();
} // namespace Sysex
