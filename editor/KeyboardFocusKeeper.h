#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the computer keys with the on-screen keyboard whenever the standalone program's window is
    in front and nothing modal is open.

    JUCE's standalone window takes the keyboard focus itself when it comes to the front, and its
    Options button takes it when clicked, so that Return opens the menu again. Once the keyboard's
    window is found, neither it nor a button of its own wants the focus: JUCE's search for a focus,
    whenever the window gets the keyboard back, then finds the on-screen keyboard and nothing else.
    A keyboard that comes into a window that already has the keys (a new editor after a reset)
    takes them at once.
*/
class KeyboardFocusKeeper final : private juce::ComponentMovementWatcher
{
public:
    explicit KeyboardFocusKeeper (juce::Component& keyboardToKeep);
    ~KeyboardFocusKeeper() override;

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

    using ComponentMovementWatcher::componentMovedOrResized;
    using ComponentMovementWatcher::componentVisibilityChanged;

    void takeOverWindow();
    static void takeKeysIfWindowHasThem (juce::Component& keyboard);

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusKeeper)
};
