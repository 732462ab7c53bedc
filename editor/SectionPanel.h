#pragma once

#include "core/PluginProcessor.h"
#include "widgets/CustomListBoxComponent.h"
#include "widgets/ListBox.h"
#include "widgets/OpenGestures.h"
#include "widgets/StyleSheet.h"

/** What every section panel shares: knobs, lists and switches bound to Controllers rows through
    listener callbacks, each user edit wrapped in a host change gesture, fixed placement, and the
    frame with its title tab and a caption above each control.

    A panel owns its controls as members and binds each one in its constructor; from then on the
    callbacks, the layout and the painting here serve it.
*/
class TSectionPanel : public juce::Component,
                      public juce::Slider::Listener,
                      public CustomListBox::Listener,
                      public juce::Button::Listener
{
public:
    ~TSectionPanel() override;

    /** How a knob's value label shows the knob's position. */
    enum class ValueFormat
    {
        zeroTo99,       // "%.0f" of t * 99
        bipolar,        // t * 100 - 50, truncated
        semitones,      // t * 48 - 24, truncated
        pitchBendRange  // "%.0f" of t * 12
    };

    /** The value label text for t, the position's fraction of the knob's range. */
    static juce::String formatValue (ValueFormat format, double t);

    /** The control bound to a parameter, or nullptr when this panel has none for it. */
    juce::Slider* findKnob (const juce::String& paramId) const noexcept;
    CustomListBoxComponent* findList (const juce::String& paramId) const noexcept;
    juce::Button* findSwitch (const juce::String& paramId) const noexcept;

    /** True when one of this panel's controls shows the parameter. */
    virtual bool showsParameter (const juce::String& paramId) const;

    /** Moves the parameter's control to a plain value without notifying anyone, so nothing is
        written back; a knob's value label follows its knob.
    */
    virtual void followParameter (const juce::String& paramId, float plainValue);

    /** Moves every control of the panel to its parameter's current value, as followParameter does. */
    virtual void followCurrentValues();

    //==============================================================================
    // The layout data: every panel keeps its controls' rows and rectangles in tables of these.

    /** A knob with its value label below it; row is the row of the panel with index 0. */
    struct KnobLayout
    {
        int row;
        ValueFormat format;
        juce::Rectangle<int> bounds, labelBounds;
    };

    /** A list at (x, y), as wide as its widest choice plus extraWidth and
        (number of rows + rowsAdjust) * font height + margin high.
    */
    struct ListLayout
    {
        int row;    // of the panel with index 0
        int x, y, extraWidth, rowsAdjust, margin;
    };

    struct SwitchLayout
    {
        int row;    // of the panel with index 0
        juce::Rectangle<int> bounds;
    };

    /** Where the knobs take their range and first position from. */
    enum class KnobRange
    {
        fullScale,  // 0 to 1023, position = normalised value * 1023
        fromRow     // the row's range, position = (int) (normalised value * its top)
    };

    /** The title tab's outline: the rounded tab plus the pieces that square off its corners. */
    struct TitleTab
    {
        juce::Rectangle<float> tab;
        juce::Point<float> topRight[3];
        juce::Point<float> leftCorner[4];
    };

    static const TitleTab standardTab;
    static const TitleTab narrowTab;

    /** How the frame is drawn; the panel fills this in its constructor. */
    struct Frame
    {
        juce::String title;
        juce::Colour outlineColour, tabColour;
        juce::PathStrokeType outlineStroke { 2.0f };
        const TitleTab* tab = &standardTab;
    };

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void listBoxRowSelected (CustomListBox* list, int row) override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    MyPluginAudioProcessor& processor;
    CustomLNF lnf;

    /** The Controllers row of the control being handled; set before every parameter lookup. */
    const TController* activeController = nullptr;

protected:
    explicit TSectionPanel (MyPluginAudioProcessor& processorToUse);

    //==============================================================================
    /** Sets up a knob for the row in activeController. */
    void setLabelAndSlider (const juce::String& caption, juce::Slider& knob);

    /** Sets up a list for the row in activeController. */
    void setLabelAndListBox (const juce::String& caption, const juce::String& paramId,
                             const juce::StringArray& choices, CustomListBoxComponent& list);

    /** Sets up a switch for the row in activeController. */
    void setLabelAndBtn (const juce::String& caption, juce::Button& button);

    /** Binds a knob to a Controllers row; look, when given, draws it (the centre-out knobs). */
    void bindKnob (juce::Slider& knob, juce::Label& valueLabel, juce::String& name,
                   const KnobLayout& layout, int row, juce::LookAndFeel* look = nullptr);

    /** Binds a list to a row; width receives its widest choice text, which sizes it. */
    void bindList (CustomListBoxComponent& list, int& width, const ListLayout& layout, int row);

    void bindSwitch (juce::Button& button, const SwitchLayout& layout, int row);

    /** Ends the set-up: knob names and value labels, in knob order. */
    void completeSetUp();

    /** Gives the knobs back to the default look; call before the looks they use are destroyed. */
    void releaseKnobLooks();

    void paintTitleTab (juce::Graphics&, const juce::String& title, juce::Colour colour, const TitleTab& tab) const;
    void paintCaptions (juce::Graphics&, juce::Justification justification) const;

    /** followParameter with the row's current plain value. */
    void followCurrentValue (const TController& row);

    /** Writes a normalised value the way the host expects it from a user edit. */
    void writeParameter (const TController& row, float normalisedValue);

    /** The gestures of drags on this panel's controls; a panel destroyed during a drag ends them. */
    OpenGestures openGestures { processor };

    KnobRange knobRange = KnobRange::fullScale;
    const juce::Font* listRowFont = &lnf.listFont;
    Frame frame;

private:
    struct BoundKnob
    {
        juce::Slider* knob;
        juce::Label* label;
        juce::String* name;
        const TController* row;
        KnobLayout layout;
        bool hasLook;
    };

    struct BoundList
    {
        CustomListBoxComponent* list;
        const TController* row;
        ListLayout layout;
        const int* width;
    };

    struct BoundSwitch
    {
        juce::Button* button;
        const TController* row;
        SwitchLayout layout;
    };

    const BoundKnob* knobFor (const juce::Slider*) const noexcept;
    void updateValueLabel (const BoundKnob&);

    std::vector<BoundKnob> knobs;
    std::vector<BoundList> lists;
    std::vector<BoundSwitch> switches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TSectionPanel)
};
