/*
 * Spells out, by hand, the 95 parameters a host must see in host index order, each with its id,
 * name, normalised default and step count, and the eight groups that cut those rows into
 * consecutive runs. The two arrays depend on each other: the group counts add up to the row count
 * (24 + 34 + 8 + 4 + 4 + 14 + 6 + 1 = 95), and each group's rows begin where the previous group's
 * end. Adding, removing or moving a parameter therefore means editing the row, its group's count
 * and the array size together.
 */
#pragma once

#include <array>

/** What a host must see of the plug-in's parameters, written out here rather than taken from the
    plug-in's code, so that a fault in the controller table or the layout cannot cancel itself out.
    Rows are in host index order. The default is normalised; steps is the number of values a host
    can step through: the choice count, 2 for a switch; a continuous parameter publishes no steps.
*/
namespace Expected
{
    // One expected row; every field is a compile-time constant, so the whole table stays
    // constexpr.
    struct Parameter
    {
        // Compared as text, so the spelling and case must match exactly.
        const char* id;
        const char* name;
        // Normalised to 0..1, so 1.0f is the top of the range, as for FLT_CUTOFF and AMP_VOLUME,
        // whatever their plain ranges are.
        float defaultValue;
        // Either a choice count, toggle, or cont.
        int steps;
    };

    // 511 out of 1023, roughly 0.49951, the default of the coarse, fine and filter amount rows; it
    // sits just below one half.
    constexpr float mid511 = 511.0f / 1023.0f;
    // 512 out of 1023, roughly 0.50049, just above one half; the two differ by about 0.001, so a
    // comparison looser than that cannot tell the detune, semitone and slope rows from the coarse
    // and fine ones.
    constexpr float mid512 = 512.0f / 1023.0f;

    // As the largest int it cannot be mistaken for any choice count below.
    constexpr int cont = 0x7fffffff;  // JUCE's count for a parameter without steps
    // A switch has two values, off and on.
    constexpr int toggle = 2;
    // Choice counts, each shared by every row of its kind: sources, for instance, serves both the
    // source and the modulator row of all four mod slots.
    constexpr int sources = 13, destinations = 8, waveModes = 4, keyboardModes = 4, oscRetrigs = 3,
                  envSources = 2, envRetrigs = 3, lfoForms = 4, lfoRetrigs = 3;

    // The size must equal the rows written: more rows fail to compile, but fewer compile silently
    // and leave trailing rows value-initialised with null id and name. Rows follow host order
    // rather than section layout, so OSC1_FMDEPTH and OSC3_FMDEPTH come after all of OSC4's rows,
    // still inside the OSC group.
    constexpr std::array<Parameter, 95> parameters
    { {
        // MOD GROUP
        { "MOD1_SRC",        "Source1",          0.0f,   sources },
        { "MOD1_CTRL",       "Modulator1",       0.0f,   sources },
        { "MOD1_COARSE",     "Coarse1",          mid511, cont },
        { "MOD1_FINE",       "Fine1",            mid511, cont },
        { "MOD1_BIPOLAR",    "Bipolar1",         0.0f,   toggle },
        { "MOD1_DEST",       "Destination1",     0.0f,   destinations },
        { "MOD2_SRC",        "Source2",          0.0f,   sources },
        { "MOD2_CTRL",       "Modulator2",       0.0f,   sources },
        { "MOD2_COARSE",     "Coarse2",          mid511, cont },
        { "MOD2_FINE",       "Fine2",            mid511, cont },
        { "MOD2_BIPOLAR",    "Bipolar2",         0.0f,   toggle },
        { "MOD2_DEST",       "Destination2",     0.0f,   destinations },
        { "MOD3_SRC",        "Source3",          0.0f,   sources },
        { "MOD3_CTRL",       "Modulator3",       0.0f,   sources },
        { "MOD3_COARSE",     "Coarse3",          mid511, cont },
        { "MOD3_FINE",       "Fine3",            mid511, cont },
        { "MOD3_BIPOLAR",    "Bipolar3",         0.0f,   toggle },
        { "MOD3_DEST",       "Destination3",     0.0f,   destinations },
        { "MOD4_SRC",        "Source4",          0.0f,   sources },
        { "MOD4_CTRL",       "Modulator4",       0.0f,   sources },
        { "MOD4_COARSE",     "Coarse4",          mid511, cont },
        { "MOD4_FINE",       "Fine4",            mid511, cont },
        { "MOD4_BIPOLAR",    "Bipolar4",         0.0f,   toggle },
        { "MOD4_DEST",       "Destination4",     0.0f,   destinations },

        // OSC GROUP
        { "OSC1_WAVEMODE",   "OSC1 Wavemode",    0.0f,   waveModes },
        { "OSC1_DETUNE",     "OSC1 Detune",      mid512, cont },
        { "OSC1_SEMITONES",  "OSC1 Semitones",   mid512, cont },
        { "OSC1_WAVESHAPE",  "OSC1 Waveshape",   0.0f,   cont },
        { "OSC1_PHASE",      "OSC1 Phase",       0.0f,   cont },
        { "MIX_LEVEL1",      "OSC Level1",       0.0f,   cont },
        { "OSC1_RETRIG",     "OSC1 Retrig",      0.0f,   toggle },
        { "OSC1_MODULATION", "OSC1 Modulation",  0.0f,   toggle },
        { "OSC2_WAVEMODE",   "OSC2 Wavemode",    0.0f,   waveModes },
        { "OSC2_DETUNE",     "OSC2 Detune",      mid512, cont },
        { "OSC2_SEMITONES",  "OSC2 Semitones",   mid512, cont },
        { "OSC2_WAVESHAPE",  "OSC2 Waveshape",   0.0f,   cont },
        { "OSC2_PHASE",      "OSC2 Phase",       0.0f,   cont },
        { "MIX_LEVEL2",      "OSC Level2",       0.0f,   cont },
        { "OSC2_RETRIG",     "OSC2 Retrig",      0.0f,   toggle },
        { "OSC2_MODULATION", "OSC2 Modulation",  0.0f,   toggle },
        { "OSC3_WAVEMODE",   "OSC3 Wavemode",    0.0f,   waveModes },
        { "OSC3_DETUNE",     "OSC3 Detune",      mid512, cont },
        { "OSC3_SEMITONES",  "OSC3 Semitones",   mid512, cont },
        { "OSC3_WAVESHAPE",  "OSC3 Waveshape",   0.0f,   cont },
        { "OSC3_PHASE",      "OSC3 Phase",       0.0f,   cont },
        { "MIX_LEVEL3",      "OSC Level3",       0.0f,   cont },
        { "OSC3_RETRIG",     "OSC3 Retrig",      0.0f,   toggle },
        { "OSC3_MODULATION", "OSC3 Modulation",  0.0f,   toggle },
        { "OSC4_WAVEMODE",   "OSC4 Wavemode",    0.0f,   waveModes },
        { "OSC4_DETUNE",     "OSC4 Detune",      mid512, cont },
        { "OSC4_SEMITONES",  "OSC4 Semitones",   mid512, cont },
        { "OSC4_WAVESHAPE",  "OSC4 Waveshape",   0.0f,   cont },
        { "OSC4_PHASE",      "OSC4 Phase",       0.0f,   cont },
        { "MIX_LEVEL4",      "OSC Level4",       0.0f,   cont },
        { "OSC4_RETRIG",     "OSC4 Retrig",      0.0f,   toggle },
        { "OSC4_MODULATION", "OSC4 Modulation",  0.0f,   toggle },
        { "OSC1_FMDEPTH",    "OSC1 FM Depth",    0.0f,   cont },
        { "OSC3_FMDEPTH",    "OSC3 FM Depth",    0.0f,   cont },

        // OSCS GROUP
        { "OSCS_PBRANGE",    "PB Range",         0.0f,   cont },
        { "OSCS_PORTATIME",  "Portamento",       0.0f,   cont },
        { "OSCS_ENVA",       "OSCS ENVA",        0.0f,   cont },
        { "OSCS_ENVD",       "OSCS ENVD",        0.0f,   cont },
        { "KBD_MODE",        "KBD MODE",         0.0f,   keyboardModes },
        { "OSCS_ENVSUSEN",   "OSCS ENV SUS EN",  0.0f,   toggle },
        { "OSCS_LEGATOEN",   "OSCS Legato",      0.0f,   toggle },
        { "OSCS_ENVRETRIG",  "OSCS_ENV Retrig",  0.0f,   oscRetrigs },

        // VCF GROUP
        { "FLT_CUTOFF",      "FLT Cutoff",       1.0f,   cont },
        { "FLT_RESONANCE",   "FLT Resonance",    0.0f,   cont },
        { "FLT_AMOUNT",      "Filter Amount",    mid511, cont },
        { "FLT_EGSOURCE",    "Filter Source",    0.0f,   envSources },

        // VCA GROUP
        { "AMP_AMOUNT",      "Amplifire Amount", 0.0f,   cont },
        { "AMP_DRIVE",       "Drive",            0.0f,   cont },
        { "AMP_EGSOURCE",    "Amplifire Source", 0.0f,   envSources },
        { "AMP_VOLUME",      "Volume",           1.0f,   cont },

        // EG GROUP
        { "EG1_HOLD",        "EG1 Hold",         0.0f,   cont },
        { "EG1_ATTACK",      "EG1 Attack",       0.0f,   cont },
        { "EG1_DECAY",       "EG1 Decay",        0.0f,   cont },
        { "EG1_SUSTAIN",     "EG1 Sustain",      0.0f,   cont },
        { "EG1_RELEASE",     "EG1 Release",      0.0f,   cont },
        { "EG1_RETRIG",      "EG1 Retrig",       0.0f,   envRetrigs },
        { "EG1_CYCLE",       "EG1 Cycle",        0.0f,   toggle },
        { "EG2_HOLD",        "EG2 Hold",         0.0f,   cont },
        { "EG2_ATTACK",      "EG2 Attack",       0.0f,   cont },
        { "EG2_DECAY",       "EG2 Decay",        0.0f,   cont },
        { "EG2_SUSTAIN",     "EG2 Sustain",      0.0f,   cont },
        { "EG2_RELEASE",     "EG2 Release",      0.0f,   cont },
        { "EG2_RETRIG",      "EG2 Retrig",       0.0f,   envRetrigs },
        { "EG2_CYCLE",       "EG2 Cycle",        0.0f,   toggle },

        // LFO GROUP
        { "LFO_RATE",        "LFO Rate",         0.0f,   cont },
        { "LFO_SLOPE",       "LFO Slope",        mid512, cont },
        { "LFO_FORM",        "LFO Form",         0.0f,   lfoForms },
        { "LFO_PHASE",       "LFO Phase",        0.0f,   cont },
        { "LFO_RETRIG",      "LFO Retrig",       0.0f,   lfoRetrigs },
        { "LFO_SYNC",        "LFO Sync",         0.0f,   toggle },

        // FX GROUP
        { "VIBR_RATE",       "Vibrato Rate",     0.0f,   cont },
    } };

    // A named run of consecutive rows; a group's first row is the sum of the counts before it, so
    // the VCF group starts at row 24 + 34 + 8 = 66, FLT_CUTOFF.
    struct Group
    {
        // Compared as text with the host's group name.
        const char* name;
        // Number of rows in the run; changing one count shifts the start of every later group.
        int count;
    };

    /** The host's parameter tree: one group per section, in host order, holding consecutive rows. */
    constexpr std::array<Group, 8> groups
    { {
        { "MOD GROUP",  24 },
        { "OSC GROUP",  34 },
        { "OSCS GROUP",  8 },
        { "VCF GROUP",   4 },
        { "VCA GROUP",   4 },
        { "EG GROUP",   14 },
        { "LFO GROUP",   6 },
        { "FX GROUP",    1 },
    } };
} // namespace Expected
