/*
 * Drives one editor through a fixed script of ways to show and hide it: opening a window, hiding
 * each bar and the editor, hiding, minimising and closing the window, and taking the editor out
 * and putting it back. After each step it checks that both bars' own isShowing() and the value
 * their showingState reports equal the step's expected flags. The script runs in order, so each
 * row's expected values hold only for the state the rows before it left behind.
 */
#include "EditorFixture.h"

#include <functional>

using namespace EditorTesting;

namespace
{
    // Adds nothing to EditorFixture; it only gives these tests their own group name.
    class ShowingStateTest : public EditorFixture {};

    // One row of the script: a label for failure traces, the action to take, and the showing flags
    // both bars must report once it has run.
    struct Step
    {
        const char* what;
        std::function<void()> apply;
        bool presetBarShowing, controlPanelShowing;
    };
}

/** What the link reads on another thread is what isShowing() answers on the message thread, at
    every step by which a host or the user shows or hides the editor.
*/
TEST_F (ShowingStateTest, FollowsEveryWayTheBarsAppearAndDisappear)
{
    openEditor();
    auto& ed = *editor;

    // Order matters: "both shown again" undoes the two hides before it, and "a new window" relies
    // on "window closed" having reset the window while the editor itself survives, so the same two
    // panels are checked throughout.
    const Step steps[] = {
        { "in a window",             [this] { window = std::make_unique<TestWindow> (*editor); },                   true,  true  },
        { "preset bar hidden",       [this] { editor->presetPanel.setVisible (false); },                            false, true  },
        { "control panel hidden too", [this] { editor->controlPanel.setVisible (false); },                           false, false },
        { "both shown again",        [this] { editor->presetPanel.setVisible (true); editor->controlPanel.setVisible (true); }, true, true },
        { "editor hidden",           [this] { editor->setVisible (false); },                                        false, false },
        { "editor shown",            [this] { editor->setVisible (true); },                                         true,  true  },
        { "window hidden",           [this] { window->setVisible (false); },                                        false, false },
        { "window shown",            [this] { window->setVisible (true); },                                         true,  true  },
        { "window minimised",        [this] { window->getPeer()->setMinimised (true); },                            false, false },
        { "window restored",         [this] { window->getPeer()->setMinimised (false); },                           true,  true  },
        { "editor taken out",        [this] { window->removeChildComponent (editor.get()); },                       false, false },
        { "editor put back",         [this] { window->addAndMakeVisible (*editor); },                               true,  true  },
        { "window closed",           [this] { window.reset(); },                                                    false, false },
        { "a new window",            [this] { window = std::make_unique<TestWindow> (*editor); },                   true,  true  },
    };

    // openEditor alone puts no window on screen, so before the first step both states must read
    // not showing.
    EXPECT_FALSE (ed.presetPanel.showingState.isShowing());
    EXPECT_FALSE (ed.controlPanel.showingState.isShowing());

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.apply();

        // Both the live component answer and the showingState value are checked against the same
        // flag, so any step that moves one without the other fails.
        EXPECT_EQ (ed.presetPanel.isShowing(), step.presetBarShowing);
        EXPECT_EQ (ed.controlPanel.isShowing(), step.controlPanelShowing);
        EXPECT_EQ (ed.presetPanel.showingState.isShowing(), step.presetBarShowing);
        EXPECT_EQ (ed.controlPanel.showingState.isShowing(), step.controlPanelShowing);
    }
}
