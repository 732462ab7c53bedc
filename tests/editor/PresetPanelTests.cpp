#include <gtest/gtest.h>

#include "core/PresetManager.h"
#include "editor/PresetPanel.h"
#include "widgets/StyleSheet.h"

#include <thread>

namespace juce
{
    // JUCE's own step of its message loop: runs one pending message, false when there is none.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    void runPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    const juce::String cutoffId ("FLT_CUTOFF");
    constexpr float factoryCutoff = 512.0f;

    /** The bar on a real preset folder in the test's home, starting as at a first start. */
    class PresetBar : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto folder = PresetManager::defaultDirectory;
            ASSERT_TRUE (folder.getFullPathName().endsWith ("ZORV Control"));
            folder.deleteRecursively();

            processor = std::make_unique<MyPluginAudioProcessor>();
            ASSERT_TRUE (presetFile ("DefaultPreset").existsAsFile());

            // Files written in one test are apart by far more than the clock's resolution.
            setAge ("DefaultPreset", 100);
        }

        void TearDown() override
        {
            panel.reset();
            runPendingMessages();
            processor.reset();
            PresetManager::defaultDirectory.deleteRecursively();
        }

        PresetManager& presets() { return *processor->presetManager; }

        PresetPanel& openPanel()
        {
            panel = std::make_unique<PresetPanel> (presets());
            panel->setBounds (660, 20, 400, 20);
            panel->showFileDialog = [this] (const PresetPanel::FileDialog& dialog, PresetPanel::FileDialogResult result)
            {
                dialogs.push_back (dialog);
                pendingAnswer = std::move (result);
            };
            return *panel;
        }

        static juce::File presetFile (const juce::String& name)
        {
            return PresetManager::defaultDirectory.getChildFile (name + "." + PresetManager::extension);
        }

        /** Gives a preset file a modification time this many minutes ago. */
        static void setAge (const juce::String& name, int minutes)
        {
            const auto time = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutes);
            ASSERT_TRUE (presetFile (name).setLastModificationTime (time));
        }

        /** Saves a preset with its own cutoff, listed after every older one. */
        void writePreset (const juce::String& name, float cutoff, int minutesAgo)
        {
            setCutoff (cutoff);
            presets().savePreset (name);
            setAge (name, minutesAgo);
        }

        void setCutoff (float plain)
        {
            auto* parameter = processor->apvts.getParameter (cutoffId);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        float cutoff() const { return processor->apvts.getRawParameterValue (cutoffId)->load(); }

        void click (juce::Button& button)
        {
            button.triggerClick();
            runPendingMessages();
        }

        void answerDialog (const juce::File& chosen)
        {
            ASSERT_TRUE (pendingAnswer != nullptr);
            auto answer = std::move (pendingAnswer);
            pendingAnswer = nullptr;
            answer (chosen);
        }

        void markEdited()
        {
            panel->changeCurrentPresetName();
            runPendingMessages();
        }

        /** What the bar shows and what the preset manager holds for it. */
        void expectShown (const juce::String& text, int selectedId, int index, int line)
        {
            SCOPED_TRACE ("expected at line " + std::to_string (line));
            EXPECT_EQ (panel->presetBox.getText(), text);
            EXPECT_EQ (panel->presetBox.getSelectedId(), selectedId);
            EXPECT_EQ (presets().currentPresetIndex, index);
            EXPECT_EQ (presets().currentPresetName, text);
            EXPECT_EQ (presets().markEdits.load(), 1);
        }

        std::unique_ptr<MyPluginAudioProcessor> processor;
        std::unique_ptr<PresetPanel> panel;
        std::vector<PresetPanel::FileDialog> dialogs;
        PresetPanel::FileDialogResult pendingAnswer;
    };

    /** Installs the system's look as the default, as the editor does, while it lives. */
    struct ScopedDefaultLook
    {
        ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lnf); }
        ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        CustomLNF lnf;
    };

    /** Records the edit flag at each change of a parameter: a preset load must run with it clear. */
    struct EditFlagAtChange final : juce::AudioProcessorValueTreeState::Listener
    {
        EditFlagAtChange (juce::AudioProcessorValueTreeState& s, PresetManager& pm) : state (s), presets (pm)
        {
            state.addParameterListener (cutoffId, this);
        }

        ~EditFlagAtChange() override { state.removeParameterListener (cutoffId, this); }

        void parameterChanged (const juce::String&, float) override { flags.push_back (presets.markEdits.load()); }

        juce::AudioProcessorValueTreeState& state;
        PresetManager& presets;
        std::vector<int> flags;
    };
} // namespace

//==============================================================================
TEST_F (PresetBar, FirstStartShowsTheFactoryPresetAndTheArrowsChangeNothing)
{
    openPanel();
    EXPECT_EQ (panel->presetBox.getNumItems(), 1);
    expectShown ("DefaultPreset", 1, 0, __LINE__);

    setCutoff (77.0f);

    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    click (panel->nextButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);

    EXPECT_EQ (cutoff(), 77.0f) << "the selected preset was loaded again";
}

TEST_F (PresetBar, AnEditMarksTheNameOnceAndOnlyOnTheMessageThread)
{
    openPanel();

    std::thread ([this] { panel->changeCurrentPresetName(); }).join();

    EXPECT_EQ (presets().markEdits.load(), 0);
    EXPECT_EQ (panel->presetBox.getText(), "DefaultPreset") << "the box changed off the message thread";

    runPendingMessages();
    EXPECT_EQ (panel->presetBox.getText(), "DefaultPreset *");
    EXPECT_EQ (panel->presetBox.getSelectedId(), 0);
    EXPECT_EQ (presets().currentPresetName, "DefaultPreset *");

    // Further edits, from any thread, leave the mark as it is.
    std::thread ([this] { panel->changeCurrentPresetName(); }).join();
    markEdited();
    EXPECT_EQ (panel->presetBox.getText(), "DefaultPreset *");
}

TEST_F (PresetBar, AMarkPostedBeforeThePanelWentDoesNothing)
{
    openPanel();
    panel->changeCurrentPresetName();
    panel.reset();

    runPendingMessages();
    EXPECT_EQ (presets().currentPresetName, "DefaultPreset");
}

TEST_F (PresetBar, WithMarkedEditsNextKeepsThemAndPreviousReloadsThePreset)
{
    openPanel();
    EditFlagAtChange recorder (processor->apvts, presets());

    setCutoff (77.0f);
    markEdited();
    ASSERT_EQ (panel->presetBox.getText(), "DefaultPreset *");

    click (panel->nextButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    EXPECT_EQ (cutoff(), 77.0f) << "next reloaded the only preset";

    markEdited();
    ASSERT_EQ (panel->presetBox.getText(), "DefaultPreset *");

    recorder.flags.clear();
    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff) << "previous did not reload the edited preset";
    EXPECT_EQ (recorder.flags, std::vector<int> { 0 }) << "the load ran while edits were marked";
}

TEST_F (PresetBar, StepsThroughPresetsOldestFirst)
{
    presetFile ("DefaultPreset").deleteFile();
    writePreset ("A", 100.0f, 30);
    writePreset ("B", 200.0f, 20);
    writePreset ("C", 300.0f, 10);

    presets().loadPreset ("B");
    presets().currentPresetIndex = 1;
    presets().currentPresetName = "B";

    openPanel();
    ASSERT_EQ (panel->presetBox.getNumItems(), 3);
    expectShown ("B", 2, 1, __LINE__);

    click (panel->nextButton);
    expectShown ("C", 3, 2, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    click (panel->previousButton);
    expectShown ("B", 2, 1, __LINE__);
    EXPECT_EQ (cutoff(), 200.0f);

    click (panel->nextButton);
    setCutoff (555.0f);
    click (panel->nextButton);
    expectShown ("C", 3, 2, __LINE__);
    EXPECT_EQ (cutoff(), 555.0f) << "next at the newest preset loaded it again";

    // With marked edits the first step reloads the current preset, the second one steps.
    markEdited();
    click (panel->previousButton);
    expectShown ("C", 3, 2, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    click (panel->previousButton);
    expectShown ("B", 2, 1, __LINE__);
    EXPECT_EQ (cutoff(), 200.0f);
}

TEST_F (PresetBar, StepAfterAPickInTheBoxMovesOnInsteadOfReloading)
{
    writePreset ("A", 100.0f, 30);
    writePreset ("B", 200.0f, 20);
    writePreset ("C", 300.0f, 10);

    openPanel();
    expectShown ("DefaultPreset", 1, 0, __LINE__);

    // The user's pick in the list.
    panel->presetBox.setSelectedId (4, juce::sendNotification);
    runPendingMessages();
    expectShown ("C", 4, 3, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    click (panel->previousButton);
    expectShown ("B", 3, 2, __LINE__);
    EXPECT_EQ (cutoff(), 200.0f);
}

TEST_F (PresetBar, AMarkedNameIsShownAgainByANewPanelWithoutLoading)
{
    openPanel();
    setCutoff (77.0f);
    markEdited();
    panel.reset();

    openPanel();
    runPendingMessages();
    EXPECT_EQ (panel->presetBox.getText(), "DefaultPreset *");
    EXPECT_EQ (panel->presetBox.getSelectedId(), 0);
    EXPECT_EQ (cutoff(), 77.0f);

    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);
}

TEST_F (PresetBar, SaveWritesIntoThePresetFolderWhicheverFolderWasChosen)
{
    openPanel();
    setCutoff (300.0f);

    click (panel->saveButton);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Please enter the name of the preset to save");
    EXPECT_EQ (dialogs[0].startFolder, PresetManager::defaultDirectory);
    EXPECT_EQ (dialogs[0].filePattern, "*.preset");
    EXPECT_NE (dialogs[0].flags & juce::FileBrowserComponent::saveMode, 0);

    const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("elsewhere");
    answerDialog (elsewhere.getChildFile ("Lead.preset"));
    setCutoff (5.0f);
    runPendingMessages();

    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 2);
    expectShown ("Lead", 2, 1, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f) << "the newest preset was not loaded";

    // The new preset is an ordinary entry: stepping back leaves it.
    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);
}

TEST_F (PresetBar, ACancelledDialogWritesNothingButRefillsTheList)
{
    for (auto* which : { "save", "load" })
    {
        SCOPED_TRACE (which);
        openPanel();
        setCutoff (77.0f);

        click (juce::String (which) == "save" ? panel->saveButton : panel->loadButton);
        answerDialog ({});
        runPendingMessages();

        EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("DefaultPreset"));
        expectShown ("DefaultPreset", 1, 0, __LINE__);
        EXPECT_EQ (cutoff(), factoryCutoff) << "the newest preset was not loaded";
    }
}

TEST_F (PresetBar, ImportCopiesAPresetFromAnotherFolderAndLoadsIt)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("import-source");
    ASSERT_TRUE (desktop.createDirectory());
    const auto source = desktop.getChildFile ("Pad.preset");

    setCutoff (42.0f);
    ASSERT_TRUE (processor->apvts.copyState().createXml()->writeTo (source));
    setCutoff (factoryCutoff);

    openPanel();
    click (panel->loadButton);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Please select the preset to load");
    EXPECT_EQ (dialogs[0].startFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (dialogs[0].filePattern, "*.preset");
    EXPECT_NE (dialogs[0].flags & juce::FileBrowserComponent::canSelectFiles, 0);
    EXPECT_EQ (dialogs[0].flags & juce::FileBrowserComponent::saveMode, 0);

    answerDialog (source);
    runPendingMessages();

    EXPECT_TRUE (presetFile ("Pad").existsAsFile());
    EXPECT_TRUE (source.existsAsFile());
    expectShown ("Pad", 2, 1, __LINE__);
    EXPECT_EQ (cutoff(), 42.0f);

    desktop.deleteRecursively();
}

TEST_F (PresetBar, DeleteRemovesTheCurrentPresetDownToAnEmptyFolder)
{
    writePreset ("A", 100.0f, 10);
    presets().loadPreset ("A");
    presets().currentPresetIndex = 1;
    presets().currentPresetName = "A";

    openPanel();
    expectShown ("A", 2, 1, __LINE__);

    click (panel->deleteButton);
    EXPECT_FALSE (presetFile ("A").exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 1);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);

    click (panel->deleteButton);
    EXPECT_FALSE (presetFile ("DefaultPreset").exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 0);
    EXPECT_EQ (panel->presetBox.getText(), "");
    EXPECT_EQ (panel->presetBox.getTextWhenNothingSelected(), "No Preset Selected");
    EXPECT_EQ (presets().currentPresetIndex, -1);

    // On an empty folder every button leaves the bar empty and fails nothing.
    for (auto* button : { &panel->previousButton, &panel->nextButton, &panel->deleteButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        click (*button);
        EXPECT_EQ (panel->presetBox.getNumItems(), 0);
        EXPECT_EQ (panel->presetBox.getText(), "");
        EXPECT_EQ (panel->presetBox.getSelectedId(), 0);
    }

    EXPECT_EQ (presets().getAllPresets().size(), 0);
}

TEST_F (PresetBar, ControlsSitAtTheirRectangles)
{
    openPanel();

    const struct
    {
        const char* name;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "previous", panel->previousButton, {   0, 0,  40, 20 } },
        { "presets",  panel->presetBox,      {  40, 0, 150, 20 } },
        { "next",     panel->nextButton,     { 190, 0,  40, 20 } },
        { "save",     panel->saveButton,     { 240, 0,  20, 20 } },
        { "load",     panel->loadButton,     { 270, 0,  20, 20 } },
        { "delete",   panel->deleteButton,   { 300, 0,  20, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.component.getBounds(), c.bounds);
        EXPECT_TRUE (c.component.isVisible());
        EXPECT_EQ (c.component.getParentComponent(), panel.get());
        EXPECT_EQ (c.component.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    for (auto* button : { &panel->previousButton, &panel->nextButton, &panel->saveButton, &panel->loadButton, &panel->deleteButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        EXPECT_TRUE (button->getButtonText().isEmpty());

        auto* style = dynamic_cast<SVGButtonStyle*> (&button->getLookAndFeel());
        ASSERT_NE (style, nullptr);
        EXPECT_NE (style->svg, nullptr);
    }

    EXPECT_FALSE (panel->presetBox.getWantsKeyboardFocus());
}

TEST_F (PresetBar, RendersItsIconsAndTheName)
{
    const ScopedDefaultLook look;

    openPanel();
    panel->setSize (330, 20);

    juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        panel->paintEntireComponent (g, true);
    }

    const auto out = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshots/PresetPanel.png");
    out.getParentDirectory().createDirectory();
    out.deleteFile();
    {
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    // Each icon is drawn white on the dark ground.
    const auto hasWhite = [&image] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                    return true;
        return false;
    };

    for (auto* button : { &panel->previousButton, &panel->nextButton, &panel->saveButton, &panel->loadButton, &panel->deleteButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        EXPECT_TRUE (hasWhite (button->getBounds()));
    }

    panel.reset();
}
