/*
 * Builds the process-wide controller table from a compact rule table, expanding each family into
 * numbered rows with IDs, names, captions, ranges and choices. PrepareControllers runs that fill
 * once per process; after that, indexOf and find look rows up by ID, and normalisedFromPlain
 * scales a plain value according to the row's kind. SwitchParameter wraps JUCE's bool parameter so
 * that it always reports 0 or 1. When a writer gives any other value, it queues an async update
 * that sends the snapped value back. Rows must be filled before anything reads them.
 */
#include "core/Params.h"

#include <mutex>

// Default-constructed rows; every row stays empty until PrepareControllers runs fillTable.
TControllers Controllers;

namespace
{
    // Choice texts in list order: the list index is the plain value.
    const char* const sourceList[]       = { "BYPASS", "EG1", "EG2", "VIBRATO", "LFO", "VELOCITY", "WHELL",
                                             "AFTERTOUCH", "KEYTRACK", "CV-1", "CV-2", "CV-3", "CV-4" };
    const char* const destinationList[]  = { "OFF", "VCF CUTOFF", "VCA LEVEL", "OSC FREQ", "OSC PWM",
                                             "OSC 2-1 FM", "OSC 4-3 FM", "LFO RATE" };
    const char* const waveModeList[]     = { "BASIC", "PULSE", "ENSEMBLE", "NOISE" };
    const char* const keyboardModeList[] = { "MONO", "DUO", "POLY-1", "POLY-2" };
    const char* const oscRetrigList[]    = { "OFF", "ON", "MUTE" };
    const char* const egSourceList[]     = { "EG-1", "EG-2" };
    const char* const egRetrigList[]     = { "OFF", "KEYDOWN", "KEYUPDOWN" };
    const char* const lfoFormList[]      = { "TRI-RAMP", "PULSE", "S'N'H", "NOISE" };
    const char* const lfoRetrigList[]    = { "OFF", "RETRIG", "ONE-SHOT" };

    // A pointer to a static text array plus its length, so a rule carries any list without
    // copying; texts stays null and size 0 where no list applies.
    struct ChoiceList
    {
        const char* const* texts = nullptr;
        int size = 0;
    };

    // N is deduced from the array reference, so the size always matches the array: list
    // (waveModeList) gives size 4.
    template <size_t N>
    constexpr ChoiceList list (const char* const (&texts)[N]) { return { texts, (int) N }; }

    // The empty list for float and bool rules; fillRow reads choices only for choiceKind.
    constexpr ChoiceList none {};

    /*  One line per family or single parameter. A family of `count` members puts the instance number n
        between the prefixes and suffixes, and member n at row `firstRow + n - 1`; a count of 0 is a single
        parameter whose ID and name are the prefix alone. A null label means the ID is the caption.
        The envelope families have two members on interleaved rows: EG1 on the even row, EG2 on the next.
    */
    struct FamilyRule
    {
        int firstRow, count;
        const char* idPrefix;
        const char* idSuffix;
        const char* namePrefix;
        const char* nameSuffix;
        const char* label;
        // Decides which of range and choices fillRow sets for the row.
        ControllerKind kind;
        // A plain value: the choice index for choice rows, a point on 0..1023 for float rows,
        // nonzero meaning on for bool rows.
        float defaultValue;
        ChoiceList choices;
    };

    // Taken case by case, the rules cover rows 0 to 94 exactly once, so all 95 rows are filled. A
    // new rule must claim free rows below numRows, because Controllers[] does no bounds check.
    const FamilyRule familyRules[] =
    {
        //  row cnt  ID prefix          ID suffix      name prefix          name suffix     label       kind        default  choices
        // Modulation slots
        {   0,  4,  "MOD",             "_COARSE",     "Coarse",            "",             "Coarse",    floatKind,  511.0f,  none },
        {   4,  4,  "MOD",             "_FINE",       "Fine",              "",             "Fine",      floatKind,  511.0f,  none },
        {   8,  4,  "MOD",             "_BIPOLAR",    "Bipolar",           "",             "Bipolar",   boolKind,     0.0f,  none },
        {  12,  4,  "MOD",             "_SRC",        "Source",            "",             "Source",    choiceKind,   0.0f,  list (sourceList) },
        {  16,  4,  "MOD",             "_CTRL",       "Modulator",         "",             "Modulator", choiceKind,   0.0f,  list (sourceList) },
        {  20,  4,  "MOD",             "_DEST",       "Destination",       "",             "Destination", choiceKind, 0.0f,  list (destinationList) },
        // Oscillators
        {  24,  4,  "OSC",             "_SEMITONES",  "OSC",               " Semitones",   "SemTon",    floatKind,  512.0f,  none },
        {  28,  4,  "OSC",             "_DETUNE",     "OSC",               " Detune",      "Detune",    floatKind,  512.0f,  none },
        {  32,  4,  "OSC",             "_WAVEMODE",   "OSC",               " Wavemode",    "Wavemode",  choiceKind,   0.0f,  list (waveModeList) },
        {  36,  4,  "OSC",             "_RETRIG",     "OSC",               " Retrig",      "Retrig",    boolKind,     0.0f,  none },
        {  40,  4,  "OSC",             "_WAVESHAPE",  "OSC",               " Waveshape",   "Shape",     floatKind,    0.0f,  none },
        {  44,  4,  "OSC",             "_PHASE",      "OSC",               " Phase",       "Phase",     floatKind,    0.0f,  none },
        {  48,  0,  "OSC1_FMDEPTH",    "",            "OSC1 FM Depth",     "",             "FM 2-1",    floatKind,    0.0f,  none },
        {  49,  0,  "OSC3_FMDEPTH",    "",            "OSC3 FM Depth",     "",             "FM 4-3",    floatKind,    0.0f,  none },
        {  50,  4,  "OSC",             "_MODULATION", "OSC",               " Modulation",  "Mod",       boolKind,     0.0f,  none },
        // Oscillator common
        {  54,  0,  "KBD_MODE",        "",            "KBD MODE",          "",             "KBDMod",    choiceKind,   0.0f,  list (keyboardModeList) },
        {  55,  0,  "OSCS_PORTATIME",  "",            "Portamento",        "",             "PortA",     floatKind,    0.0f,  none },
        {  56,  0,  "OSCS_LEGATOEN",   "",            "OSCS Legato",       "",             "Legato",    boolKind,     0.0f,  none },
        {  57,  0,  "OSCS_ENVA",       "",            "OSCS ENVA",         "",             "Env A",     floatKind,    0.0f,  none },
        {  58,  0,  "OSCS_ENVD",       "",            "OSCS ENVD",         "",             "Env D",     floatKind,    0.0f,  none },
        {  59,  0,  "OSCS_ENVSUSEN",   "",            "OSCS ENV SUS EN",   "",             "Sustain",   boolKind,     0.0f,  none },
        {  60,  0,  "OSCS_ENVRETRIG",  "",            "OSCS_ENV Retrig",   "",             "Retrig",    choiceKind,   0.0f,  list (oscRetrigList) },
        {  61,  0,  "OSCS_PBRANGE",    "",            "PB Range",          "",             "PBRang",    floatKind,    0.0f,  none },
        {  62,  4,  "MIX_LEVEL",       "",            "OSC Level",         "",             "Level",     floatKind,    0.0f,  none },
        // Filter and amplifier
        {  66,  0,  "FLT_CUTOFF",      "",            "FLT Cutoff",        "",             "Cutoff",    floatKind, 1023.0f,  none },
        {  67,  0,  "FLT_RESONANCE",   "",            "FLT Resonance",     "",             "Res",       floatKind,    0.0f,  none },
        {  68,  0,  "FLT_EGSOURCE",    "",            "Filter Source",     "",             "Source",    choiceKind,   0.0f,  list (egSourceList) },
        {  69,  0,  "FLT_AMOUNT",      "",            "Filter Amount",     "",             "Amount",    floatKind,  511.0f,  none },
        {  70,  0,  "AMP_DRIVE",       "",            "Drive",             "",             "Drive",     floatKind,    0.0f,  none },
        {  71,  0,  "AMP_EGSOURCE",    "",            "Amplifire Source",  "",             "Source",    choiceKind,   0.0f,  list (egSourceList) },
        {  72,  0,  "AMP_AMOUNT",      "",            "Amplifire Amount",  "",             "Amount",    floatKind,    0.0f,  none },
        {  73,  0,  "AMP_VOLUME",      "",            "Volume",            "",             "Volume",    floatKind, 1023.0f,  none },
        // Envelope generators, EG1 and EG2 interleaved
        {  74,  2,  "EG",              "_HOLD",       "EG",                " Hold",        nullptr,     floatKind,    0.0f,  none },
        {  76,  2,  "EG",              "_ATTACK",     "EG",                " Attack",      nullptr,     floatKind,    0.0f,  none },
        {  78,  2,  "EG",              "_DECAY",      "EG",                " Decay",       nullptr,     floatKind,    0.0f,  none },
        {  80,  2,  "EG",              "_SUSTAIN",    "EG",                " Sustain",     nullptr,     floatKind,    0.0f,  none },
        {  82,  2,  "EG",              "_RELEASE",    "EG",                " Release",     nullptr,     floatKind,    0.0f,  none },
        {  84,  2,  "EG",              "_RETRIG",     "EG",                " Retrig",      "Retrig",    choiceKind,   0.0f,  list (egRetrigList) },
        {  86,  2,  "EG",              "_CYCLE",      "EG",                " Cycle",       "Cycle",     boolKind,     0.0f,  none },
        // LFO and vibrato
        {  88,  0,  "LFO_RATE",        "",            "LFO Rate",          "",             "Rate",      floatKind,    0.0f,  none },
        {  89,  0,  "LFO_SLOPE",       "",            "LFO Slope",         "",             "Slope",     floatKind,  512.0f,  none },
        {  90,  0,  "LFO_FORM",        "",            "LFO Form",          "",             "Form",      choiceKind,   0.0f,  list (lfoFormList) },
        {  91,  0,  "LFO_PHASE",       "",            "LFO Phase",         "",             "Phase",     floatKind,    0.0f,  none },
        {  92,  0,  "LFO_RETRIG",      "",            "LFO Retrig",        "",             "Retrig",    choiceKind,   0.0f,  list (lfoRetrigList) },
        {  93,  0,  "LFO_SYNC",        "",            "LFO Sync",          "",             "Sync",      boolKind,     0.0f,  none },
        {  94,  0,  "VIBR_RATE",       "",            "Vibrato Rate",      "",             "VibrRate",  floatKind,    0.0f,  none },
    };

    void fillRow (TController& row, const FamilyRule& rule, const juce::String& instance)
    {
        // The rule at row 24 with instance "2" gives the ID "OSC2_SEMITONES" and the name "OSC2
        // Semitones"; a single rule with an empty instance gives just its prefix, such as
        // "FLT_CUTOFF".
        row.paramId = rule.idPrefix + instance + rule.idSuffix;
        row.name = rule.namePrefix + instance + rule.nameSuffix;
        // Only the EG timing rules have a null label, so their caption is the ID itself, such as
        // "EG1_HOLD".
        row.label = rule.label != nullptr ? juce::String (rule.label) : row.paramId;
        row.defaultValue = rule.defaultValue;
        row.kind = rule.kind;

        // Float rows span 0 to 1023 in whole steps with linear skew; other kinds keep the
        // default-constructed range.
        if (rule.kind == floatKind)
            row.range = juce::NormalisableRange<float> (0.0f, 1023.0f, 1.0f, 1.0f);

        // The texts are copied in order, so a choice's list index is its plain value.
        if (rule.kind == choiceKind)
            row.choices = juce::StringArray (rule.choices.texts, rule.choices.size);
    }

    void fillTable()
    {
        for (const auto& rule : familyRules)
        {
            if (rule.count == 0)
            {
                // An empty instance, so the ID and name are the prefix followed by an empty
                // suffix.
                fillRow (Controllers[rule.firstRow], rule, {});
                continue;
            }

            // Members are numbered from 1: the rule at row 0 fills MOD1_COARSE through MOD4_COARSE
            // on rows 0 to 3.
            for (int n = 1; n <= rule.count; ++n)
                fillRow (Controllers[rule.firstRow + n - 1], rule, juce::String (n));
        }
    }
} // namespace

void PrepareControllers()
{
    // Rows are read without locks on several threads once a processor exists, so they are written
    // exactly once per process, even when two processors are built at the same time.
    static std::once_flag filled;
    // call_once makes concurrent callers wait until fillTable returns, so a second processor never
    // reads a half-filled table; later calls return at once.
    std::call_once (filled, fillTable);
}

int TControllers::indexOf (const juce::String& paramId) const noexcept
{
    // A linear string comparison over all 95 rows that returns the first match.
    for (int i = 0; i < numRows; ++i)
        if (rows[(size_t) i].paramId == paramId)
            return i;

    return -1;
}

const TController* TControllers::find (const juce::String& paramId) const noexcept
{
    const auto index = indexOf (paramId);
    // nullptr exactly when indexOf gives -1.
    return index >= 0 ? &rows[(size_t) index] : nullptr;
}

float normalisedFromPlain (const TController& row, float plainValue) noexcept
{
    switch (row.kind)
    {
        case floatKind:
            // Divides by the larger end of the range, which is 1023 for filled float rows: a plain
            // 511 gives about 0.4995.
            return plainValue / juce::jmax (row.range.end, row.range.start);

        case choiceKind:
            // Index over last index: plain 2 in the four-entry waveModeList gives 2/3, about
            // 0.667. A list with one entry or none gives 0 instead of dividing by zero.
            return row.choices.size() > 1 ? plainValue / (float) (row.choices.size() - 1) : 0.0f;

        case boolKind:
            // Passed through unchanged, so it is 0 or 1 only if the caller gives 0 or 1.
            return plainValue;
    }

    // Reached only for a kind outside the three enumerators.
    return 0.0f;
}

//==============================================================================
SwitchParameter::SwitchParameter (const juce::String& paramId, const juce::String& name, bool defaultValue)
    : AudioParameterBool (paramId, name, defaultValue)
{
    // Listening to itself means every write, from any thread, reaches parameterValueChanged with
    // the value as written.
    addListener (this);
}

SwitchParameter::~SwitchParameter()
{
    // The pending update is cancelled before the listener is removed, so no queued
    // handleAsyncUpdate runs on a destroyed object.
    cancelPendingUpdate();
    removeListener (this);
}

float SwitchParameter::getValue() const
{
    // get() reads the stored value as on from 0.5 upwards, so a host write of 0.76 reads back as
    // 1.0 here.
    return get() ? 1.0f : 0.0f;
}

void SwitchParameter::parameterValueChanged (int, float writtenValue)
{
    // An exact 0 or 1 needs no correction. Any other value, such as 0.76, queues an update, and
    // several writes before it runs coalesce into one.
    if (writtenValue != 0.0f && writtenValue != 1.0f)
        triggerAsyncUpdate();
}

void SwitchParameter::handleAsyncUpdate()
{
    // The host keeps the value it wrote until it hears another.
    beginChangeGesture();
    // Sends getValue(), which is always 0 or 1. When this listener hears it, parameterValueChanged
    // queues nothing more. The gesture brackets the message so the host records it as a change.
    sendValueChangedMessageToListeners (getValue());
    endChangeGesture();
}
