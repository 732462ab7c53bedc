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
    bool isShowing() const noexcept { return showing.load(); }

    /** Called on the message thread each time the component comes on screen, once the flag is set. */
    std::function<void()> onShown;

private:
    // Sequentially consistent: a thread that stores a value and then finds the flag clear, and
    // onShown, which runs after the flag is set and reads the values, cannot both miss the change.
    void renew()
    {
        if (auto* watched = getComponent())
        {
            const auto nowShowing = watched->isShowing();

            if (showing.exchange (nowShowing) != nowShowing && nowShowing && onShown != nullptr)
                onShown();
        }
    }

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override                { renew(); }
    void componentVisibilityChanged() override          { renew(); }

    using ComponentMovementWatcher::componentMovedOrResized;
    using ComponentMovementWatcher::componentVisibilityChanged;

    std::atomic<bool> showing;

    JUCE_DECLARE_NON_COPYABLE (ShowingState)
};
