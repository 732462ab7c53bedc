#pragma once

#include "core/PluginProcessor.h"
#include "editor/ShowingState.h"
#include "widgets/StyleSheet.h"
#include "widgets/SVGButton.h"

/** The strip through which the user connects to the synthesizer: MIDI ports, channel, link status,
    and the send-all and receive-request icons. Polls the device lists and pings the synthesizer.
*/
class ControlPanel final : public juce::Component,
                           public juce::ComboBox::Listener,
                           public juce::Timer
{
public:
    explicit ControlPanel (MyPluginAudioProcessor& processorToUse);
    ~ControlPanel() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;

    //==============================================================================
    /** Refills a device box whose list has changed size and restarts the timer with the slow period. */
    void updateMidiDevices();

    /** Pings the synthesizer, shows whether it answered since the last tick, and restarts the timer
        with the ping period.
    */
    void checkLinkStatus();

    /** The status text for a version word of the link answer: "Linked (HW:a.b SW:c.d)". */
    static juce::String linkedText (juce::uint16 version);

    static constexpr int firstTickMs = 1000;
    static constexpr int pingPeriodMs = 300;

    //==============================================================================
    juce::ComboBox midiInputBox;
    juce::ComboBox midiOutputBox;
    juce::ComboBox midiChannelBox;
    juce::Label linkStatusLabel;
    juce::TextButton receiveButton;
    juce::TextButton sendButton;
    std::unique_ptr<juce::Drawable> sendIcon;
    SVGButtonStyle sendButtonStyle;
    std::unique_ptr<juce::Drawable> receiveIcon;
    SVGButtonStyle receiveButtonStyle;
    MyPluginAudioProcessor& processor;
    CustomLNF lnf;
    juce::Label midiInputLabel;
    juce::Label midiOutputLabel;
    juce::Label midiChannelLabel;

    /** Whether the panel is on screen; the link reads it on the thread of a change. */
    ShowingState showingState { *this };

private:
    void setLinkedDisplay (bool linked, const juce::String& text);
    void sendAllParameters();

    // The id that a refill selected in place of the missing remembered device, until its
    // notification arrives: only the user's own choice in a box changes the remembered name.
    int inputFallbackId = 0, outputFallbackId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
