#pragma once

#include "core/PluginProcessor.h"

/** Keeps whole sounds as preset files in the per-user preset folder, and the factory "DefaultPreset". */
class PresetManager final : public juce::ValueTree::Listener
{
public:
    static const juce::File defaultDirectory;
    static const juce::String extension;
    static const juce::String presetNameProperty;

    PresetManager (juce::AudioProcessorValueTreeState& stateToUse, MyPluginAudioProcessor* processorToUse);
    ~PresetManager() override;

    /** Names of the preset files, oldest modification first. */
    juce::StringArray getAllPresets() const;

    /** Each one tells whether it did what it was asked: a preset loaded, a file written or deleted. */
    bool loadPreset (const juce::String& presetName);
    bool savePreset (const juce::String& presetName);
    bool deletePreset (const juce::String& presetName);
    bool importPreset (const juce::String& presetName, const juce::File& source);

    /** The current preset's name, as the state holds it. */
    juce::String getCurrentPreset() const;

    /** The file that holds a preset; an invalid file for a name that is empty or would leave the folder. */
    static juce::File getPresetFile (const juce::String& presetName);

    /** The name of the preset a file stands for: its name less a trailing ".preset" only, so that
        "Bass.v2.preset" is "Bass.v2" and "Bass.v2" stays "Bass.v2".
    */
    static juce::String presetNameOf (const juce::File& file);

    //==============================================================================
    /** Runs inside the state's replacement, on the replacing thread. */
    void valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged) override;

    //==============================================================================
    int currentPresetIndex = 0;
    juce::String currentPresetName;
    std::atomic<int> markEdits { 1 };
    MyPluginAudioProcessor* processor = nullptr;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::Value currentPreset;

private:
    void writeFactoryPreset (const juce::File& file);
    void setCurrentPreset (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
