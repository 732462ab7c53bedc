/*
 * Checks how the processor presents the controller rows to a host. There are eight parameter
 * groups in a fixed order and 95 parameters, whose host indices follow the groups rather than the
 * table's rows. Each parameter's class, range, choices and default must be made from its row.
 * expectedIdsOf expands each expected group into its IDs in order, and idOf reads a parameter's ID
 * back for comparison. The last two tests write arbitrary values into the bool parameters,
 * directly and through a saved and restored state, and require each to read back exactly 0 or 1.
 */
#include "support/Fixtures.h"
#include "support/MessageLoop.h"

namespace
{
    /*  The groups in host order, as the design lists them. '#' stands for the instance number n; the
        block for n comes before the block for n + 1, and the trailing parameters after the last block.
    */
    struct ExpectedGroup
    {
        const char* groupId;
        const char* groupName;
        int instances;
        std::vector<const char*> block;
        std::vector<const char*> trailing;
        // firstIndex is the host index of the group's first parameter, and count is the group's
        // size. The OSC group has 4 blocks of 8 plus 2 trailing, 34 in all, starting at 24.
        int firstIndex, count;
    };

    // Each firstIndex is the previous firstIndex plus its count (0 + 24 = 24, 24 + 34 = 58, …, 88
    // + 6 = 94), and the counts add up to the 95 parameters.
    const ExpectedGroup expectedGroups[] =
    {
        { "groupMoD",  "MOD GROUP",  4, { "MOD#_SRC", "MOD#_CTRL", "MOD#_COARSE", "MOD#_FINE", "MOD#_BIPOLAR", "MOD#_DEST" },
                                        {}, 0, 24 },
        { "groupOSC",  "OSC GROUP",  4, { "OSC#_WAVEMODE", "OSC#_DETUNE", "OSC#_SEMITONES", "OSC#_WAVESHAPE", "OSC#_PHASE",
                                          "MIX_LEVEL#", "OSC#_RETRIG", "OSC#_MODULATION" },
                                        { "OSC1_FMDEPTH", "OSC3_FMDEPTH" }, 24, 34 },
        { "groupOSCS", "OSCS GROUP", 1, { "OSCS_PBRANGE", "OSCS_PORTATIME", "OSCS_ENVA", "OSCS_ENVD", "KBD_MODE",
                                          "OSCS_ENVSUSEN", "OSCS_LEGATOEN", "OSCS_ENVRETRIG" },
                                        {}, 58, 8 },
        { "groupVCF",  "VCF GROUP",  1, { "FLT_CUTOFF", "FLT_RESONANCE", "FLT_AMOUNT", "FLT_EGSOURCE" }, {}, 66, 4 },
        { "groupVCA",  "VCA GROUP",  1, { "AMP_AMOUNT", "AMP_DRIVE", "AMP_EGSOURCE", "AMP_VOLUME" }, {}, 70, 4 },
        { "groupEG",   "EG GROUP",   2, { "EG#_HOLD", "EG#_ATTACK", "EG#_DECAY", "EG#_SUSTAIN", "EG#_RELEASE", "EG#_RETRIG",
                                          "EG#_CYCLE" },
                                        {}, 74, 14 },
        { "groupLFO",  "LFO GROUP",  1, { "LFO_RATE", "LFO_SLOPE", "LFO_FORM", "LFO_PHASE", "LFO_RETRIG", "LFO_SYNC" },
                                        {}, 88, 6 },
        { "groupFX",   "FX GROUP",   1, { "VIBR_RATE" }, {}, 94, 1 },
    };

    // For groupEG this gives EG1_HOLD to EG1_CYCLE and then EG2_HOLD to EG2_CYCLE, 14 IDs; any
    // trailing IDs come after all the blocks.
    std::vector<juce::String> expectedIdsOf (const ExpectedGroup& group)
    {
        std::vector<juce::String> ids;

        for (int n = 1; n <= group.instances; ++n)
            for (const auto* pattern : group.block)
                ids.push_back (juce::String (pattern).replace ("#", juce::String (n)));

        for (const auto* paramId : group.trailing)
            ids.push_back (paramId);

        return ids;
    }

    juce::String idOf (const juce::AudioProcessorParameter* parameter)
    {
        // A parameter without an ID yields an empty string, which matches no expected ID and so
        // fails the comparison.
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            return withId->paramID;

        return {};
    }

    /** The host's default (normalised) of a parameter, as the design gives it. */
    float expectedDefault (const juce::String& paramId)
    {
        // "MOD3_FINE" starts with "MOD" and ends with "_FINE"; "OSC1_FMDEPTH" matches neither OSC
        // suffix and falls through to 0.
        const auto matchesFamily = [&] (const char* prefix, const char* suffix)
        {
            return paramId.startsWith (prefix) && paramId.endsWith (suffix);
        };

        // Rows whose plain default is 511 normalise to 511/1023, about 0.4995; the 512 rows below
        // give about 0.5005.
        if (matchesFamily ("MOD", "_COARSE") || matchesFamily ("MOD", "_FINE") || paramId == "FLT_AMOUNT")
            return 511.0f / 1023.0f;

        if (matchesFamily ("OSC", "_SEMITONES") || matchesFamily ("OSC", "_DETUNE") || paramId == "LFO_SLOPE")
            return 512.0f / 1023.0f;

        if (paramId == "FLT_CUTOFF" || paramId == "AMP_VOLUME")
            return 1.0f;

        // Choice and bool rows default to plain 0, as do the remaining float rows, so their
        // normalised default is 0.
        return 0.0f;
    }
} // namespace

class ParameterLayout : public ProcessorFixture {};

TEST_F (ParameterLayout, GroupsInHostOrder)
{
    // false limits the result to direct subgroups, the eight top-level groups.
    const auto groups = processor->getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), (int) std::size (expectedGroups));

    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 95);

    for (int g = 0; g < groups.size(); ++g)
    {
        const auto& expected = expectedGroups[g];
        const auto* group = groups[g];
        SCOPED_TRACE (expected.groupId);

        EXPECT_EQ (group->getID(), expected.groupId);
        EXPECT_EQ (group->getName(), expected.groupName);
        EXPECT_EQ (group->getSeparator(), "New");
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        const auto ids = expectedIdsOf (expected);
        const auto inGroup = group->getParameters (false);
        ASSERT_EQ (inGroup.size(), expected.count);
        ASSERT_EQ (ids.size(), (size_t) expected.count);

        for (int i = 0; i < inGroup.size(); ++i)
        {
            SCOPED_TRACE (ids[(size_t) i].toStdString());
            EXPECT_EQ (idOf (inGroup[i]), ids[(size_t) i]);

            // The order inside the groups is the processor's index order.
            EXPECT_EQ (inGroup[i]->getParameterIndex(), expected.firstIndex + i);
            // The same pointer in the group and in the flat list shows that the group holds the
            // processor's own parameter objects.
            EXPECT_EQ (parameters[expected.firstIndex + i], inGroup[i]);
        }
    }
}

TEST_F (ParameterLayout, IndicesAsHostsNumberThem)
{
    struct Case
    {
        int index;
        const char* paramId;
        const char* name;
    };

    // The indices follow from the group blocks. MOD2_SRC is at 6 because each MOD block is 6 long,
    // and OSC2_WAVEMODE is at 24 + 8 = 32. OSC1_FMDEPTH comes at 56 after the four 8-long OSC
    // blocks, and EG2_HOLD is at 74 + 7 = 81.
    const Case cases[] =
    {
        { 0, "MOD1_SRC", "Source1" },      { 1, "MOD1_CTRL", "Modulator1" },   { 6, "MOD2_SRC", "Source2" },
        { 23, "MOD4_DEST", "Destination4" }, { 24, "OSC1_WAVEMODE", "OSC1 Wavemode" }, { 32, "OSC2_WAVEMODE", "OSC2 Wavemode" },
        { 56, "OSC1_FMDEPTH", "OSC1 FM Depth" }, { 57, "OSC3_FMDEPTH", "OSC3 FM Depth" }, { 58, "OSCS_PBRANGE", "PB Range" },
        { 74, "EG1_HOLD", "EG1 Hold" },    { 81, "EG2_HOLD", "EG2 Hold" },     { 94, "VIBR_RATE", "Vibrato Rate" },
    };

    const auto& parameters = processor->getParameters();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paramId);
        EXPECT_EQ (idOf (parameters[c.index]), c.paramId);
        EXPECT_EQ (parameters[c.index]->getName (100), c.name);
    }

    auto* source = dynamic_cast<juce::AudioParameterChoice*> (parameters[0]);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->choices.size(), 13);
    const auto* asHostSees = parameters[0];
    // The default normalises to 0, which selects the first choice of the source list.
    EXPECT_EQ (asHostSees->getText (asHostSees->getDefaultValue(), 100), "BYPASS");
}

TEST_F (ParameterLayout, EveryParameterIsMadeFromItsRow)
{
    int floats = 0, choices = 0, bools = 0;

    for (auto* parameter : processor->getParameters())
    {
        const auto paramId = idOf (parameter);
        const auto* row = Controllers.find (paramId);
        SCOPED_TRACE (paramId.toStdString());
        // Every host parameter must map back to a table row by its ID.
        ASSERT_NE (row, nullptr);

        EXPECT_EQ (parameter->getName (100), row->name);
        EXPECT_EQ (parameter->getLabel(), "");   // the panel caption never reaches the host
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

        switch (row->kind)
        {
            case floatKind:
            {
                ++floats;
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameter);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->range.start, 0.0f);
                EXPECT_EQ (p->range.end, 1023.0f);
                EXPECT_EQ (p->range.interval, 1.0f);
                EXPECT_EQ (p->range.skew, 1.0f);
                // Plain 511 becomes 511/1023, the same scale normalisedFromPlain uses for float
                // rows.
                EXPECT_FLOAT_EQ (p->convertTo0to1 (511.0f), 511.0f / 1023.0f);
                break;
            }

            case choiceKind:
            {
                ++choices;
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->choices, row->choices);
                // With 13 choices, plain 1 becomes 1/12.
                EXPECT_FLOAT_EQ (p->convertTo0to1 (1.0f), 1.0f / (float) (row->choices.size() - 1));
                break;
            }

            case boolKind:
                ++bools;
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
        }

        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expectedDefault (paramId));
        // The default is checked twice, against the hand-written value and against the row's own
        // conversion, so the two must agree.
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), normalisedFromPlain (*row, row->defaultValue));
    }

    // The same 54, 24 and 17 that KindsAsListed counts over the table.
    EXPECT_EQ (floats, 54);
    EXPECT_EQ (choices, 24);
    EXPECT_EQ (bools, 17);
}

TEST_F (ParameterLayout, WorkingRowEndsOnTheLastRow)
{
    // After construction the processor's currentController holds the address of row 94, the last
    // row.
    ASSERT_EQ (processor->currentController, &Controllers[94]);
    EXPECT_EQ (processor->currentController->paramId, "VIBR_RATE");
}

namespace
{
    using MessageLoop::runPendingMessages;
} // namespace

TEST_F (ParameterLayout, SwitchReadsExactlyOffOrOnWhateverTheHostWrites)
{
    // Writes at or above 0.5 read as 1 and writes below it read as 0: 0.5 gives 1 and 0.4999 gives
    // 0.
    const struct
    {
        float written;
        float read;
    } cases[] = { { 0.76f, 1.0f }, { 0.5f, 1.0f }, { 0.4999f, 0.0f }, { 0.2f, 0.0f }, { 1.0e-7f, 0.0f },
                  { 0.9999f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };

    for (auto* parameter : processor->getParameters())
    {
        const auto paramId = idOf (parameter);

        // find is assumed to succeed; EveryParameterIsMadeFromItsRow shows that every parameter
        // has a row.
        if (Controllers.find (paramId)->kind != boolKind)
            continue;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (paramId + " written as " + juce::String (c.written));
            // A new listener for each case, so the events it records belong to this write alone.
            RecordingProcessorListener host (*processor);

            parameter->setValueNotifyingHost (c.written);

            EXPECT_EQ (parameter->getValue(), c.read);
            EXPECT_EQ (processor->apvts.getRawParameterValue (paramId)->load(), c.read);
            EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter)->get(), c.read == 1.0f);

            // A host that wrote a value in between hears, on the message thread, the one the switch took.
            runPendingMessages();
            std::vector<std::string> heard;

            // Begin and end gestures are classed by kind, and value events by whether they equal
            // the written or the read value; anything else becomes "other", which matches neither
            // expected list.
            for (const auto& e : host.getEvents())
                heard.push_back (e.kind == RecordingProcessorListener::Kind::begin ? "begin"
                               : e.kind == RecordingProcessorListener::Kind::end   ? "end"
                               : e.value == c.written                              ? "written"
                                                                                   : e.value == c.read ? "taken" : "other");

            const std::vector<std::string> asIs { "written" }, corrected { "written", "begin", "taken", "end" };
            // A write of exactly 0 or 1 is heard once. Any other write is heard and then followed
            // by a gesture carrying the snapped value: 0.76 gives written, begin, taken (1), end.
            EXPECT_EQ (heard, c.written == c.read ? asIs : corrected);
        }
    }
}

TEST_F (ParameterLayout, RestoreBringsBackEverySwitchAHostSetInBetween)
{
    // What a host does when it tests a restore: random values, a save, other random values, the restore.
    juce::Random random (76);
    // The switches are collected once; each run rewrites the saved value beside its parameter.
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> switches;

    for (auto* parameter : processor->getParameters())
        if (Controllers.find (idOf (parameter))->kind == boolKind)
            switches.emplace_back (parameter, 0.0f);

    for (int run = 0; run < 20; ++run)
    {
        for (auto& [parameter, saved] : switches)
        {
            parameter->setValueNotifyingHost (random.nextFloat());
            // The value after snapping, so a random 0.3 is saved as 0.
            saved = parameter->getValue();
        }

        juce::MemoryBlock state;
        processor->getStateInformation (state);

        for (auto& [parameter, saved] : switches)
            parameter->setValueNotifyingHost (random.nextFloat());

        // Pending messages run after the restore, so any work it queued on the message thread is
        // done before the checks.
        processor->setStateInformation (state.getData(), (int) state.getSize());
        runPendingMessages();

        for (const auto& [parameter, saved] : switches)
        {
            SCOPED_TRACE (idOf (parameter) + " in run " + juce::String (run));
            EXPECT_EQ (parameter->getValue(), saved);
            // The saved value itself must already be exactly 0 or 1.
            EXPECT_TRUE (saved == 0.0f || saved == 1.0f);
        }
    }
}
