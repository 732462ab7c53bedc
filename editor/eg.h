#pragma once

#include "editor/SectionPanel.h"
#include "widgets/XyPadADSR.h"

/** One envelope generator: five value boxes and the envelope pad for hold, attack, decay, sustain
    and release, the retrigger list and the cycle switch. The boxes show 0..99 and change their
    value when dragged up or down.
*/
class TEg final : public TSectionPanel
{
public:
    /** envelopeIndex is 0 or 1; the parameter IDs carry envelopeIndex + 1. */
    TEg (int envelopeIndex, MyPluginAudioProcessor& processorToUse);
    ~TEg() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets up the value box of the stage that key names ("textHold", "textAtack", "textDecay",
        "textSustain" or "textRelease").
    */
    void setLabelAndTextEditor (const juce::String& key, juce::TextEditor& box);

    /** The text a box shows for a plain value 0..1023: value * 99 / 1023, truncated. */
    static juce::String boxText (int plainValue);

    bool showsParameter (const juce::String& paramId) const override;

    /** A stage's handle reads the parameter's current value itself, so a burst ends at the latest. */
    void followParameter (const juce::String& paramId, float plainValue) override;

    /** The list and the switch, then the pad's handles and the boxes, stage by stage. */
    void followCurrentValues() override;

    static constexpr int numStages = 5;

    //==============================================================================
    const int egIndex;

    /** EGk_CYCLE. */
    juce::ToggleButton cycleButton;

    /** EGk_RETRIG. */
    CustomListBoxComponent retrigList;

    std::unique_ptr<XyPadADSR> pad;
    int listWidth = 0;

    /** Hold, attack, decay, sustain, release. */
    std::array<juce::TextEditor, numStages> valueBoxes;

    /** The plain value of each box's parameter when the mouse went down on it. */
    std::array<int, numStages> dragStartValues {};

private:
    /** The stage of a value box, or -1 for any other component. */
    int stageOf (const juce::Component* component) const noexcept;

    const TController& stageRow (int stage) const noexcept;

    /** The stage whose parameter this is, or -1. */
    int stageOf (const juce::String& paramId) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEg)
};
