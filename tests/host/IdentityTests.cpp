/*
 * Checks that an instance hosted through HostedPlugin reports the scan description, bus layout,
 * MIDI flags and tail length expected of the instrument, publishes one named program, and keeps
 * its parameter values apart from a second instance. The program names are read below JUCE's
 * AudioPluginInstance: an extensions visitor hands over the raw VST3 component, whose IUnitInfo
 * interface lists every program list and each program's name.
 */
#include "HostedPlugin.h"

// Only the SDK's interface declarations are wanted here, for IComponent and IUnitInfo.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace
{
    /** The program list as the plug-in publishes it through its VST3 unit interface. */
    juce::StringArray publishedProgramNames (juce::AudioPluginInstance& instance)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            // Called only for a VST3 instance; for any other format component stays null and the
            // caller returns an empty list.
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        instance.getExtensions (visitor);

        juce::StringArray names;
        Steinberg::Vst::IUnitInfo* units = nullptr;

        // A successful queryInterface adds a reference that release below gives back; when either
        // step fails nothing is held and the list is empty.
        if (visitor.component == nullptr
            || visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk)
            return names;

        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};

            // A list whose info cannot be read is skipped, and the remaining lists are still
            // searched.
            if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};

                // String128 holds zero-terminated UTF-16 characters, so it is read through JUCE's
                // UTF-16 pointer type; programs whose name cannot be read are left out.
                if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                    names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }

        units->release();
        return names;
    }
} // namespace

TEST (HostedPluginIdentity, ScanDescribesTheInstrument)
{
    const auto description = HostedPlugin::describe();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "ZORV Control");
    EXPECT_EQ (description.descriptiveName, "ZORV Control");
    EXPECT_EQ (description.manufacturerName, "VelmorantSoundCo");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedPluginIdentity, InstanceHasOneStereoOutputAndMidiBothWays)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "ZORV Control");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_FALSE (plugin->isMidiEffect());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);

    const auto* output = plugin->getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());
    EXPECT_TRUE (output->isEnabled());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

// Hosts list the program, and Steinberg's validator rejects a program without a name.
TEST (HostedPluginIdentity, OneProgramNamedDefault)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (publishedProgramNames (*plugin), juce::StringArray ("Default"));
}

TEST (HostedPluginIdentity, TwoInstancesLiveSideBySide)
{
    const auto first = HostedPlugin::load();
    const auto second = HostedPlugin::load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Only the first instance is changed; both then process a block, so the second reading 0.0
    // shows that the two share no parameter state.
    first->getParameters()[0]->setValueNotifyingHost (1.0f);
    HostedPlugin::process (*first, {});
    HostedPlugin::process (*second, {});

    EXPECT_FLOAT_EQ (first->getParameters()[0]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (second->getParameters()[0]->getValue(), 0.0f);
}
