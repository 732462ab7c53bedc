/*
 * Checks the shared Controllers table that PrepareControllers fills. It compares each row against
 * a hand-written copy of the design, then checks the rows by kind, by unique IDs and lookups, and
 * by the plain-to-normalised conversion each kind uses. expectedTable lists each family once with
 * its first row and instance count, and the tests expand it with withInstance, so a family of four
 * covers four consecutive rows. Each test calls PrepareControllers first because it may run before
 * any processor has filled the table, and one test checks that further calls leave every row as it
 * was. The last test races two preparations in a fresh process of this program, where the table
 * starts empty.
 */
#include "support/Fixtures.h"

#include <set>
#include <thread>

namespace
{
    using Texts = std::vector<const char*>;

    // Thirteen entries, shared by the MOD#_SRC and MOD#_CTRL families; with 13 choices a plain
    // value of 12 is the top and normalises to 1.
    const Texts sourceList      { "BYPASS", "EG1", "EG2", "VIBRATO", "LFO", "VELOCITY", "WHELL", "AFTERTOUCH",
                                  "KEYTRACK", "CV-1", "CV-2", "CV-3", "CV-4" };
    // Eight entries, so the top plain value for a MOD#_DEST row is 7.
    const Texts destinationList { "OFF", "VCF CUTOFF", "VCA LEVEL", "OSC FREQ", "OSC PWM", "OSC 2-1 FM", "OSC 4-3 FM",
                                  "LFO RATE" };
    const Texts waveModeList    { "BASIC", "PULSE", "ENSEMBLE", "NOISE" };
    const Texts keyboardList    { "MONO", "DUO", "POLY-1", "POLY-2" };
    const Texts oscRetrigList   { "OFF", "ON", "MUTE" };
    const Texts egSourceList    { "EG-1", "EG-2" };
    const Texts egRetrigList    { "OFF", "KEYDOWN", "KEYUPDOWN" };
    const Texts lfoFormList     { "TRI-RAMP", "PULSE", "S'N'H", "NOISE" };
    const Texts lfoRetrigList   { "OFF", "RETRIG", "ONE-SHOT" };
    // The empty list that float and bool rows are compared against, since those rows carry an
    // empty StringArray of choices.
    const Texts noList;

    /*  The table as the design lists it. '#' stands for the instance number n; member n sits at
        first row + n - 1. A null label means the caption is the ID itself.
    */
    struct ExpectedRow
    {
        // With firstRow 28 and 4 instances, OSC#_DETUNE covers rows 28 to 31, and OSC3_DETUNE sits
        // at row 30.
        int firstRow, instances;
        const char* paramId;
        const char* name;
        const char* label;
        ControllerKind kind;
        float defaultValue;
        // A reference, so each entry must name one of the lists above, which live for the whole
        // program.
        const Texts& choices;
    };

    // The spans follow one another without gaps from row 0 to row 94, 95 rows in all. Only
    // families with more than one instance have '#' replaced; a single-instance ID such as
    // OSC1_FMDEPTH is used as written.
    const ExpectedRow expectedTable[] =
    {
        {  0, 4, "MOD#_COARSE",     "Coarse#",          "Coarse",      floatKind,   511, noList },
        {  4, 4, "MOD#_FINE",       "Fine#",            "Fine",        floatKind,   511, noList },
        {  8, 4, "MOD#_BIPOLAR",    "Bipolar#",         "Bipolar",     boolKind,      0, noList },
        { 12, 4, "MOD#_SRC",        "Source#",          "Source",      choiceKind,    0, sourceList },
        { 16, 4, "MOD#_CTRL",       "Modulator#",       "Modulator",   choiceKind,    0, sourceList },
        { 20, 4, "MOD#_DEST",       "Destination#",     "Destination", choiceKind,    0, destinationList },
        { 24, 4, "OSC#_SEMITONES",  "OSC# Semitones",   "SemTon",      floatKind,   512, noList },
        { 28, 4, "OSC#_DETUNE",     "OSC# Detune",      "Detune",      floatKind,   512, noList },
        { 32, 4, "OSC#_WAVEMODE",   "OSC# Wavemode",    "Wavemode",    choiceKind,    0, waveModeList },
        { 36, 4, "OSC#_RETRIG",     "OSC# Retrig",      "Retrig",      boolKind,      0, noList },
        { 40, 4, "OSC#_WAVESHAPE",  "OSC# Waveshape",   "Shape",       floatKind,     0, noList },
        { 44, 4, "OSC#_PHASE",      "OSC# Phase",       "Phase",       floatKind,     0, noList },
        { 48, 1, "OSC1_FMDEPTH",    "OSC1 FM Depth",    "FM 2-1",      floatKind,     0, noList },
        { 49, 1, "OSC3_FMDEPTH",    "OSC3 FM Depth",    "FM 4-3",      floatKind,     0, noList },
        { 50, 4, "OSC#_MODULATION", "OSC# Modulation",  "Mod",         boolKind,      0, noList },
        { 54, 1, "KBD_MODE",        "KBD MODE",         "KBDMod",      choiceKind,    0, keyboardList },
        { 55, 1, "OSCS_PORTATIME",  "Portamento",       "PortA",       floatKind,     0, noList },
        { 56, 1, "OSCS_LEGATOEN",   "OSCS Legato",      "Legato",      boolKind,      0, noList },
        { 57, 1, "OSCS_ENVA",       "OSCS ENVA",        "Env A",       floatKind,     0, noList },
        { 58, 1, "OSCS_ENVD",       "OSCS ENVD",        "Env D",       floatKind,     0, noList },
        { 59, 1, "OSCS_ENVSUSEN",   "OSCS ENV SUS EN",  "Sustain",     boolKind,      0, noList },
        { 60, 1, "OSCS_ENVRETRIG",  "OSCS_ENV Retrig",  "Retrig",      choiceKind,    0, oscRetrigList },
        { 61, 1, "OSCS_PBRANGE",    "PB Range",         "PBRang",      floatKind,     0, noList },
        { 62, 4, "MIX_LEVEL#",      "OSC Level#",       "Level",       floatKind,     0, noList },
        { 66, 1, "FLT_CUTOFF",      "FLT Cutoff",       "Cutoff",      floatKind,  1023, noList },
        { 67, 1, "FLT_RESONANCE",   "FLT Resonance",    "Res",         floatKind,     0, noList },
        { 68, 1, "FLT_EGSOURCE",    "Filter Source",    "Source",      choiceKind,    0, egSourceList },
        { 69, 1, "FLT_AMOUNT",      "Filter Amount",    "Amount",      floatKind,   511, noList },
        { 70, 1, "AMP_DRIVE",       "Drive",            "Drive",       floatKind,     0, noList },
        { 71, 1, "AMP_EGSOURCE",    "Amplifire Source", "Source",      choiceKind,    0, egSourceList },
        { 72, 1, "AMP_AMOUNT",      "Amplifire Amount", "Amount",      floatKind,     0, noList },
        { 73, 1, "AMP_VOLUME",      "Volume",           "Volume",      floatKind,  1023, noList },
        { 74, 2, "EG#_HOLD",        "EG# Hold",         nullptr,       floatKind,     0, noList },
        { 76, 2, "EG#_ATTACK",      "EG# Attack",       nullptr,       floatKind,     0, noList },
        { 78, 2, "EG#_DECAY",       "EG# Decay",        nullptr,       floatKind,     0, noList },
        { 80, 2, "EG#_SUSTAIN",     "EG# Sustain",      nullptr,       floatKind,     0, noList },
        { 82, 2, "EG#_RELEASE",     "EG# Release",      nullptr,       floatKind,     0, noList },
        { 84, 2, "EG#_RETRIG",      "EG# Retrig",       "Retrig",      choiceKind,    0, egRetrigList },
        { 86, 2, "EG#_CYCLE",       "EG# Cycle",        "Cycle",       boolKind,      0, noList },
        { 88, 1, "LFO_RATE",        "LFO Rate",         "Rate",        floatKind,     0, noList },
        { 89, 1, "LFO_SLOPE",       "LFO Slope",        "Slope",       floatKind,   512, noList },
        { 90, 1, "LFO_FORM",        "LFO Form",         "Form",        choiceKind,    0, lfoFormList },
        { 91, 1, "LFO_PHASE",       "LFO Phase",        "Phase",       floatKind,     0, noList },
        { 92, 1, "LFO_RETRIG",      "LFO Retrig",       "Retrig",      choiceKind,    0, lfoRetrigList },
        { 93, 1, "LFO_SYNC",        "LFO Sync",         "Sync",        boolKind,      0, noList },
        { 94, 1, "VIBR_RATE",       "Vibrato Rate",     "VibrRate",    floatKind,     0, noList },
    };

    // Replaces every '#', so ("EG#_HOLD", 2) gives "EG2_HOLD" and ("OSC# Detune", 3) gives "OSC3
    // Detune".
    juce::String withInstance (const char* pattern, int n)
    {
        return juce::String (pattern).replace ("#", juce::String (n));
    }

    // Keeps the list's order, so comparing with a row's StringArray checks the order of the
    // choices as well as their text.
    juce::StringArray toStringArray (const Texts& texts)
    {
        juce::StringArray result;

        for (const auto* text : texts)
            result.add (text);

        return result;
    }

    // Gives trace text such as "row 12 (MOD1_SRC)". It reads the table, so it is meaningful only
    // after preparation and for indexes below numRows.
    std::string describe (int row)
    {
        return "row " + std::to_string (row) + " (" + Controllers[row].paramId.toStdString() + ")";
    }

    // Every caller expects a range starting at 0 with linear skew. Float rows pass end 1023 and
    // step 1; choice and bool rows pass end 1 and step 0.
    void expectRange (const juce::NormalisableRange<float>& range, float end, float interval)
    {
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, end);
        EXPECT_EQ (range.interval, interval);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
    }

    // Compares the fields one by one, to show that a row looks the same after the table has been
    // prepared again.
    bool sameRow (const TController& a, const TController& b)
    {
        return a.paramId == b.paramId && a.name == b.name && a.choices == b.choices && a.label == b.label
            && a.defaultValue == b.defaultValue && a.kind == b.kind && a.range.start == b.range.start
            && a.range.end == b.range.end && a.range.interval == b.range.interval && a.range.skew == b.range.skew;
    }

    // Spans are inclusive at both ends: {86, 87} gives rows 86 and 87, and {56, 56} gives row 56
    // alone.
    std::vector<int> rowsOf (std::initializer_list<std::pair<int, int>> spans)
    {
        std::vector<int> rows;

        for (const auto& [first, last] : spans)
            for (int row = first; row <= last; ++row)
                rows.push_back (row);

        return rows;
    }
} // namespace

TEST (ControllerTable, RowsAsListed)
{
    PrepareControllers();
    std::set<int> covered;

    for (const auto& expected : expectedTable)
    {
        for (int n = 1; n <= expected.instances; ++n)
        {
            // For MOD#_SRC, with first row 12, instance 3 lands on index 14 and must hold
            // MOD3_SRC.
            const auto index = expected.firstRow + n - 1;
            const auto& row = Controllers[index];
            SCOPED_TRACE (describe (index));
            covered.insert (index);

            // The expanded ID is also the expected caption when the design gives no label.
            const auto paramId = expected.instances > 1 ? withInstance (expected.paramId, n) : juce::String (expected.paramId);
            EXPECT_EQ (row.paramId, paramId);
            EXPECT_EQ (row.name, expected.instances > 1 ? withInstance (expected.name, n) : juce::String (expected.name));
            // For a null label, EG2_DECAY's caption must be "EG2_DECAY" itself.
            EXPECT_EQ (row.label, expected.label != nullptr ? juce::String (expected.label) : paramId);
            EXPECT_EQ (row.kind, expected.kind);
            EXPECT_EQ (row.defaultValue, expected.defaultValue);
            EXPECT_EQ (row.choices, toStringArray (expected.choices));

            // Float rows get the full range; choice and bool rows keep the empty row's.
            if (expected.kind == floatKind)
                expectRange (row.range, 1023.0f, 1.0f);
            else
                expectRange (row.range, 1.0f, 0.0f);
        }
    }

    // The set drops repeats, so matching numRows shows that the listed spans reach as many
    // distinct rows as the table holds.
    EXPECT_EQ (covered.size(), (size_t) TControllers::numRows);
}

TEST (ControllerTable, EnvelopeFamiliesInterleave)
{
    PrepareControllers();

    // EG families interleave by parameter, not by envelope: EG1_HOLD is at 74, EG2_HOLD at 75, and
    // then attack takes 76 and 77. Each case checks the ID at the index and the index that indexOf
    // finds for the ID.
    const std::pair<int, const char*> cases[] =
    {
        { 74, "EG1_HOLD" }, { 75, "EG2_HOLD" }, { 77, "EG2_ATTACK" }, { 84, "EG1_RETRIG" }, { 87, "EG2_CYCLE" },
        { 48, "OSC1_FMDEPTH" }, { 49, "OSC3_FMDEPTH" }, { 62, "MIX_LEVEL1" }, { 65, "MIX_LEVEL4" }, { 93, "LFO_SYNC" },
    };

    for (const auto& [index, paramId] : cases)
    {
        SCOPED_TRACE (paramId);
        EXPECT_EQ (Controllers[index].paramId, paramId);
        EXPECT_EQ (Controllers.indexOf (paramId), index);
    }

    // Row 74 has no label in the design and so shows its ID, while row 84 has its own caption.
    EXPECT_EQ (Controllers[74].label, "EG1_HOLD");
    EXPECT_EQ (Controllers[84].label, "Retrig");
}

TEST (ControllerTable, KindsAsListed)
{
    PrepareControllers();

    // The three span lists together cover rows 0 to 94 exactly once; the counts below add to 17 +
    // 24 + 54 = 95.
    const auto boolRows = rowsOf ({ { 8, 11 }, { 36, 39 }, { 50, 53 }, { 56, 56 }, { 59, 59 }, { 86, 87 }, { 93, 93 } });
    const auto choiceRows = rowsOf ({ { 12, 23 }, { 32, 35 }, { 54, 54 }, { 60, 60 }, { 68, 68 }, { 71, 71 },
                                      { 84, 85 }, { 90, 90 }, { 92, 92 } });
    const auto floatRows = rowsOf ({ { 0, 7 }, { 24, 31 }, { 40, 49 }, { 55, 55 }, { 57, 58 }, { 61, 67 }, { 69, 70 },
                                     { 72, 83 }, { 88, 89 }, { 91, 91 }, { 94, 94 } });

    EXPECT_EQ (boolRows.size(), 17u);
    EXPECT_EQ (choiceRows.size(), 24u);
    EXPECT_EQ (floatRows.size(), 54u);

    // The pairs hold references to the vectors above, which live until the end of the test.
    const std::pair<const std::vector<int>&, ControllerKind> kinds[] = { { boolRows, boolKind },
                                                                         { choiceRows, choiceKind },
                                                                         { floatRows, floatKind } };

    for (const auto& [rows, kind] : kinds)
    {
        for (const auto index : rows)
        {
            SCOPED_TRACE (describe (index));
            EXPECT_EQ (Controllers[index].kind, kind);
            // Only choice rows may carry a list; bool and float rows must have none.
            EXPECT_EQ (Controllers[index].choices.isEmpty(), kind != choiceKind);
        }
    }
}

TEST (ControllerTable, IdsAreUniqueAndNeverEmpty)
{
    PrepareControllers();
    std::set<juce::String> ids;

    for (const auto& row : Controllers)
    {
        EXPECT_TRUE (row.paramId.isNotEmpty());
        // insert returns false in second for an ID already seen, and the streamed text names the
        // repeated ID.
        EXPECT_TRUE (ids.insert (row.paramId).second) << row.paramId;
    }

    EXPECT_EQ (ids.size(), (size_t) TControllers::numRows);
    // An unknown ID gives -1 from indexOf and nullptr from find. A known one gives the address of
    // the row inside the table itself, here row 93.
    EXPECT_EQ (Controllers.indexOf ("NO_SUCH_ID"), -1);
    EXPECT_EQ (Controllers.find ("NO_SUCH_ID"), nullptr);
    EXPECT_EQ (Controllers.find ("LFO_SYNC"), &Controllers[93]);
}

TEST (ControllerTable, ChoiceListsStayExactAfterRepeatedPreparation)
{
    PrepareControllers();
    // Copies every row before the extra preparations, so later rows can be compared field by
    // field.
    std::vector<TController> before (Controllers.begin(), Controllers.end());

    for (int i = 0; i < 5; ++i)
        PrepareControllers();

    // Every further processor prepares the table again.
    {
        // Both processors are built and destroyed within this block, before any row is compared.
        MyPluginAudioProcessor first, second;
    }

    for (int index = 0; index < TControllers::numRows; ++index)
    {
        SCOPED_TRACE (describe (index));
        EXPECT_TRUE (sameRow (Controllers[index], before[(size_t) index]));
    }

    // Pairs a row with the size of its list: row 12 (MOD1_SRC) has 13 sources and row 20
    // (MOD1_DEST) has 8 destinations. The sizes equal the lists' own, so no preparation may add
    // entries to a row that already has them.
    const std::pair<int, int> listSizes[] = { { 12, 13 }, { 16, 13 }, { 20, 8 }, { 32, 4 }, { 54, 4 }, { 60, 3 },
                                              { 68, 2 }, { 71, 2 }, { 84, 3 }, { 90, 4 }, { 92, 3 } };

    for (const auto& [index, size] : listSizes)
    {
        SCOPED_TRACE (describe (index));
        EXPECT_EQ (Controllers[index].choices.size(), size);
    }
}

TEST (ControllerTable, NewTableHoldsEmptyRows)
{
    // A table that was never prepared, made on the heap and separate from the shared Controllers.
    const auto fresh = std::make_unique<TControllers>();

    for (const auto& row : *fresh)
    {
        EXPECT_TRUE (row.paramId.isEmpty());
        EXPECT_TRUE (row.name.isEmpty());
        EXPECT_TRUE (row.label.isEmpty());
        EXPECT_TRUE (row.choices.isEmpty());
        EXPECT_EQ (row.defaultValue, 0.0f);
        // An unfilled row is a choice row with range 0 to 1 and step 0. RowsAsListed expects
        // choice and bool rows to keep that range.
        EXPECT_EQ (row.kind, choiceKind);
        expectRange (row.range, 1.0f, 0.0f);
    }

    // Iterating the table covers exactly numRows rows.
    EXPECT_EQ (std::distance (fresh->begin(), fresh->end()), TControllers::numRows);
}

TEST (ControllerTable, NormalisesPlainValuesByKind)
{
    PrepareControllers();

    struct Case
    {
        const char* paramId;
        float plain, normalised;
    };

    // Float rows divide by 1023, choice rows by their choice count minus one, and bool rows by 1.
    // So MOD1_SRC 3 gives 3/12 = 0.25, MOD2_DEST 7 gives 7/7 = 1, EG1_RETRIG 1 gives 1/2 = 0.5,
    // and FLT_EGSOURCE 1 gives 1/1 = 1.
    const Case cases[] =
    {
        { "MOD1_COARSE", 511.0f, 511.0f / 1023.0f },   // 0.4995112
        { "OSC1_SEMITONES", 512.0f, 512.0f / 1023.0f }, // 0.5004888
        { "FLT_CUTOFF", 1023.0f, 1.0f },
        { "FLT_CUTOFF", 0.0f, 0.0f },
        { "MOD1_SRC", 12.0f, 1.0f },
        { "MOD1_SRC", 3.0f, 0.25f },
        { "MOD2_DEST", 7.0f, 1.0f },
        { "FLT_EGSOURCE", 1.0f, 1.0f },
        { "EG1_RETRIG", 1.0f, 0.5f },
        { "LFO_SYNC", 1.0f, 1.0f },
        { "LFO_SYNC", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.paramId) + " at " + std::to_string (c.plain));
        // find is dereferenced directly; every ID in the cases exists in the table.
        EXPECT_FLOAT_EQ (normalisedFromPlain (*Controllers.find (c.paramId), c.plain), c.normalised);
    }

    // Checks the decimals noted beside the cases above, within a tolerance of 1e-7.
    EXPECT_NEAR (normalisedFromPlain (*Controllers.find ("MOD1_FINE"), 511.0f), 0.4995112f, 1.0e-7f);
    EXPECT_NEAR (normalisedFromPlain (*Controllers.find ("OSC1_DETUNE"), 512.0f), 0.5004888f, 1.0e-7f);
}

namespace
{
    // Two processors built on two threads both prepare the table; neither may see a row being
    // written. The exit code: 0 when both read the same full table, 2 when it was filled before.
    int prepareOnTwoThreads()
    {
        // Under gtest's threadsafe death-test style the child process re-executes this program and
        // runs only this test, so row 0 should still be empty. A filled table returns 2, so a race
        // that never happened cannot pass.
        if (! Controllers[0].paramId.isEmpty())
            return 2;

        // Each thread counts itself in and spins until both have, so the two PrepareControllers
        // calls start at nearly the same moment.
        std::atomic<int> ready { 0 };
        // One vector per thread, so the threads never write to the same storage; the vectors are
        // compared only after both joins.
        std::vector<juce::String> seen[2];

        const auto prepareAndRead = [&] (int which)
        {
            ++ready;

            while (ready.load() < 2)
                std::this_thread::yield();

            PrepareControllers();

            // Each entry joins the ID with the choice count, such as "MOD1_SRC/13", so a
            // half-written row or a doubled list shows up as a difference.
            for (const auto& row : Controllers)
                seen[which].push_back (row.paramId + "/" + juce::String (row.choices.size()));
        };

        std::thread a (prepareAndRead, 0), b (prepareAndRead, 1);
        a.join();
        b.join();

        // Index 12 is MOD1_SRC with its 13 sources; the front and back entries are rows 0 and 94.
        return seen[0] == seen[1] && seen[0].front() == "MOD1_COARSE/0" && seen[0][12] == "MOD1_SRC/13"
            && seen[0].back() == "VIBR_RATE/0" ? 0 : 1;
    }
} // namespace

TEST (ControllerTableConcurrent, TwoThreadsPrepareAtOnce)
{
    // In this process the table was filled long ago: the race runs in a new process of this
    // program, in which nothing has prepared the table yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // std::_Exit ends the child at once, without atexit handlers or static destructors, so only
    // the returned code decides the outcome, and it must be 0.
    EXPECT_EXIT (std::_Exit (prepareOnTwoThreads()), ::testing::ExitedWithCode (0), "");
}
