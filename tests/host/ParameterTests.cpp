/*
 * Checks the hosted instance's parameters against the Expected tables: the first ones in index
 * order with their VST3 IDs, names, defaults and step counts, the top-level groups with their
 * names and consecutive members, and the text shown for sample values of choice parameters.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"

namespace
{
    // The VST3 identifier a host stores with its automation: the string ID's hash, top bit cleared,
    // as JUCE's wrapper makes it. It changes whenever the string ID does.
    juce::String vst3ParameterId (const char* paramId)
    {
        // hashCode gives a signed int; cast to unsigned and masked, it lies in 0 to 2^31-1 and is
        // written as decimal text, the form compared against getParameterID.
        return juce::String ((juce::uint32) juce::String (paramId).hashCode() & 0x7fffffffu);
    }
} // namespace

TEST (HostedParameters, TheNinetyFiveComeFirstInLayoutOrder)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    // Further parameters after the expected ones are allowed; only the first
    // Expected::parameters.size() are checked.
    ASSERT_GE (parameters.size(), (int) Expected::parameters.size());

    for (size_t i = 0; i < Expected::parameters.size(); ++i)
    {
        const auto& expected = Expected::parameters[i];
        SCOPED_TRACE (juce::String (expected.id) + " at index " + juce::String (i));

        // A parameter that is not a HostedAudioProcessorParameter fails this index, with its ID in
        // the trace.
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterIndex(), (int) i);
        EXPECT_EQ (parameter->getParameterID(), vst3ParameterId (expected.id));
        EXPECT_EQ (parameter->getName (128), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6);
        EXPECT_EQ (parameter->getNumSteps(), expected.steps);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST (HostedParameters, GroupsHoldTheirSectionsInOrder)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    // Only the direct subgroups of the tree's root are compared, not groups nested inside them.
    const auto groups = plugin->getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), (int) Expected::groups.size());

    // The index keeps counting across groups, so the groups must cover consecutive indices in
    // order: with counts 3 and 2 the members must read 0, 1, 2 and then 3, 4.
    int index = 0;

    for (size_t g = 0; g < Expected::groups.size(); ++g)
    {
        SCOPED_TRACE (Expected::groups[g].name);
        EXPECT_EQ (groups[(int) g]->getName(), Expected::groups[g].name);

        // Recursive, so parameters in a group's own subgroups count towards its total and its run
        // of indices.
        const auto members = groups[(int) g]->getParameters (true);
        ASSERT_EQ (members.size(), Expected::groups[g].count);

        for (auto* member : members)
            EXPECT_EQ (member->getParameterIndex(), index++);
    }
}

TEST (HostedParameters, ChoicesShowTheirTexts)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        int index;
        float value;
        const char* text;
    };

    // Each case is a parameter index, a normalised value, and the text getText must give for that
    // value; the trailing comment names the parameter at that index.
    const Case cases[] = {
        { 0,  0.0f,        "BYPASS" },     // MOD1_SRC
        { 0,  1.0f,        "CV-4" },
        { 0,  6.0f / 12,   "WHELL" },
        { 5,  1.0f,        "LFO RATE" },   // MOD1_DEST
        { 24, 1.0f / 3,    "PULSE" },      // OSC1_WAVEMODE
        { 62, 1.0f,        "POLY-2" },     // KBD_MODE
        { 65, 1.0f,        "MUTE" },       // OSCS_ENVRETRIG
        { 69, 1.0f,        "EG-2" },       // FLT_EGSOURCE
        { 79, 1.0f,        "KEYUPDOWN" },  // EG1_RETRIG
        { 90, 2.0f / 3,    "S'N'H" },      // LFO_FORM
        { 92, 1.0f,        "ONE-SHOT" },   // LFO_RETRIG
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Expected::parameters[(size_t) c.index].id + juce::String (" at ") + juce::String (c.value));
        EXPECT_EQ (plugin->getParameters()[c.index]->getText (c.value, 64), c.text);
    }
}
