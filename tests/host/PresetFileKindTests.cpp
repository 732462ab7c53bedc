#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "../support/SpecialFiles.h"

// A named pipe with no writer standing as DefaultPreset: a new instance starts at once, as it does
// with a damaged DefaultPreset, and leaves the pipe as it is.
TEST (HostedPresetFiles, APipeAsTheDefaultPresetHoldsUpNoNewInstance)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets/VelmorantSoundCo/ZORV Control");
    const auto defaultPreset = folder.getChildFile ("DefaultPreset.preset");
    const juce::ScopeGuard writeTheFactorySoundAgain { [&defaultPreset] { defaultPreset.deleteFile(); } };
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (defaultPreset.deleteFile());
    ASSERT_TRUE (SpecialFiles::makePipe (defaultPreset));

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn ({ defaultPreset }, [&plugin] { plugin = HostedPlugin::load(); }));
    ASSERT_NE (plugin, nullptr);
    HostedPlugin::process (*plugin, {});

    for (size_t i = 0; i < Expected::parameters.size(); ++i)
        EXPECT_NEAR (plugin->getParameters()[(int) i]->getValue(), Expected::parameters[i].defaultValue, 1.0e-6) << Expected::parameters[i].id;

    EXPECT_EQ (SpecialFiles::kindOf (defaultPreset), "pipe");
}
