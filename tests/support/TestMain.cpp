#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <fontconfig/fontconfig.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

   #if JUCE_LINUX
    {
        // fontconfig's parser of its configuration files loses some of what it reads, wholly
        // inside fontconfig; the configuration is loaded once here, out of the leak check's view,
        // so that what the code under test takes from fontconfig is still checked.
       #if defined(__SANITIZE_ADDRESS__)
        const __lsan::ScopedDisabler configurationLoad;
       #endif
        FcInit();
    }
   #endif

    // Components, timers and posted closures need JUCE's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
