/*
 * Plays the synthesizer's side of a pair of virtual MIDI devices. The constructor adds an output
 * and an input to the given VirtualPorts and connects receive to that output. Every message the
 * system sends is then recorded under the mutex, on the sending thread, and the link ping is
 * answered when an answer is set. Outgoing traffic is built by message into eight SysEx bytes and
 * injected into the input with sendToInput. Tests read the record through the locked getters and
 * wait on the condition variable, which receive notifies after each arrival; the address table is
 * expanded once from protocolTable and shared by every instance.
 */
#include "support/SynthEmulator.h"

namespace
{
    using ListCode = SynthEmulator::ListCode;

    /*  The protocol's parameter table, row by row as the protocol gives it. In an ID with a lower-case n,
        n is the instance number 1..instances and the address is the first address + n - 1.
    */
    struct Row
    {
        const char* paramId;
        int instances;
        juce::uint8 firstAddress, param;
        ListCode code;
    };

    constexpr auto none = ListCode::none;

    // Each row with more than one instance expands into that many entries at consecutive
    // addresses. The two FMDEPTH rows share param 14 but sit at separate addresses, 0x10 and 0x12.
    const Row protocolTable[] =
    {
        { "KBD_MODE",          1, 0x10,  0, none },
        { "OSCS_PORTATIME",    1, 0x10,  1, none },
        { "OSCS_LEGATOEN",     1, 0x10,  2, none },
        { "OSCS_PBRANGE",      1, 0x10,  3, none },
        { "OSCS_ENVA",         1, 0x10,  4, none },
        { "OSCS_ENVD",         1, 0x10,  5, none },
        { "OSCS_ENVSUSEN",     1, 0x10,  6, none },
        { "OSCS_ENVRETRIG",    1, 0x10,  7, none },
        { "OSCn_SEMITONES",    4, 0x10,  8, none },
        { "OSCn_DETUNE",       4, 0x10,  9, none },
        { "OSCn_WAVEMODE",     4, 0x10, 10, none },
        { "OSCn_WAVESHAPE",    4, 0x10, 11, none },
        { "OSCn_PHASE",        4, 0x10, 12, none },
        { "OSCn_RETRIG",       4, 0x10, 13, none },
        { "OSC1_FMDEPTH",      1, 0x10, 14, none },
        { "OSC3_FMDEPTH",      1, 0x12, 14, none },
        { "OSCn_MODULATION",   4, 0x10, 15, none },
        { "MIX_LEVELn",        4, 0x10, 16, none },
        { "FLT_CUTOFF",        1, 0x20,  0, none },
        { "FLT_RESONANCE",     1, 0x20,  1, none },
        { "FLT_EGSOURCE",      1, 0x20,  2, none },
        { "FLT_AMOUNT",        1, 0x20,  3, none },
        { "AMP_EGSOURCE",      1, 0x20,  5, none },
        { "AMP_AMOUNT",        1, 0x20,  6, none },
        { "AMP_DRIVE",         1, 0x20,  7, none },
        { "MODn_COARSE",       4, 0x40,  0, none },
        { "MODn_FINE",         4, 0x40,  1, none },
        { "MODn_BIPOLAR",      4, 0x40,  3, none },
        { "MODn_SRC",          4, 0x40,  4, ListCode::source },
        { "MODn_CTRL",         4, 0x40,  5, ListCode::source },
        { "MODn_DEST",         4, 0x40,  6, ListCode::destination },
        { "EGn_HOLD",          2, 0x50,  0, none },
        { "EGn_ATTACK",        2, 0x50,  1, none },
        { "EGn_DECAY",         2, 0x50,  2, none },
        { "EGn_SUSTAIN",       2, 0x50,  3, none },
        { "EGn_RELEASE",       2, 0x50,  4, none },
        { "EGn_RETRIG",        2, 0x50,  5, none },
        { "EGn_CYCLE",         2, 0x50,  6, none },
        { "LFO_RATE",          1, 0x60,  0, none },
        { "LFO_FORM",          1, 0x60,  1, none },
        { "LFO_SLOPE",         1, 0x60,  2, none },
        { "LFO_PHASE",         1, 0x60,  3, none },
        { "LFO_RETRIG",        1, 0x60,  4, none },
        { "LFO_SYNC",          1, 0x60,  5, none },
    };

    // Wire codes of the modulation lists, by list index.
    const int sourceCodes[]      = { 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    // Both lists are indexed by plain value. Source index 0 goes out as 12 and index 1 as 0;
    // destination index 0 goes out as 7 and index 1 as 0.
    const int destinationCodes[] = { 7, 0, 1, 2, 3, 4, 5, 6 };

    // These are exactly the bytes message (0x0F, 0, 0) builds. receive compares whole messages
    // with them, so a message that differs in any byte is recorded but not answered.
    const SynthEmulator::Bytes linkPing { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xF7 };

    std::vector<SynthEmulator::Address> expand()
    {
        std::vector<SynthEmulator::Address> table;

        for (const auto& row : protocolTable)
        {
            for (int n = 1; n <= row.instances; ++n)
            {
                // Every lower-case n is replaced, and only the instance placeholder is lower case.
                // OSCn_SEMITONES at n = 2 gives OSC2_SEMITONES at address 0x10 + 2 - 1 = 0x11.
                const auto paramId = juce::String (row.paramId).replace ("n", juce::String (n));
                table.push_back ({ paramId, (juce::uint8) (row.firstAddress + n - 1), row.param, row.code });
            }
        }

        return table;
    }
} // namespace

//==============================================================================
SynthEmulator::SynthEmulator (VirtualPorts& portsToUse, const juce::String& deviceName)
    : ports (portsToUse), name (deviceName)
{
    // The identifier the hub returns is kept so that plugIn can add the device again under the
    // same identifier.
    outputIdentifier = ports.addOutput (name);
    inputIdentifier = ports.addInput (name);
    // receive then runs on whichever thread calls sendMessageNow on a port opened to this output.
    ports.connectOutput (outputIdentifier, [this] (const juce::MidiMessage& m) { receive (m); });
}

SynthEmulator::~SynthEmulator()
{
    // Disconnecting first waits for a receive in progress and stops later ones, so none runs on a
    // destroyed emulator.
    ports.disconnectOutput (outputIdentifier);
    ports.removeOutput (outputIdentifier);
    ports.removeInput (inputIdentifier);
}

void SynthEmulator::unplug()
{
    // The connection to receive is kept and only the devices vanish. Ports the system opened
    // earlier stop passing messages because their device generation is no longer listed.
    ports.removeOutput (outputIdentifier);
    ports.removeInput (inputIdentifier);
}

void SynthEmulator::plugIn()
{
    // The identifiers are the same, but the hub gives each re-added device a new generation. The
    // system has to open its ports again to reach the emulator.
    ports.addOutput (name, outputIdentifier);
    ports.addInput (name, inputIdentifier);
}

//==============================================================================
// Runs on the thread that sends to the emulator's output device.
void SynthEmulator::receive (const juce::MidiMessage& message)
{
    auto bytes = bytesOf (message);
    std::optional<juce::uint16> answer;

    {
        const std::lock_guard<std::mutex> sl (lock);

        if (bytes == linkPing && pingAnswer.has_value())
        {
            answer = pingAnswer;
            ++pingsAnswered;
        }

        // Pings are recorded like any other message, and before the answer goes out, so a test
        // waiting for a count sees the ping itself.
        received.push_back (std::move (bytes));
        arrived.notify_all();
    }

    // This is sent after the lock is released. sendLinkAnswer goes through sendToInput, which
    // takes the hub's lock, so the emulator's mutex is never held across the hub's.
    if (answer.has_value())
        sendLinkAnswer (*answer);
}

std::vector<SynthEmulator::Bytes> SynthEmulator::getReceived() const
{
    const std::lock_guard<std::mutex> sl (lock);
    // Returns a copy, which the caller can read while messages keep arriving.
    return received;
}

int SynthEmulator::getNumReceived() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return (int) received.size();
}

SynthEmulator::Bytes SynthEmulator::getLastReceived() const
{
    const std::lock_guard<std::mutex> sl (lock);
    // An empty vector means nothing has arrived since construction or the last clearReceived.
    return received.empty() ? Bytes() : received.back();
}

void SynthEmulator::clearReceived()
{
    const std::lock_guard<std::mutex> sl (lock);
    // After this, the counts in waitForMessages start again from zero.
    received.clear();
}

bool SynthEmulator::waitForMessages (int count, int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> sl (lock);
    // The predicate is checked first, so a count already reached returns true at once. False means
    // the timeout ran out with fewer messages.
    return arrived.wait_for (sl, std::chrono::milliseconds (timeoutMilliseconds),
                             [this, count] { return (int) received.size() >= count; });
}

void SynthEmulator::answerPings (std::optional<juce::uint16> versionWord)
{
    const std::lock_guard<std::mutex> sl (lock);
    pingAnswer = versionWord;
}

int SynthEmulator::getNumPingsAnswered() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return pingsAnswered;
}

//==============================================================================
bool SynthEmulator::sendParameter (const juce::String& paramId, int plainValue)
{
    // The result is empty only for an unknown ID; an out-of-range list index still produces a
    // message.
    const auto bytes = messageFor (paramId, plainValue);

    if (bytes.empty())
        return false;

    sendBytes (bytes);
    return true;
}

void SynthEmulator::sendSlotReport (int param, int number)
{
    // The report kind is the address byte: 0x01 here and 0x02 for parameter reports, with the
    // number in the 14-bit value.
    sendBytes (message (0x01, (juce::uint8) param, (juce::uint16) number));
}

void SynthEmulator::sendParameterReport (int param, int number)
{
    sendBytes (message (0x02, (juce::uint8) param, (juce::uint16) number));
}

void SynthEmulator::sendLinkAnswer (juce::uint16 versionWord)
{
    sendBytes (message (0x0F, 0, versionWord));
}

void SynthEmulator::sendBytes (const Bytes& bytes)
{
    sendMessage (juce::MidiMessage (bytes.data(), (int) bytes.size()));
}

void SynthEmulator::sendMessage (const juce::MidiMessage& message)
{
    // The return value is ignored: an unplugged input just loses the message. Delivery happens
    // later, on each started port's own thread.
    ports.sendToInput (inputIdentifier, message);
}

bool SynthEmulator::waitUntilDelivered (int timeoutMilliseconds) const
{
    // This waits on everything pending in the hub, not only this emulator's messages.
    return ports.waitUntilDelivered (timeoutMilliseconds);
}

//==============================================================================
const std::vector<SynthEmulator::Address>& SynthEmulator::addressTable()
{
    // The table is built on first use under the language's guarded static initialization. Pointers
    // from findAddress stay valid because the vector never changes afterwards.
    static const auto table = expand();
    return table;
}

const SynthEmulator::Address* SynthEmulator::findAddress (const juce::String& paramId)
{
    // Linear search by exact, case-sensitive ID.
    for (const auto& entry : addressTable())
        if (entry.paramId == paramId)
            return &entry;

    return nullptr;
}

int SynthEmulator::wireValue (ListCode code, int plainValue)
{
    switch (code)
    {
        case ListCode::source:
            // Plain 0 gives 12 and plain 12 gives 11; an index outside 0..12 gives -1.
            return juce::isPositiveAndBelow (plainValue, (int) std::size (sourceCodes)) ? sourceCodes[plainValue] : -1;

        case ListCode::destination:
            // Plain 0 gives 7; an index outside 0..7 gives -1.
            return juce::isPositiveAndBelow (plainValue, (int) std::size (destinationCodes)) ? destinationCodes[plainValue] : -1;

        case ListCode::none:
            break;
    }

    // Ordinary parameters travel with their plain value unchanged.
    return plainValue;
}

SynthEmulator::Bytes SynthEmulator::message (juce::uint8 address, juce::uint8 param, juce::uint16 value)
{
    // The value is split into two 7-bit bytes, high first. 300 gives 2 and 44, since 2 * 128 + 44
    // = 300; bits above the fourteenth are dropped.
    return { 0xF0, 0x7D, 0x00, address, param, (juce::uint8) ((value >> 7) & 0x7F), (juce::uint8) (value & 0x7F), 0xF7 };
}

SynthEmulator::Bytes SynthEmulator::messageFor (const juce::String& paramId, int plainValue)
{
    const auto* entry = findAddress (paramId);

    if (entry == nullptr)
        return {};

    // A -1 from wireValue becomes 65535 in this cast and goes out as 0x7F 0x7F.
    return message (entry->address, entry->param, (juce::uint16) wireValue (entry->code, plainValue));
}

SynthEmulator::Bytes SynthEmulator::bytesOf (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    // Copies the raw bytes as the MidiMessage holds them, so a message built from message() comes
    // back as the same eight bytes.
    return Bytes (data, data + message.getRawDataSize());
}

std::string SynthEmulator::toHex (const Bytes& bytes)
{
    // Bytes come out as upper-case, space-separated pairs, such as F0 7D 00.
    return juce::String::toHexString (bytes.data(), (int) bytes.size()).toUpperCase().toStdString();
}
