#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tabbed component with its tabs at the left that paints nothing of its own: only the tab bar
    and the current page draw, and the space between them shows what lies behind.
*/
class CustomTabbedComponent final : public juce::TabbedComponent
{
public:
    CustomTabbedComponent();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomTabbedComponent)
};
