#pragma once

#include "core/PluginProcessor.h"

/** Keeps whole sounds as preset files in the per-user preset folder, and the factory "DefaultPreset".

    It also holds the one record of which preset the sound is: the current preset's name, kept in
    the state, and whether the sound has been edited since that preset was loaded, saved or
    restored. The preset bar shows that record and is told each time it changes.
*/
class PresetManager final : public juce::ValueTree::Listener,
                            private juce::AsyncUpdater
{
public:
    static const juce::File defaultDirectory;
    static const juce::String extension;
    static const juce::String presetNameProperty;

    /** The root attribute of a saved state that says its preset was edited; never in a preset file. */
    static const juce::Identifier presetEditedProperty;

    PresetManager (juce::AudioProcessorValueTreeState& stateToUse, MyPluginAudioProcessor* processorToUse);
    ~PresetManager() override;

    /** Names of the preset files, oldest modification first; only regular files are listed. */
    juce::StringArray getAllPresets() const;

    /** Each one says whether it did what it was asked, and if not, why, in words for the user. */
    juce::Result loadPreset (const juce::String& presetName);
    juce::Result savePreset (const juce::String& presetName);
    juce::Result deletePreset (const juce::String& presetName);
    juce::Result importPreset (const juce::String& presetName, const juce::File& source);

    /** The current preset's name, as the state holds it. */
    juce::String getCurrentPreset() const;

    /** Whether the sound has been edited since its preset was loaded, saved or restored. Any thread. */
    bool isEdited() const noexcept      { return (editState.load() & editedBit) != 0; }

    /** Marks the current preset as edited. Any thread: called for every change of a parameter, it
        does nothing for the changes of a load or a restore made on the calling thread.
    */
    void markEdited();

    //==============================================================================
    /** Spans a load or a restore on the calling thread, under the processor's stateLock: the
        parameter changes it makes mark nothing, and an edit that another thread makes meanwhile
        leaves the sound marked once it settles.
    */
    class ScopedUnmarkedChanges final
    {
    public:
        explicit ScopedUnmarkedChanges (PresetManager&);
        ~ScopedUnmarkedChanges();

        /** The mark once the new sound is in place: kept when the new sound was edited, or when
            another thread edited while it was applied.
        */
        void settle (bool newSoundWasEdited);

    private:
        PresetManager& manager;
        const PresetManager* previous;
        const juce::uint64 editsBefore;

        JUCE_DECLARE_NON_COPYABLE (ScopedUnmarkedChanges)
    };

    /** Writes the edit mark into a copy of the state that is to be stored (not into a preset).
        Called under stateLock, after the copy, so that name, values and mark go together.
    */
    void writeEditMark (juce::XmlElement& state) const;

    /** Takes the edit mark out of a state that is about to be restored, and returns it. */
    static bool takeEditMark (juce::ValueTree& state);

    /** Takes a preset name that no preset file can carry (see checkName) out of a state that is
        about to be restored: such a state names no preset.
    */
    static void takeNameNoFileCarries (juce::ValueTree& state);

    //==============================================================================
    /** Told on the message thread, once for any number of changes, when the name or the mark changes. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void currentPresetChanged() = 0;
    };

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    //==============================================================================
    /** The file that holds a preset; an invalid file for a name that is refused (see checkName). */
    static juce::File getPresetFile (const juce::String& presetName);

    /** Why a name cannot be a preset's, or ok: it is empty, holds "/" or "\\", is "." or "..",
        would leave the folder or is too long for a file name.
    */
    static juce::Result checkName (const juce::String& presetName);

    /** The name of the preset a file stands for: its name less a trailing ".preset" only, so that
        "Bass.v2.preset" is "Bass.v2" and "Bass.v2" stays "Bass.v2".
    */
    static juce::String presetNameOf (const juce::File& file);

    /** A document is a preset when its root, whatever its name, holds a parameter's value. */
    static bool isPreset (const juce::XmlElement& document);

    //==============================================================================
    /** Runs inside the state's replacement, on the replacing thread. */
    void valueTreeRedirected (juce::ValueTree& treeWhichHasBeenChanged) override;

    //==============================================================================
    MyPluginAudioProcessor* processor = nullptr;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::Value currentPreset;

private:
    static juce::File fileNamed (const juce::String& presetName);
    void writeFactoryPreset (const juce::File& file);
    juce::uint64 editsSoFar() const noexcept     { return editState.load() >> 1; }
    void settleEditMark (juce::uint64 editsBefore, bool keepMark);
    static juce::Result readPreset (const juce::File& file, const juce::String& whichFile, std::unique_ptr<juce::XmlElement>& document);
    void handleAsyncUpdate() override;

    // Bit 0 is the mark; the bits above count the edits, so that a load, a save or a restore can
    // tell whether another thread edited while it ran and settle the mark in one exchange.
    static constexpr juce::uint64 editedBit = 1;
    std::atomic<juce::uint64> editState { 0 };

    // Loads and restores so far (stateLock): a save names the sound only if none came meanwhile.
    juce::uint64 replacements = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
