#include "editor/KeyboardFocusKeeper.h"

KeyboardFocusKeeper::KeyboardFocusKeeper (juce::Component& keyboardToKeep)
    : ComponentMovementWatcher (&keyboardToKeep)
{
    takeOverWindow();
}

KeyboardFocusKeeper::~KeyboardFocusKeeper() = default;

void KeyboardFocusKeeper::componentPeerChanged()         { takeOverWindow(); }
void KeyboardFocusKeeper::componentVisibilityChanged()   { takeOverWindow(); }

void KeyboardFocusKeeper::takeOverWindow()
{
    auto* keyboard = getComponent();

    if (keyboard == nullptr)
        return;

    auto* window = keyboard->getTopLevelComponent();

    if (window == keyboard || ! window->isOnDesktop())
        return;

    // Before the window first gets the keys: it and its own buttons (the title bar's, the wrapper's
    // Options button) leave them to the keyboard, and a click on such a button leaves them where
    // they are.
    window->setWantsKeyboardFocus (false);

    for (auto* child : window->getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            button->setWantsKeyboardFocus (false);
            button->setMouseClickGrabsKeyboardFocus (false);
        }
    }

    // Posted: the window may still be putting its content in place.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (keyboard)]
    {
        if (auto* shown = safe.getComponent())
            takeKeysIfWindowHasThem (*shown);
    });
}

void KeyboardFocusKeeper::takeKeysIfWindowHasThem (juce::Component& keyboard)
{
    auto* window = keyboard.getTopLevelComponent();
    auto* peer = keyboard.getPeer();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Only while the window has the keys, nothing modal is open, and nothing of the window holds them.
    if (peer == nullptr || ! peer->isFocused() || ! keyboard.isShowing()
        || keyboard.isCurrentlyBlockedByAnotherModalComponent()
        || (focused != nullptr && focused != window && window->isParentOf (focused)))
        return;

    keyboard.grabKeyboardFocus();
}
