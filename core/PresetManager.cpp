#include "core/PresetManager.h"

#include "core/UntrustedFile.h"
#include "core/UntrustedValue.h"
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

    // The preset whose load or restore the current thread is applying: its changes are no edits.
    thread_local const PresetManager* applyingPreset = nullptr;

    // The file systems the presets live on take file names of up to 255 bytes, and a preset is
    // written through a temporary file whose name adds "_temp", eight hex digits and ".preset".
    constexpr int maxNameBytes = 255 - 20;

    /** A failure in words for the user: what could not be done with which preset, and why. */
    juce::Result failure (const juce::String& presetName, const char* what, const juce::String& why)
    {
        // A long name is cut: its start is what the user recognises.
        constexpr int maxShown = 40;
        const auto shown = presetName.length() > maxShown ? presetName.substring (0, maxShown) + "..." : presetName;
        const auto subject = presetName.isEmpty() ? juce::String ("The preset") : "\"" + shown + "\"";

        return juce::Result::fail (subject + " could not be " + what + ": " + why + ".");
    }
} // namespace

const juce::File PresetManager::defaultDirectory { presetFolder() };
const juce::String PresetManager::extension { "preset" };
const juce::String PresetManager::presetNameProperty { "presetName" };
const juce::Identifier PresetManager::presetEditedProperty { "presetEdited" };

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

    // A pipe, a device or a socket under the name is kept: the load refuses it.
    if (const auto kind = UntrustedFile::kindOf (file); kind == UntrustedFile::Kind::none || kind == UntrustedFile::Kind::folder)
        writeFactoryPreset (file);

    valueTreeState.state.addListener (this);
    loadPreset (file.getFileNameWithoutExtension());
}

PresetManager::~PresetManager()
{
    cancelPendingUpdate();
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
juce::Result PresetManager::checkName (const juce::String& presetName)
{
    // Names come from outside (restored states, chosen files, files that other programs put in the
    // folder): what is refused is a name that would lead out of the folder or make no file.
    if (presetName.isEmpty())
        return juce::Result::fail ("a preset needs a name");

    if (presetName.containsAnyOf ("/\\"))
        return juce::Result::fail ("a preset's name cannot hold \"/\" or \"\\\"");

    if (presetName == "." || presetName == "..")
        return juce::Result::fail ("a preset's name cannot be \".\" or \"..\"");

    if (presetName.getNumBytesAsUTF8() > (size_t) maxNameBytes)
        return juce::Result::fail ("the name is too long to be the name of a file");

    if (fileNamed (presetName).getParentDirectory() != defaultDirectory)
        return juce::Result::fail ("the name makes no file in the preset folder");

    return juce::Result::ok();
}

juce::File PresetManager::getPresetFile (const juce::String& presetName)
{
    return checkName (presetName).wasOk() ? fileNamed (presetName) : juce::File();
}

juce::File PresetManager::fileNamed (const juce::String& presetName)
{
    // Joined as text: getChildFile would take a leading "~" for the home folder.
    return juce::File (defaultDirectory.getFullPathName() + juce::File::getSeparatorString() + presetName + "." + extension);
}

juce::String PresetManager::presetNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const auto suffix = "." + extension;
    const auto hasSuffix = juce::File::areFileNamesCaseSensitive() ? fileName.endsWith (suffix)
                                                                   : fileName.endsWithIgnoreCase (suffix);

    return hasSuffix ? fileName.dropLastCharacters (suffix.length()) : fileName;
}

bool PresetManager::isPreset (const juce::XmlElement& document)
{
    // The root's name is not asked: a load ignores it, and files kept from elsewhere may name it otherwise.
    for (const auto* child : document.getChildWithTagNameIterator ("PARAM"))
        if (Controllers.find (child->getStringAttribute (idProperty)) != nullptr)
            return true;

    return false;
}

juce::StringArray PresetManager::getAllPresets() const
{
    auto files = defaultDirectory.findChildFiles (juce::File::findFiles, false, "*." + extension);

    std::vector<std::pair<juce::int64, juce::String>> byTime;

    for (const auto& file : files)
    {
        // Only what loading and deleting reach again by the name shown, and only what can be
        // read: a pipe, a device or a socket, or a link to one, is asked without being opened.
        const auto name = presetNameOf (file);

        if (getPresetFile (name) == file && UntrustedFile::isRegularFile (file))
            byTime.emplace_back (file.getLastModificationTime().toMilliseconds(), name);
    }

    std::stable_sort (byTime.begin(), byTime.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray names;

    for (const auto& entry : byTime)
        names.add (entry.second);

    return names;
}

juce::Result PresetManager::readPreset (const juce::File& file, const juce::String& whichFile,
                                        std::unique_ptr<juce::XmlElement>& document)
{
    // Asked before the file is opened: a pipe with no writer would hold the open for good.
    if (const auto kind = UntrustedFile::kindOf (file); kind == UntrustedFile::Kind::other)
        return juce::Result::fail (whichFile + " is not a regular file");
    else if (kind != UntrustedFile::Kind::regular)
        return juce::Result::fail (whichFile + " is no longer there");

    document = UntrustedXml::parseFile (file);

    if (document == nullptr)
        return juce::Result::fail (whichFile + " is not a readable preset file");

    if (! isPreset (*document))
        return juce::Result::fail (whichFile + " holds no preset");

    return juce::Result::ok();
}

juce::Result PresetManager::loadPreset (const juce::String& presetName)
{
    if (const auto named = checkName (presetName); named.failed())
        return failure (presetName, "loaded", named.getErrorMessage());

    std::unique_ptr<juce::XmlElement> xml;

    if (const auto read = readPreset (getPresetFile (presetName), "its file in the preset folder", xml); read.failed())
        return failure (presetName, "loaded", read.getErrorMessage());

    auto preset = juce::ValueTree::fromXml (*xml);

    // Before the values are copied into the state, where the store reads them.
    for (auto fileChild : preset)
        UntrustedValue::vetParameterValue (fileChild);

    {
        const juce::ScopedLock sl (processor->stateLock);
        ScopedUnmarkedChanges unmarked (*this);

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

        // Under the same lock as the values: a state saved meanwhile names the sound it holds.
        currentPreset = presetName;
        unmarked.settle (false);
    }

    return juce::Result::ok();
}

juce::Result PresetManager::savePreset (const juce::String& presetName)
{
    if (const auto named = checkName (presetName); named.failed())
        return failure (presetName, "saved", named.getErrorMessage());

    std::unique_ptr<juce::XmlElement> xml;
    juce::uint64 editsBefore = 0, replacementsBefore = 0;
    {
        const juce::ScopedLock sl (processor->stateLock);
        editsBefore = editsSoFar();
        replacementsBefore = replacements;
        xml = valueTreeState.copyState().createXml();
    }

    if (xml == nullptr)
        return failure (presetName, "saved", "the sound could not be copied");

    // The file names itself; the sound takes the name only once the file is written.
    xml->setAttribute (presetNameProperty, presetName);

    // The folder may have been removed since the start.
    defaultDirectory.createDirectory();

    if (! xml->writeTo (getPresetFile (presetName)))
        return failure (presetName, "saved", "it could not be written into the preset folder " + defaultDirectory.getFullPathName());

    {
        const juce::ScopedLock sl (processor->stateLock);

        // A load or a restore since the copy made another sound; an edit since then is not in the file.
        if (replacements == replacementsBefore)
        {
            currentPreset = presetName;
            settleEditMark (editsBefore, false);
        }
    }

    triggerAsyncUpdate();
    return juce::Result::ok();
}

juce::Result PresetManager::deletePreset (const juce::String& presetName)
{
    if (const auto named = checkName (presetName); named.failed())
        return failure (presetName, "deleted", named.getErrorMessage());

    const auto file = getPresetFile (presetName);

    if (! file.existsAsFile())
        return failure (presetName, "deleted", "its file is not in the preset folder");

    if (! file.deleteFile())
        return failure (presetName, "deleted", "its file could not be deleted");

    {
        // No preset is in effect now, and there is no name left to mark.
        const juce::ScopedLock sl (processor->stateLock);
        currentPreset = juce::String();
        editState &= ~editedBit;
    }

    triggerAsyncUpdate();
    return juce::Result::ok();
}

juce::Result PresetManager::importPreset (const juce::String& presetName, const juce::File& source)
{
    if (const auto named = checkName (presetName); named.failed())
        return failure (presetName, "imported", named.getErrorMessage());

    std::unique_ptr<juce::XmlElement> xml;

    if (const auto read = readPreset (source, "the file " + source.getFullPathName(), xml); read.failed())
        return failure (presetName, "imported", read.getErrorMessage());

    defaultDirectory.createDirectory();

    if (! xml->writeTo (getPresetFile (presetName)))
        return failure (presetName, "imported", "it could not be written into the preset folder " + defaultDirectory.getFullPathName());

    return juce::Result::ok();
}

juce::String PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock sl (processor->stateLock);
    return currentPreset.toString();
}

//==============================================================================
void PresetManager::markEdited()
{
    if (applyingPreset == this)
        return;

    auto old = editState.load();

    while (! editState.compare_exchange_weak (old, (old + 2) | editedBit))
    {
    }

    // A run of edits tells the bar once.
    if ((old & editedBit) == 0)
        triggerAsyncUpdate();
}

void PresetManager::settleEditMark (juce::uint64 editsBefore, bool keepMark)
{
    auto old = editState.load();

    // One exchange: an edit that lands while the mark settles is counted, and keeps it.
    while (! editState.compare_exchange_weak (old, (keepMark || (old >> 1) != editsBefore) ? (old | editedBit)
                                                                                          : (old & ~editedBit)))
    {
    }
}

PresetManager::ScopedUnmarkedChanges::ScopedUnmarkedChanges (PresetManager& managerToUse)
    : manager (managerToUse)
    , previous (applyingPreset)
    , editsBefore (managerToUse.editsSoFar())
{
    applyingPreset = &manager;
}

PresetManager::ScopedUnmarkedChanges::~ScopedUnmarkedChanges()
{
    applyingPreset = previous;
}

void PresetManager::ScopedUnmarkedChanges::settle (bool newSoundWasEdited)
{
    ++manager.replacements;
    manager.settleEditMark (editsBefore, newSoundWasEdited);
    manager.triggerAsyncUpdate();
}

void PresetManager::writeEditMark (juce::XmlElement& state) const
{
    if (isEdited())
        state.setAttribute (presetEditedProperty, 1);
}

bool PresetManager::takeEditMark (juce::ValueTree& state)
{
    // Read from the text: JUCE's own reading wraps a number beyond the int round, to 0 among others.
    const auto wasEdited = UntrustedValue::readFlag (state.getProperty (presetEditedProperty).toString());
    state.removeProperty (presetEditedProperty, nullptr);
    return wasEdited;
}

void PresetManager::takeNameNoFileCarries (juce::ValueTree& state)
{
    if (state.hasProperty (presetNameProperty) && checkName (state.getProperty (presetNameProperty).toString()).failed())
        state.removeProperty (presetNameProperty, nullptr);
}

void PresetManager::valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged)
{
    currentPreset.referTo (treeWhichHasBeenChanged.getPropertyAsValue (presetNameProperty, nullptr));
}

void PresetManager::handleAsyncUpdate()
{
    listeners.call ([] (Listener& listener) { listener.currentPresetChanged(); });
}
