/*
 * Only sets where the tabs go; the bar and pages do all drawing.
 */
#include "widgets/CustomTabbedComponent.h"

CustomTabbedComponent::CustomTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtLeft)
{
}

void CustomTabbedComponent::paint (juce::Graphics&) {}
