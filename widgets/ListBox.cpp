/*
 * Acts as both the list and its own model. Rows come from an appended string array. Each row's
 * text is fitted by shrinking this object's own list fonts. Clicks by the user are relayed to
 * registered listeners.
 */
#include "widgets/ListBox.h"

CustomListBox::CustomListBox()
    : juce::ListBox ({}, nullptr)
{
    setModel (this);
    setMultipleSelectionEnabled (false);
    setColour (juce::ListBox::backgroundColourId, lnf.listBackgroundColour);
    setWantsKeyboardFocus (false);
}

CustomListBox::~CustomListBox()
{
    // Detached first: members such as items are destroyed before the ListBox base, which could
    // otherwise still query this model.
    setModel (nullptr);
}

//==============================================================================
int CustomListBox::getNumRows()
{
    return items.size();
}

int CustomListBox::widestTextWidth (const juce::Font& font, const juce::StringArray& strings)
{
    auto widest = 0;

    for (const auto& s : strings)
        widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (s)));

    return widest;
}

void CustomListBox::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Width / 0 is infinite, so a list without items fits by height alone.
    const auto fontHeight = lnf.listFont.getHeight();
    const auto widest = (float) widestTextWidth (lnf.listFont, items);
    // Example: a 10-pixel row with the 11-pixel font gives k = 10/11, so both fonts drop to 10 and
    // later paints see k = 1.
    const auto k = juce::jmin ((float) height / fontHeight, (float) width / widest);

    if (k < 1.0f)
    {
        lnf.listFont.setHeight (lnf.listFont.getHeight() * k);
        lnf.listSelectedFont.setHeight (lnf.listSelectedFont.getHeight() * k);
    }

    if (rowIsSelected)
    {
        g.setColour (lnf.listSelectedTextColour);
        g.setFont (lnf.listSelectedFont);
    }
    else
    {
        // Unselected rows set no colour and keep the one already in the graphics context.
        g.setFont (lnf.listFont);
    }

    g.drawText (items[rowNumber], juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                juce::Justification::centredLeft, true);
}

void CustomListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Last added first; the index is pulled back in case the array shrank during a call.
    for (auto i = listeners.size();;)
    {
        --i;

        if (i >= listeners.size())
            i = listeners.size() - 1;

        if (i < 0)
            break;

        listeners.getUnchecked (i)->listBoxRowSelected (this, row);
    }
}

juce::MouseCursor CustomListBox::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

//==============================================================================
void CustomListBox::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CustomListBox::addItems (const juce::StringArray& newItems)
{
    items.addArray (newItems);
    // Makes the ListBox ask getNumRows again and repaint its rows.
    updateContent();
}
