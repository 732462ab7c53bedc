#pragma once

#include "widgets/ListBox.h"

/** The list that the panels place: a white rounded frame around a CustomListBox inset by 5 pixels,
    filled with a parameter's choices.
*/
class CustomListBoxComponent final : public juce::Component
{
public:
    CustomListBoxComponent();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    void populateListBox (const juce::StringArray& choices);
    void setListener (CustomListBox::Listener* listener);

    /** The widest of the strings in the 11-pixel list font, rounded up; 0 for none. */
    int getMaxItemWidth (const juce::StringArray& strings) const;

    /** Selects the row, deselects the others and scrolls it into view; tells no listener. */
    void selectRow (int row);

    int getNumRows() const;

    CustomListBox* getListBox() const noexcept { return listBox.get(); }

    //==============================================================================
    static constexpr int inset = 5;

    std::unique_ptr<CustomListBox> listBox;

    /** Never changed: the row height and item widths come from its list font. */
    CustomLNF lnf;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomListBoxComponent)
};
