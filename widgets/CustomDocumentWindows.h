#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A document window whose close button hides it; it is neither closed nor deleted. */
class CustomlDocumentWindow final : public juce::DocumentWindow
{
public:
    using juce::DocumentWindow::DocumentWindow;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomlDocumentWindow)
};
