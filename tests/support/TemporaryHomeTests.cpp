#include "core/PresetManager.h"
#include "widgets/ColorEditor.h"

#include <gtest/gtest.h>

// The folder is set before the statics that take paths from it, whatever HOME the process was given.
TEST (TestProcess, HomeIsAFolderOfItsOwnBeforeAnyPathIsTaken)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    EXPECT_TRUE (home.getFileName().startsWith ("zorv-test-home.")) << home.getFullPathName();
    EXPECT_TRUE (home.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))) << home.getFullPathName();
    EXPECT_TRUE (PresetManager::defaultDirectory.isAChildOf (home)) << PresetManager::defaultDirectory.getFullPathName();
    EXPECT_TRUE (ColorEditorComponent::defaultDirectory.isAChildOf (home)) << ColorEditorComponent::defaultDirectory.getFullPathName();
}
