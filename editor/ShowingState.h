#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether a component is showing on screen, readable from any thread.

    Component::isShowing() walks the parents and the desktop's windows, which the message thread
    changes when a window opens, closes or is minimised. This keeps its answer in an atomic flag,
    renewed on the message thread whenever the component or one of its parents is shown, hidden,
    reparented or put on or off the desktop.
*/
class ShowingState final : private juce::ComponentMovementWatcher
{
public:
    explicit ShowingState (juce::Component& componentToWatch)
        : ComponentMovementWatcher (&componentToWatch),
          showing (componentToWatch.isShowing())
    {
    }

    /** Any thread. */
    bool isShowing() const noexcept { return showing.load (std::memory_order_acquire); }

private:
    void renew()
    {
        if (auto* watched = getComponent())
            showing.store (watched->isShowing(), std::memory_order_release);
    }

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override                { renew(); }
    void componentVisibilityChanged() override          { renew(); }

    using ComponentMovementWatcher::componentMovedOrResized;
    using ComponentMovementWatcher::componentVisibilityChanged;

    std::atomic<bool> showing;

    JUCE_DECLARE_NON_COPYABLE (ShowingState)
};
