/*
 * Wraps one owned CustomListBox, passing items, listeners and selection through to it and sizing
 * its rows from this object's list font. Painting draws only the rounded white backing, which
 * shows around the inset list.
 */
#include "widgets/CustomListBoxComponent.h"

CustomListBoxComponent::CustomListBoxComponent()
    : listBox (std::make_unique<CustomListBox>())
{
    addAndMakeVisible (*listBox);
}

//==============================================================================
void CustomListBoxComponent::paint (juce::Graphics& g)
{
    g.setColour (lnf.listPanelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

void CustomListBoxComponent::resized()
{
    // With the 11-pixel list font this gives (int) 10.9 = 10-pixel rows, and jmax keeps at least
    // 1.
    listBox->setRowHeight (juce::jmax (1, (int) (lnf.listFont.getHeight() - 0.1f)));
    listBox->setBounds (getLocalBounds().reduced (inset));
}

//==============================================================================
void CustomListBoxComponent::populateListBox (const juce::StringArray& choices)
{
    // Appends rather than replaces, so a second call repeats the choices.
    listBox->addItems (choices);
}

void CustomListBoxComponent::setListener (CustomListBox::Listener* listener)
{
    // CustomListBox offers no way to remove a listener, so each one registered must outlive the
    // list.
    listBox->addListener (listener);
}

int CustomListBoxComponent::getMaxItemWidth (const juce::StringArray& strings) const
{
    return CustomListBox::widestTextWidth (lnf.listFont, strings);
}

void CustomListBoxComponent::selectRow (int row)
{
    listBox->selectRow (row, false, true);
}

int CustomListBoxComponent::getNumRows() const
{
    return listBox->getNumRows();
}
