#pragma once

#include "widgets/StyleSheet.h"

/** A list of strings that is its own model: plain rows, the selected one bold in the accent
    colour, the text shrunk to fit. Listeners hear of rows the user clicks, never of selections
    made from code.
*/
class CustomListBox final : public juce::ListBoxModel
                          , public juce::ListBox
{
public:
    /** Told of a row the user clicked; the row is selected by then. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void listBoxRowSelected (CustomListBox* list, int row) = 0;
    };

    CustomListBox();
    ~CustomListBox() override;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** JUCE gives each row component a cursor of its own: the rows show the list's pointing hand too. */
    juce::MouseCursor getMouseCursorForRow (int row) override;

    //==============================================================================
    /** Null and already registered listeners are ignored. */
    void addListener (Listener* listener);

    /** Appends the strings to the rows. */
    void addItems (const juce::StringArray& newItems);

    /** Its own copy: painting shrinks its two list fonts and never enlarges them again. */
    CustomLNF lnf;

    /** The width of the widest string in the font, rounded up; 0 for none. */
    static int widestTextWidth (const juce::Font& font, const juce::StringArray& strings);

private:

    juce::StringArray items;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomListBox)
};
