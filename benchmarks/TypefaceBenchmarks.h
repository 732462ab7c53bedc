#pragma once

#include <juce_core/juce_core.h>

/** Run in a process of its own by the first-opening benchmarks ("editor" or "list"): prints
    "first opening: <seconds> <resident kilobytes>" and returns the exit code.
*/
int firstOpening (const juce::String& what);
