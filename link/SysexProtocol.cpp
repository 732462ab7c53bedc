/*
 * Holds the synthesizer's address map and the encoders and decoders for its eight-byte messages. A
 * compact rule list is expanded once into addressTable, one ParameterAddress per linked parameter.
 * Both lookups scan that table: findByParameterId when sending and findByAddress on receipt.
 * toWire and fromWire convert modulation-list indices to and from the synthesizer's codes, while
 * makeMessage and decode pack and unpack the address, the param and the 14-bit value.
 */
#include "link/SysexProtocol.h"

namespace Sysex
{
    namespace
    {
        /*  The address map of the protocol, read in both directions. A row with a count puts the 1-based
            instance number into the ID (prefix, n, suffix) and sends instance n - 1; a single parameter sends
            `instance` and is addressed on receipt by any instance from `instance` to `lastAccepted`.
        */
        struct Rule
        {
            const char* idPrefix;
            const char* idSuffix;
            // Zero for a single parameter named by idPrefix alone; otherwise the number of
            // numbered instances to generate.
            int count;
            // A lastAccepted of 0x0F lets any instance of the section match on receipt.
            juce::uint8 section, param, instance, lastAccepted;
            Coding coding;
        };

        constexpr auto plain = Coding::plain;

        // Order matters only to findByAddress, which returns the first match. OSC1_FMDEPTH and
        // OSC3_FMDEPTH share param 14 but accept only instances 0 and 2, so param 14 at instance 1
        // or 3 matches nothing.
        const Rule rules[] =
        {
            //  ID prefix          ID suffix       cnt  section param inst  last  coding
            // Oscillator common: the instance is not examined
            { "KBD_MODE",         "",              0,   0x10,   0,    0,  0x0F, plain },
            { "OSCS_PORTATIME",   "",              0,   0x10,   1,    0,  0x0F, plain },
            { "OSCS_LEGATOEN",    "",              0,   0x10,   2,    0,  0x0F, plain },
            { "OSCS_PBRANGE",     "",              0,   0x10,   3,    0,  0x0F, plain },
            { "OSCS_ENVA",        "",              0,   0x10,   4,    0,  0x0F, plain },
            { "OSCS_ENVD",        "",              0,   0x10,   5,    0,  0x0F, plain },
            { "OSCS_ENVSUSEN",    "",              0,   0x10,   6,    0,  0x0F, plain },
            { "OSCS_ENVRETRIG",   "",              0,   0x10,   7,    0,  0x0F, plain },
            // Oscillators 1..4
            { "OSC",              "_SEMITONES",    4,   0x10,   8,    0,     0, plain },
            { "OSC",              "_DETUNE",       4,   0x10,   9,    0,     0, plain },
            { "OSC",              "_WAVEMODE",     4,   0x10,  10,    0,     0, plain },
            { "OSC",              "_WAVESHAPE",    4,   0x10,  11,    0,     0, plain },
            { "OSC",              "_PHASE",        4,   0x10,  12,    0,     0, plain },
            { "OSC",              "_RETRIG",       4,   0x10,  13,    0,     0, plain },
            { "OSC1_FMDEPTH",     "",              0,   0x10,  14,    0,     0, plain },
            { "OSC3_FMDEPTH",     "",              0,   0x10,  14,    2,     2, plain },
            { "OSC",              "_MODULATION",   4,   0x10,  15,    0,     0, plain },
            { "MIX_LEVEL",        "",              4,   0x10,  16,    0,     0, plain },
            // Filter and amplifier: the instance is not examined; param 4 is unused
            { "FLT_CUTOFF",       "",              0,   0x20,   0,    0,  0x0F, plain },
            { "FLT_RESONANCE",    "",              0,   0x20,   1,    0,  0x0F, plain },
            { "FLT_EGSOURCE",     "",              0,   0x20,   2,    0,  0x0F, plain },
            { "FLT_AMOUNT",       "",              0,   0x20,   3,    0,  0x0F, plain },
            { "AMP_EGSOURCE",     "",              0,   0x20,   5,    0,  0x0F, plain },
            { "AMP_AMOUNT",       "",              0,   0x20,   6,    0,  0x0F, plain },
            { "AMP_DRIVE",        "",              0,   0x20,   7,    0,  0x0F, plain },
            // Modulation slots 1..4; param 2 is unused
            { "MOD",              "_COARSE",       4,   0x40,   0,    0,     0, plain },
            { "MOD",              "_FINE",         4,   0x40,   1,    0,     0, plain },
            { "MOD",              "_BIPOLAR",      4,   0x40,   3,    0,     0, plain },
            { "MOD",              "_SRC",          4,   0x40,   4,    0,     0, Coding::sourceList },
            { "MOD",              "_CTRL",         4,   0x40,   5,    0,     0, Coding::sourceList },
            { "MOD",              "_DEST",         4,   0x40,   6,    0,     0, Coding::destinationList },
            // Envelope generators 1 and 2
            { "EG",               "_HOLD",         2,   0x50,   0,    0,     0, plain },
            { "EG",               "_ATTACK",       2,   0x50,   1,    0,     0, plain },
            { "EG",               "_DECAY",        2,   0x50,   2,    0,     0, plain },
            { "EG",               "_SUSTAIN",      2,   0x50,   3,    0,     0, plain },
            { "EG",               "_RELEASE",      2,   0x50,   4,    0,     0, plain },
            { "EG",               "_RETRIG",       2,   0x50,   5,    0,     0, plain },
            { "EG",               "_CYCLE",        2,   0x50,   6,    0,     0, plain },
            // LFO: instances 0 and 1 both address the one LFO
            { "LFO_RATE",         "",              0,   0x60,   0,    0,     1, plain },
            { "LFO_FORM",         "",              0,   0x60,   1,    0,     1, plain },
            { "LFO_SLOPE",        "",              0,   0x60,   2,    0,     1, plain },
            { "LFO_PHASE",        "",              0,   0x60,   3,    0,     1, plain },
            { "LFO_RETRIG",       "",              0,   0x60,   4,    0,     1, plain },
            { "LFO_SYNC",         "",              0,   0x60,   5,    0,     1, plain },
        };

        std::vector<ParameterAddress> expandRules()
        {
            std::vector<ParameterAddress> table;

            for (const auto& rule : rules)
            {
                // A single parameter keeps its ID as written and takes its accepted instance range
                // from the rule.
                if (rule.count == 0)
                {
                    table.push_back ({ rule.idPrefix, rule.section, rule.instance, rule.param,
                                       rule.instance, rule.lastAccepted, rule.coding });
                    continue;
                }

                // A numbered rule expands to count entries: "OSC", "_DETUNE", 4 yields OSC1_DETUNE
                // at instance 0 through OSC4_DETUNE at instance 3, each accepted only at its own
                // instance, and "MIX_LEVEL" with an empty suffix yields MIX_LEVEL1 to MIX_LEVEL4.
                for (int n = 1; n <= rule.count; ++n)
                {
                    const auto instance = (juce::uint8) (n - 1);
                    table.push_back ({ rule.idPrefix + juce::String (n) + rule.idSuffix, rule.section, instance,
                                       rule.param, instance, instance, rule.coding });
                }
            }

            return table;
        }

        int firstEntryCode (Coding coding) noexcept
        {
            // The code that list index 0 travels as: 12 for source lists and 7 for destination
            // lists.
            return coding == Coding::sourceList ? 12 : 7;
        }

        juce::MidiMessage makeSystemMessage (juce::uint8 address)
        {
            return makeMessage (address, 0, 0);
        }
    } // namespace

    const std::vector<ParameterAddress>& addressTable()
    {
        // The function-local static is built on the first call only, and C++ runs that
        // initialisation once even when threads race to it, so the MIDI and message threads share
        // one table.
        static const auto table = expandRules();
        return table;
    }

    const ParameterAddress* findByParameterId (const juce::String& paramId) noexcept
    {
        // Linear scan over the table; an ID that is not in the table gives nullptr.
        for (const auto& entry : addressTable())
            if (entry.paramId == paramId)
                return &entry;

        return nullptr;
    }

    const ParameterAddress* findByAddress (juce::uint8 address, juce::uint8 param) noexcept
    {
        // Address 0x61 splits into section 0x60 and instance 1, which the LFO rows accept, so with
        // param 0 it finds LFO_RATE.
        const auto section = (juce::uint8) (address & 0xF0);
        const auto instance = (juce::uint8) (address & 0x0F);

        for (const auto& entry : addressTable())
            if (entry.section == section && entry.param == param
                && instance >= entry.firstAcceptedInstance && instance <= entry.lastAcceptedInstance)
                return &entry;

        return nullptr;
    }

    int toWire (Coding coding, int value) noexcept
    {
        if (coding == Coding::plain)
            return value;

        // Index 0 moves to the reserved code and every other index shifts down by one: for a
        // source list, index 0 becomes 12 and index 3 becomes 2.
        return value == 0 ? firstEntryCode (coding) : value - 1;
    }

    int fromWire (Coding coding, int value) noexcept
    {
        if (coding == Coding::plain)
            return value;

        // Reverses toWire: for a source list, 12 gives 0 and 2 gives 3.
        return value == firstEntryCode (coding) ? 0 : value + 1;
    }

    juce::MidiMessage makeMessage (juce::uint8 address, juce::uint8 param, juce::uint16 value)
    {
        // The value is split into two 7-bit data bytes: 300 gives 2 and 44. Byte 2 is always sent
        // as 0x00.
        const juce::uint8 bytes[messageSize] = { 0xF0, manufacturerId, 0x00, address, param,
                                                 (juce::uint8) ((value >> 7) & 0x7F),
                                                 (juce::uint8) (value & 0x7F), 0xF7 };
        return juce::MidiMessage (bytes, messageSize, 0.0);
    }

    bool decode (const juce::MidiMessage& message, Fields& fields) noexcept
    {
        const auto* bytes = message.getRawData();

        // Other makers' messages and the universal ones may share the cable (a merger, an interface).
        if (message.getRawDataSize() < messageSize || bytes[0] != 0xF0 || bytes[1] != manufacturerId)
            return false;

        // Bytes 5 and 6 are not masked: a stray high bit still lands in the 16-bit value.
        fields.address = bytes[3];
        fields.param = bytes[4];
        // Rebuilds the value from its two 7-bit halves: 2 and 44 give 2 * 128 + 44 = 300, the
        // value that makeMessage split.
        fields.value = (juce::uint16) (bytes[5] * 128 + bytes[6]);
        return true;
    }

    // The ping is sent to linkAnswerAddress, and TMidiProcessor takes the value of any message
    // that comes back at that address as the hardware version.
    juce::MidiMessage linkPing()        { return makeSystemMessage (linkAnswerAddress); }
    juce::MidiMessage receiveRequest()  { return makeSystemMessage (receiveRequestAddress); }
} // namespace Sysex
