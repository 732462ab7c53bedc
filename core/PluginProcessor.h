#pragma once

#include "core/Params.h"

class TMidiProcessor;
class PresetManager;

/** The one audio processor of both deliverables: the parameter store, the hardware link and the
    presets. It makes no sound; host MIDI goes on to the synthesizer and passes through unchanged.
*/
class MyPluginAudioProcessor final : public juce::AudioProcessor
{
public:
    MyPluginAudioProcessor();
    ~MyPluginAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Writes a parameter from a normalised value without sending it back to the synthesizer.
        Called on the MIDI input thread for reported values, and by the preset manager.
    */
    void setParameterValue (const juce::String& paramId, float normalisedValue);

    /** Opens a change gesture on the parameter unless one is listed for it already (any thread). */
    void beginParameterGesture (const juce::String& paramId);

    /** Closes the listed change gesture of the parameter, if there is one (any thread). */
    void endParameterGesture (const juce::String& paramId);

    /** True while the calling thread is inside this processor's setParameterValue: the change that
        reaches the listeners then is the synthesizer's own and must not be echoed.
    */
    bool isWritingWithoutEcho() const noexcept;

    /** The run-time test that tells the standalone program from the plug-in. */
    static bool isStandalone();

    /** Test seam: makes isStandalone() answer as given; std::nullopt restores the real test. */
    static void overrideStandaloneTest (std::optional<bool> standalone);

    //==============================================================================
    /** The type of the parameter state's root, in saved states and preset files. */
    static constexpr const char* stateType = "Parameters";

    // Declared first so that they outlive every member that takes them.
    juce::CriticalSection captionLock;
    juce::CriticalSection gestureLock;
    juce::CriticalSection stateLock;

    std::atomic<bool> hostIsPlaying { false };
    juce::StringArray gestureParameterIds;
    std::unique_ptr<TMidiProcessor> midiProcessor;
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> echoGuard { false };
    const TController* currentController;   // no initialiser: createParameterLayout sets it while apvts is built
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    int midiInputIndex = 1;
    juce::String midiInputName;
    juce::String midiOutputName;
    int midiOutputIndex = 1;
    int midiChannel = 1;

    std::vector<juce::String> modSource { "modSource1", "modSource2", "modSource3", "modSource4" };
    std::vector<juce::String> modModulator { "modModulator1", "modModulator2", "modModulator3", "modModulator4" };
    std::vector<juce::String> modDest { "modDest1", "modDest2", "modDest3", "modDest4" };

    std::atomic<bool> linkReplyReceived { false };
    std::atomic<bool> isLinked { false };
    std::atomic<juce::uint16> hardwareVersion { 0 };

    std::unique_ptr<PresetManager> presetManager;

private:
    void setExtraStateProperties();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginAudioProcessor)
};
