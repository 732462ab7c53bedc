#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own step of its message loop on Linux, which its headers do not declare: dispatches one
    // pending message, if there is one, and says whether there was. The public runDispatchLoopUntil
    // is compiled out while modal loops are not permitted.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace MessageLoop
{
    /** Runs every pending message, and those they post, until none is left. */
    inline void runPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
} // namespace MessageLoop
