#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace TestDisplay
{
    /** Windows that a test puts on a display may make X requests that fail there (an off-screen
        peer has no X window; a hosted plug-in's embedded window is never mapped). Outside a
        standalone application JUCE installs no X error handler, and Xlib's default one ends the
        process: errors are ignored instead, for the test run only.
    */
    inline void ignoreXErrorsOnAnyDisplay()
    {
       #if JUCE_LINUX
        juce::ignoreUnused (juce::Desktop::getInstance().getDisplays());    // connects to the display, if there is one

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);

            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });

            dlclose (x11);
        }
       #endif
    }
} // namespace TestDisplay
