#include "core/PresetManager.h"

#include "core/UntrustedXml.h"

namespace
{
    juce::File presetFolder()
    {
       #if JUCE_WINDOWS
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                   .getChildFile ("VST 3 Presets").getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);
       #elif JUCE_MAC
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Audio/Presets").getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);
       #else
        // The VST3 user-preset location on Linux.
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile (".vst3/presets").getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);
       #endif
    }

    struct FactoryValue
    {
        const char* paramId;
        float normalised;
    };

    // The factory sound; every other parameter keeps its default.
    const FactoryValue factoryValues[] =
    {
        { "EG1_DECAY",        754.0f / 1023.0f },
        { "EG1_SUSTAIN",      512.0f / 1023.0f },
        { "EG1_RELEASE",      160.0f / 1023.0f },
        { "EG2_DECAY",        512.0f / 1023.0f },
        { "EG2_SUSTAIN",      1.0f },
        { "EG2_RELEASE",      512.0f / 1023.0f },
        { "MOD4_SRC",         0.25f },
        { "MOD4_CTRL",        0.5f },
        { "MOD4_DEST",        3.0f / 7.0f },
        { "MOD4_FINE",        750.0f / 1023.0f },
        { "MOD4_BIPOLAR",     1.0f },
        { "OSC1_SEMITONES",   269.0f / 1023.0f },
        { "OSC1_WAVEMODE",    330.0f / 1023.0f },
        { "MIX_LEVEL1",       370.0f / 1023.0f },
        { "OSC1_MODULATION",  1.0f },
        { "OSC3_WAVEMODE",    2.0f / 3.0f },
        { "MIX_LEVEL3",       1.0f },
        { "OSC3_MODULATION",  1.0f },
        { "KBD_MODE",         1.0f / 3.0f },
        { "OSCS_PORTATIME",   1.0f },
        { "OSCS_ENVD",        1.0f },
        { "OSCS_ENVSUSEN",    1.0f },
        { "FLT_CUTOFF",       512.0f / 1023.0f },
        { "FLT_RESONANCE",    830.0f / 1023.0f },
        { "FLT_AMOUNT",       870.0f / 1023.0f },
        { "AMP_AMOUNT",       1.0f },
        { "AMP_VOLUME",       1.0f },
        { "LFO_RATE",         570.0f / 1023.0f },
    };

    const juce::Identifier idProperty ("id");
} // namespace

const juce::File PresetManager::defaultDirectory { presetFolder() };
const juce::String PresetManager::extension { "preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& stateToUse, MyPluginAudioProcessor* processorToUse)
    : processor (processorToUse)
    , valueTreeState (stateToUse)
{
    {
        // The name travels with saved states and preset files from the start.
        const juce::ScopedLock sl (processor->stateLock);
        currentPreset.referTo (valueTreeState.state.getPropertyAsValue (presetNameProperty, nullptr));
    }

    if (! defaultDirectory.exists())
        defaultDirectory.createDirectory();

    const auto file = defaultDirectory.getChildFile ("DefaultPreset." + extension);

    if (! file.existsAsFile())
        writeFactoryPreset (file);

    valueTreeState.state.addListener (this);
    loadPreset (file.getFileNameWithoutExtension());
    currentPresetName = "DefaultPreset";
}

PresetManager::~PresetManager()
{
    valueTreeState.state.removeListener (this);
}

void PresetManager::writeFactoryPreset (const juce::File& file)
{
    for (const auto& child : valueTreeState.state)
    {
        const auto paramId = child.getProperty (idProperty).toString();

        for (const auto& factory : factoryValues)
            if (paramId == factory.paramId)
                processor->setParameterValue (paramId, factory.normalised);
    }

    std::unique_ptr<juce::XmlElement> xml;
    {
        const juce::ScopedLock sl (processor->stateLock);
        xml = valueTreeState.copyState().createXml();
    }

    if (xml != nullptr)
        xml->writeTo (file);
}

//==============================================================================
juce::File PresetManager::getPresetFile (const juce::String& presetName)
{
    // Names come from outside (restored states, chosen files, files that other programs put in the
    // folder): the one thing refused is a name that would lead out of the folder.
    if (presetName.isEmpty() || presetName.containsAnyOf ("/\\") || presetName == "." || presetName == "..")
        return {};

    // Joined as text: getChildFile would take a leading "~" for the home folder.
    const juce::File file (defaultDirectory.getFullPathName() + juce::File::getSeparatorString() + presetName + "." + extension);

    if (file.getParentDirectory() != defaultDirectory)
        return {};

    return file;
}

juce::String PresetManager::presetNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const auto suffix = "." + extension;
    const auto hasSuffix = juce::File::areFileNamesCaseSensitive() ? fileName.endsWith (suffix)
                                                                   : fileName.endsWithIgnoreCase (suffix);

    return hasSuffix ? fileName.dropLastCharacters (suffix.length()) : fileName;
}

juce::StringArray PresetManager::getAllPresets() const
{
    auto files = defaultDirectory.findChildFiles (juce::File::findFiles, false, "*." + extension);

    std::vector<std::pair<juce::int64, juce::String>> byTime;

    for (const auto& file : files)
    {
        // Only what loading and deleting reach again by the name shown.
        const auto name = presetNameOf (file);

        if (getPresetFile (name) == file)
            byTime.emplace_back (file.getLastModificationTime().toMilliseconds(), name);
    }

    std::stable_sort (byTime.begin(), byTime.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray names;

    for (const auto& entry : byTime)
        names.add (entry.second);

    return names;
}

bool PresetManager::loadPreset (const juce::String& presetName)
{
    const auto file = getPresetFile (presetName);

    if (! file.existsAsFile())
        return false;

    const auto xml = UntrustedXml::parseFile (file);

    if (xml == nullptr)
        return false;

    auto preset = juce::ValueTree::fromXml (*xml);

    // A "value" that is not a number would reach the parameter as NaN: it counts as missing.
    for (auto fileChild : preset)
        if (std::isnan ((double) fileChild.getProperty ("value")))
            fileChild.removeProperty ("value", nullptr);

    {
        const juce::ScopedLock sl (processor->stateLock);

        // The store writes changed values into its tree only on its timer; a child that still holds a
        // value from before an edit would not change, and its parameter would keep the edit.
        valueTreeState.copyState();

        for (const auto& fileChild : preset)
        {
            // Only a "PARAM" child carries a parameter's value.
            if (! fileChild.hasType ("PARAM"))
                continue;

            auto stateChild = valueTreeState.state.getChildWithProperty (idProperty, fileChild.getProperty (idProperty));

            if (! stateChild.isValid())
                continue;

            // Only what differs is touched, so each parameter changes (and is sent) at most once.
            for (int i = stateChild.getNumProperties(); --i >= 0;)
            {
                const auto name = stateChild.getPropertyName (i);

                if (! fileChild.hasProperty (name))
                    stateChild.removeProperty (name, nullptr);
            }

            for (int i = 0; i < fileChild.getNumProperties(); ++i)
            {
                const auto name = fileChild.getPropertyName (i);
                stateChild.setProperty (name, fileChild.getProperty (name), nullptr);
            }
        }
    }

    setCurrentPreset (presetName);
    return true;
}

bool PresetManager::savePreset (const juce::String& presetName)
{
    const auto file = getPresetFile (presetName);

    if (file == juce::File())
        return false;

    juce::String previousName;
    std::unique_ptr<juce::XmlElement> xml;
    {
        const juce::ScopedLock sl (processor->stateLock);
        previousName = currentPreset.toString();
        currentPreset = presetName;
        xml = valueTreeState.copyState().createXml();
    }

    if (xml != nullptr && xml->writeTo (file))
        return true;

    // Nothing was saved: the sound is still the preset it was.
    setCurrentPreset (previousName);
    return false;
}

bool PresetManager::deletePreset (const juce::String& presetName)
{
    const auto file = getPresetFile (presetName);

    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    setCurrentPreset ({});
    return true;
}

bool PresetManager::importPreset (const juce::String& presetName, const juce::File& source)
{
    const auto file = getPresetFile (presetName);

    if (file == juce::File())
        return false;

    const auto xml = UntrustedXml::parseFile (source);
    return xml != nullptr && xml->writeTo (file);
}

juce::String PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock sl (processor->stateLock);
    return currentPreset.toString();
}

void PresetManager::setCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (processor->stateLock);
    currentPreset = name;
}

void PresetManager::valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged)
{
    currentPreset.referTo (treeWhichHasBeenChanged.getPropertyAsValue (presetNameProperty, nullptr));
}
