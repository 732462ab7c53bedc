/*
 * Checks the protocol helpers in Sysex against the emulator's description of the synthesizer: the
 * address table, the codes used for modulation lists, the split of a value into two seven-bit
 * bytes, the fixed system messages, what decode accepts and how incoming addresses map to
 * parameters. The final test chains them as the link does: an entry's coding, makeMessage, decode,
 * findByAddress and fromWire must bring back the plain value. Tests that read Controllers call
 * PrepareControllers first.
 */
#include "support/Fixtures.h"

#include "link/SysexProtocol.h"

#include <set>

namespace
{
    using Bytes = SynthEmulator::Bytes;

    // Sources and destinations map to their list codings; none maps to plain.
    Sysex::Coding codingOf (SynthEmulator::ListCode code)
    {
        switch (code)
        {
            case SynthEmulator::ListCode::source:       return Sysex::Coding::sourceList;
            case SynthEmulator::ListCode::destination:  return Sysex::Coding::destinationList;
            case SynthEmulator::ListCode::none:         break;
        }

        return Sysex::Coding::plain;
    }

    juce::MidiMessage messageOf (const Bytes& bytes)
    {
        // Built straight from raw bytes so decode can be fed malformed strings.
        return juce::MidiMessage (bytes.data(), (int) bytes.size());
    }

    /** The highest plain value of a linked parameter, from its controller row. */
    int highestPlainValue (const juce::String& paramId)
    {
        // The find result is dereferenced, so callers pass only linked IDs, after
        // PrepareControllers.
        const auto& row = *Controllers.find (paramId);

        switch (row.kind)
        {
            // The last index: 13 sources give 12 and 8 destinations give 7.
            case choiceKind:  return row.choices.size() - 1;
            case floatKind:   return (int) row.range.end;
            case boolKind:    return 1;
        }

        return 0;
    }
} // namespace

TEST (SysexProtocol, AddressTableMatchesTheProtocol)
{
    const auto& table = Sysex::addressTable();
    ASSERT_EQ (SynthEmulator::addressTable().size(), 93u);
    EXPECT_EQ (table.size(), SynthEmulator::addressTable().size());

    for (const auto& expected : SynthEmulator::addressTable())
    {
        SCOPED_TRACE (expected.paramId.toStdString());
        const auto* entry = Sysex::findByParameterId (expected.paramId);
        ASSERT_NE (entry, nullptr);

        // The address byte is section | instance with the section in the high nibble, so 0x43
        // splits into section 0x40 and instance 3.
        EXPECT_EQ (entry->section | entry->instance, expected.address);
        EXPECT_EQ (entry->section, expected.address & 0xF0);
        EXPECT_EQ (entry->param, expected.param);
        EXPECT_EQ (entry->coding, codingOf (expected.code));
    }
}

TEST (SysexProtocol, EveryEntryIsOneParameterAtOneAddress)
{
    PrepareControllers();
    std::set<juce::String> ids;
    std::set<std::pair<int, int>> addresses;

    for (const auto& entry : Sysex::addressTable())
    {
        SCOPED_TRACE (entry.paramId.toStdString());
        EXPECT_NE (Controllers.find (entry.paramId), nullptr);
        EXPECT_TRUE (ids.insert (entry.paramId).second);
        // Each address and param pair must be unique, so an incoming message names at most one
        // parameter.
        EXPECT_TRUE (addresses.insert ({ entry.section | entry.instance, entry.param }).second);
    }

    EXPECT_EQ (Sysex::findByParameterId ("AMP_VOLUME"), nullptr);
    EXPECT_EQ (Sysex::findByParameterId ("VIBR_RATE"), nullptr);
    EXPECT_EQ (Sysex::findByParameterId (""), nullptr);
}

TEST (SysexProtocol, ModulationListsTravelAsCodes)
{
    struct Case
    {
        Sysex::Coding coding;
        SynthEmulator::ListCode code;
        int size;
    };

    const Case cases[] = { { Sysex::Coding::sourceList, SynthEmulator::ListCode::source, 13 },
                           { Sysex::Coding::destinationList, SynthEmulator::ListCode::destination, 8 } };

    for (const auto& c : cases)
    {
        for (int index = 0; index < c.size; ++index)
        {
            SCOPED_TRACE ("list of " + std::to_string (c.size) + ", index " + std::to_string (index));
            // toWire must match the emulator's code for each list position, and fromWire must undo
            // it.
            EXPECT_EQ (Sysex::toWire (c.coding, index), SynthEmulator::wireValue (c.code, index));
            EXPECT_EQ (Sysex::fromWire (c.coding, Sysex::toWire (c.coding, index)), index);
        }
    }

    // Plain coding passes values through unchanged.
    EXPECT_EQ (Sysex::toWire (Sysex::Coding::plain, 1023), 1023);
    EXPECT_EQ (Sysex::fromWire (Sysex::Coding::plain, 12), 12);
}

TEST (SysexProtocol, ValueIsSplitIntoTwoSevenBitBytes)
{
    struct Case
    {
        int value;
        juce::uint8 high, low;
    };

    const Case cases[] =
    {
        { 0, 0x00, 0x00 }, { 127, 0x00, 0x7F }, { 128, 0x01, 0x00 }, { 512, 0x04, 0x00 }, { 1023, 0x07, 0x7F },
        { 0x3FFF, 0x7F, 0x7F },
        { 0x4000, 0x00, 0x00 },   // bits above 13 are lost
        { 0xFFFF, 0x7F, 0x7F },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // The high byte is the value shifted right by 7, the low byte its lowest seven bits: 1023
        // gives 7 and 127. Address 0x51 and param 4 stay fixed.
        const auto message = Sysex::makeMessage (0x51, 4, (juce::uint16) c.value);
        EXPECT_EQ (SynthEmulator::bytesOf (message), (Bytes { 0xF0, 0x7D, 0x00, 0x51, 0x04, c.high, c.low, 0xF7 }));
        EXPECT_TRUE (message.isSysEx());
        EXPECT_EQ (message.getTimeStamp(), 0.0);
    }
}

TEST (SysexProtocol, SystemMessages)
{
    // Both are parameter-shaped messages with param and value zero, at addresses 0x0F and 0x0D.
    // The address table holds neither.
    EXPECT_EQ (SynthEmulator::bytesOf (Sysex::linkPing()), (Bytes { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xF7 }));
    EXPECT_EQ (SynthEmulator::bytesOf (Sysex::receiveRequest()), (Bytes { 0xF0, 0x7D, 0x00, 0x0D, 0x00, 0x00, 0x00, 0xF7 }));
}

TEST (SysexProtocol, DecodeReadsOnlyWhatItMust)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool accepted;
        Sysex::Fields fields;
    };

    // The cases show which bytes decode reads. It accepts only when byte 0 is 0xF0 and byte 1 is
    // 0x7D. It ignores byte 2 and anything after the value, and needs more than seven bytes.
    // Address and param come from bytes 3 and 4. The value is byte 5 × 128 + byte 6, unmasked, so
    // 0x23 0x45 gives 4549.
    const Case cases[] =
    {
        { "a parameter message", { 0xF0, 0x7D, 0x00, 0x42, 0x06, 0x00, 0x01, 0xF7 }, true, { 0x42, 6, 1 } },
        { "the link answer", { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x23, 0x45, 0xF7 }, true, { 0x0F, 0, 4549 } },
        { "the device byte not examined", { 0xF0, 0x7D, 0x10, 0x20, 0x00, 0x07, 0x7F, 0xF7 }, true, { 0x20, 0, 1023 } },
        { "another maker", { 0xF0, 0x41, 0x10, 0x20, 0x00, 0x07, 0x7F, 0xF7 }, false, {} },
        { "a three-byte maker", { 0xF0, 0x00, 0x20, 0x20, 0x03, 0x04, 0x00, 0xF7 }, false, {} },
        { "universal real-time", { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x10, 0x05, 0x00, 0xF7 }, false, {} },
        { "universal non-real-time", { 0xF0, 0x7E, 0x7F, 0x20, 0x00, 0x07, 0x7F, 0xF7 }, false, {} },
        { "bytes after byte 7 not examined", { 0xF0, 0x7D, 0x00, 0x60, 0x02, 0x01, 0x02, 0x11, 0x22, 0xF7 }, true, { 0x60, 2, 130 } },
        { "value bytes not masked", { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x81, 0x82, 0xF7 }, true, { 0x20, 0, 0x81 * 128 + 0x82 } },
        { "seven bytes", { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x07, 0xF7 }, false, {} },
        { "not System Exclusive", { 0x90, 0x7D, 0x00, 0x20, 0x00, 0x07, 0x7F, 0xF7 }, false, {} },
        { "a note", { 0x90, 0x40, 0x64 }, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Preset to 0xEE so a field that decode forgets to write shows up. Fields are compared
        // only for accepted messages.
        Sysex::Fields fields { 0xEE, 0xEE, 0xEEEE };
        EXPECT_EQ (Sysex::decode (messageOf (c.bytes), fields), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ (fields.address, c.fields.address);
            EXPECT_EQ (fields.param, c.fields.param);
            EXPECT_EQ (fields.value, c.fields.value);
        }
    }
}

TEST (SysexProtocol, IncomingAddressesFollowTheInstanceRules)
{
    struct Case
    {
        juce::uint8 address, param;
        const char* paramId;   // empty: nothing is addressed
    };

    // Some sections accept any instance nibble, while others allow only numbered instances or
    // named params. Empty IDs mark addresses that must find no entry.
    const Case cases[] =
    {
        // Oscillator common: any instance
        { 0x10, 0, "KBD_MODE" }, { 0x13, 0, "KBD_MODE" }, { 0x1F, 7, "OSCS_ENVRETRIG" },
        // Oscillators 1..4
        { 0x10, 8, "OSC1_SEMITONES" }, { 0x13, 16, "MIX_LEVEL4" }, { 0x12, 13, "OSC3_RETRIG" }, { 0x14, 8, "" },
        { 0x1F, 15, "" }, { 0x10, 17, "" },
        // The FM depths name their oscillator
        { 0x10, 14, "OSC1_FMDEPTH" }, { 0x12, 14, "OSC3_FMDEPTH" }, { 0x11, 14, "" }, { 0x13, 14, "" },
        // Filter and amplifier: any instance, params 4 and above 7 unused
        { 0x20, 0, "FLT_CUTOFF" }, { 0x2F, 7, "AMP_DRIVE" }, { 0x25, 5, "AMP_EGSOURCE" }, { 0x20, 4, "" }, { 0x20, 8, "" },
        // Modulation slots 1..4, param 2 unused
        { 0x40, 4, "MOD1_SRC" }, { 0x43, 6, "MOD4_DEST" }, { 0x41, 3, "MOD2_BIPOLAR" }, { 0x44, 0, "" }, { 0x40, 2, "" },
        { 0x40, 7, "" },
        // Envelopes 1 and 2
        { 0x50, 0, "EG1_HOLD" }, { 0x51, 6, "EG2_CYCLE" }, { 0x52, 0, "" }, { 0x50, 7, "" },
        // One LFO on instances 0 and 1
        { 0x60, 0, "LFO_RATE" }, { 0x61, 0, "LFO_RATE" }, { 0x61, 5, "LFO_SYNC" }, { 0x62, 0, "" }, { 0x60, 6, "" },
        // Unused sections, and the system section, which the table does not hold
        { 0x30, 0, "" }, { 0x70, 0, "" }, { 0x7F, 0, "" }, { 0x00, 0, "" }, { 0x01, 0, "" }, { 0x0D, 0, "" },
        { 0x0F, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.address).toStdString() + " param " + std::to_string (c.param));
        const auto* entry = Sysex::findByAddress (c.address, c.param);

        if (juce::String (c.paramId).isEmpty())
        {
            EXPECT_EQ (entry, nullptr) << entry->paramId;
            continue;
        }

        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->paramId, c.paramId);
    }
}

TEST (SysexProtocol, EveryLinkedValueSurvivesTheRoundTrip)
{
    PrepareControllers();

    for (const auto& expected : SynthEmulator::addressTable())
    {
        const auto highest = highestPlainValue (expected.paramId);

        // Integer halving: the 13 sources give 0, 6 and 12.
        for (const auto plain : { 0, highest / 2, highest })
        {
            SCOPED_TRACE (expected.paramId.toStdString() + " at " + std::to_string (plain));
            const auto* entry = Sysex::findByParameterId (expected.paramId);
            ASSERT_NE (entry, nullptr);

            const auto message = Sysex::makeMessage ((juce::uint8) (entry->section | entry->instance), entry->param,
                                                     (juce::uint16) Sysex::toWire (entry->coding, plain));
            EXPECT_EQ (SynthEmulator::bytesOf (message), SynthEmulator::messageFor (expected.paramId, plain));

            Sysex::Fields fields {};
            ASSERT_TRUE (Sysex::decode (message, fields));
            const auto* back = Sysex::findByAddress (fields.address, fields.param);
            // Pointer equality: the decoded address must lead back to the very same table entry.
            ASSERT_EQ (back, entry);
            EXPECT_EQ (Sysex::fromWire (back->coding, fields.value), plain);
        }
    }
}
