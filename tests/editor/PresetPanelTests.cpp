#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "core/PresetManager.h"
#include "editor/PresetPanel.h"
#include "widgets/StyleSheet.h"

#include <thread>

namespace
{
    using EditorTesting::runPendingMessages;

    const juce::String cutoffId ("FLT_CUTOFF");
    constexpr float factoryCutoff = 512.0f;

    /** Keeps a rendered image in the test's home folder, to be looked at. */
    void keepImage (const juce::Image& image, const juce::String& name)
    {
        const auto out = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshots").getChildFile (name + ".png");
        out.getParentDirectory().createDirectory();
        out.deleteFile();
        juce::FileOutputStream stream (out);

        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    /** A preset's file, joined as text: getChildFile would take a leading "~" for the home folder. */
    juce::File presetFileNamed (const juce::String& name)
    {
        return juce::File (PresetManager::defaultDirectory.getFullPathName() + "/" + name + "." + PresetManager::extension);
    }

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

        static juce::File presetFile (const juce::String& name) { return presetFileNamed (name); }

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
    presets().loadPreset ("DefaultPreset");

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
    runPendingMessages();

    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 2);
    expectShown ("Lead", 2, 1, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    // The sound is the saved preset already: an edit right after the save is kept, and marked.
    setCutoff (5.0f);
    markEdited();
    runPendingMessages();
    EXPECT_EQ (cutoff(), 5.0f);
    EXPECT_EQ (panel->presetBox.getText(), "Lead *");

    click (panel->previousButton);
    expectShown ("Lead", 2, 1, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f) << "the first step did not reload the saved preset";

    // The new preset is an ordinary entry: stepping back leaves it.
    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, 0, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);
}

TEST_F (PresetBar, ACancelledDialogWritesNothingAndLoadsNothing)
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
        EXPECT_EQ (cutoff(), 77.0f) << "the cancel loaded a preset";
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

    keepImage (image, "PresetPanel");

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

//==============================================================================
namespace
{
    /** The bar inside the editor as a host or the standalone program opens it, on a real preset
        folder, clicked through the editor's window. Its dialogs are answered through the bar's seam,
        as the platform's dialog answers: with the chosen file, or an empty one on cancel.
    */
    class PresetBarInEditor : public EditorTesting::EditorFixture
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (folder.getFullPathName().endsWith ("ZORV Control"));
            folder.deleteRecursively();
            outside.deleteRecursively();
            ASSERT_TRUE (outside.createDirectory());
        }

        void TearDown() override
        {
            EditorFixture::TearDown();
            other.reset();
            folder.deleteRecursively();
            outside.deleteRecursively();
        }

        /** Starts the processor on a folder of presets: name, cutoff and age in minutes, each file
            holding only its cutoff, as another program may have written it.
        */
        void startWith (std::initializer_list<std::tuple<const char*, float, int>> presetsToWrite)
        {
            ASSERT_TRUE (folder.createDirectory());

            for (const auto& [name, cutoffValue, minutesAgo] : presetsToWrite)
                writeFile (name, cutoffValue, minutesAgo);

            processor = std::make_unique<MyPluginAudioProcessor>();
        }

        static void writeFile (const juce::String& name, float cutoffValue, int minutesAgo)
        {
            juce::XmlElement root ("Parameters");
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", cutoffId);
            child->setAttribute ("value", cutoffValue);
            ASSERT_TRUE (root.writeTo (presetFileOf (name)));
            ASSERT_TRUE (presetFileOf (name).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutesAgo)));
        }

        static juce::File presetFileOf (const juce::String& name) { return presetFileNamed (name); }

        PresetPanel& openBar (bool standalone = false)
        {
            openEditor (standalone);
            showOnDesktop();
            bar().showFileDialog = [this] (const PresetPanel::FileDialog&, PresetPanel::FileDialogResult result)
            {
                pendingAnswer = std::move (result);
            };
            return bar();
        }

        PresetPanel& bar() { return editor->presetPanel; }

        void click (juce::Button& button)
        {
            mouse->click (button);
            runPendingMessages();
        }

        /** The file the platform's dialog hands back; an empty one is a cancel. */
        void answer (const juce::File& chosen)
        {
            ASSERT_TRUE (pendingAnswer != nullptr) << "no dialog was opened";
            auto result = std::move (pendingAnswer);
            pendingAnswer = nullptr;
            result (chosen);
            runPendingMessages();
        }

        /** What the box's pop-up menu does with the user's choice: selects it and notifies later. */
        void pick (const juce::String& entry)
        {
            const auto index = entries().indexOf (entry);
            ASSERT_GE (index, 0) << entry;
            bar().presetBox.setSelectedItemIndex (index);
            runPendingMessages();
        }

        /** An edit as the host makes it; the link marks the name while the bar shows. */
        void edit (const juce::String& paramId, float plain)
        {
            setPlainAsHost (paramId, plain);
            runPendingMessages();
        }

        float cutoff() { return plainValue (cutoffId); }

        std::map<juce::String, float> allValues()
        {
            std::map<juce::String, float> values;

            for (const auto& row : Controllers)
                values[row.paramId] = plainValue (row.paramId);

            return values;
        }

        /** Every preset file with its content. */
        static std::map<juce::String, juce::String> files()
        {
            std::map<juce::String, juce::String> contents;

            for (const auto& file : PresetManager::defaultDirectory.findChildFiles (juce::File::findFiles, false))
                contents[file.getFileName()] = file.loadFileAsString();

            return contents;
        }

        juce::StringArray entries()
        {
            juce::StringArray texts;

            for (int i = 0; i < bar().presetBox.getNumItems(); ++i)
                texts.add (bar().presetBox.getItemText (i));

            return texts;
        }

        /** The box's text and which entry (by name; empty for none) is selected. */
        void expectBox (const juce::String& text, const juce::String& selected, int line)
        {
            SCOPED_TRACE ("expected at line " + std::to_string (line));
            EXPECT_EQ (bar().presetBox.getText(), text);
            const auto index = bar().presetBox.getSelectedItemIndex();
            EXPECT_EQ (index >= 0 ? bar().presetBox.getItemText (index) : juce::String(), selected);
            EXPECT_EQ (presets().currentPresetName, text);
        }

        PresetManager& presets() { return *processor->presetManager; }

        /** The processor's state as a host stores it, with the preset name it holds. */
        juce::MemoryBlock storedState (const juce::String& presetName)
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            xml->setAttribute (PresetManager::presetNameProperty, presetName);
            chunk.reset();
            juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
            return chunk;
        }

        void restore (const juce::MemoryBlock& chunk)
        {
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        const juce::File folder = PresetManager::defaultDirectory;
        const juce::File outside = PresetManager::defaultDirectory.getSiblingFile ("Elsewhere");
        std::unique_ptr<MyPluginAudioProcessor> other;
        PresetPanel::FileDialogResult pendingAnswer;
    };
} // namespace

TEST_F (PresetBarInEditor, OpeningTheEditorLoadedAPresetOverTheSound)
{
    // DefaultPreset is never the oldest file here, so the first entry is another preset.
    const struct
    {
        const char* what;
        bool standalone;
        std::function<void()> beforeOpening;
        const char* shown;
        const char* selected;
    } cases[] = {
        { "edits made while no editor was open", false, [this] { setPlainAsHost (cutoffId, 77.0f); },
          "DefaultPreset", "DefaultPreset" },
        { "a host state of another preset restored into a fresh processor", false, [this]
          {
              presets().loadPreset ("Lead");
              setPlainAsHost (cutoffId, 77.0f);
              setPlainAsHost ("FLT_RESONANCE", 11.0f);
              const auto chunk = storedState ("Lead");
              processor = std::make_unique<MyPluginAudioProcessor>();
              ASSERT_EQ (cutoff(), factoryCutoff);
              restore (chunk);
          },
          "Lead", "Lead" },
        { "the standalone program's last state, restored at start", true, [this]
          {
              presets().loadPreset ("Old");
              setPlainAsHost ("LFO_RATE", 3.0f);
              const auto chunk = storedState ("Old");
              processor = std::make_unique<MyPluginAudioProcessor>();
              restore (chunk);
          },
          "Old", "Old" },
        { "the last state after DefaultPreset was saved over", true, [this]
          {
              setPlainAsHost (cutoffId, 600.0f);
              presets().savePreset ("DefaultPreset");
              setPlainAsHost (cutoffId, 77.0f);
              const auto chunk = storedState ("DefaultPreset");
              processor = std::make_unique<MyPluginAudioProcessor>();
              restore (chunk);
          },
          "DefaultPreset", "DefaultPreset" },
        { "a restored name that no file has", false, [this] { restore (storedState ("Gone")); }, "Gone", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startWith ({ { "Old", 5.0f, 100 }, { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 30 } });
        c.beforeOpening();

        const auto values = allValues();
        const auto folderBefore = files();

        openBar (c.standalone);
        runPendingMessages();

        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (files(), folderBefore);
        EXPECT_EQ (entries(), presets().getAllPresets());
        EXPECT_NE (entries()[0], "DefaultPreset");
        expectBox (c.shown, c.selected, __LINE__);
        EXPECT_EQ (presets().markEdits.load(), 1);

        closeEditor();
        processor.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
        folder.deleteRecursively();
    }
}

TEST_F (PresetBarInEditor, DeleteRemovedAPresetTheBoxDidNotShow)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 30 }, { "Pad", 200.0f, 20 } });
    presets().loadPreset ("Lead");
    const auto chunk = storedState ("Lead");

    // The host restores its project, then the user opens the editor: the box shows Lead, Delete removes it.
    processor = std::make_unique<MyPluginAudioProcessor>();
    restore (chunk);
    openBar();
    expectBox ("Lead", "Lead", __LINE__);

    click (bar().deleteButton);
    EXPECT_FALSE (presetFileOf ("Lead").exists());
    EXPECT_TRUE (presetFileOf ("DefaultPreset").existsAsFile());
    EXPECT_TRUE (presetFileOf ("Pad").existsAsFile());

    // A state restored while the box shows Pad: Delete removes the preset shown, not the restored one's.
    expectBox ("Pad", "Pad", __LINE__);
    restore (storedState ("DefaultPreset"));
    click (bar().deleteButton);
    EXPECT_FALSE (presetFileOf ("Pad").exists());
    EXPECT_TRUE (presetFileOf ("DefaultPreset").existsAsFile());

    // A box that shows no preset deletes nothing.
    closeEditor();
    restore (storedState (""));
    openBar();
    expectBox ("", "", __LINE__);
    const auto values = allValues();
    const auto folderBefore = files();

    click (bar().deleteButton);
    EXPECT_EQ (files(), folderBefore);
    EXPECT_EQ (allValues(), values);
    expectBox ("", "", __LINE__);
}

TEST_F (PresetBarInEditor, ACancelledOrFailedDialogThrewTheSoundAway)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Newest", 900.0f, 10 } });
    openBar();
    edit (cutoffId, 77.0f);
    expectBox ("DefaultPreset *", "", __LINE__);

    const auto notXml = outside.getChildFile ("Broken.preset");
    ASSERT_TRUE (notXml.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));

    const struct
    {
        const char* what;
        juce::Button& button;
        juce::File chosen;
    } cases[] = {
        { "save cancelled",                bar().saveButton, {} },
        { "load cancelled",                bar().loadButton, {} },
        { "import of a file that is no XML", bar().loadButton, notXml },
        { "import of a file that has gone", bar().loadButton, outside.getChildFile ("Gone.preset") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto values = allValues();
        const auto folderBefore = files();

        click (c.button);
        answer (c.chosen);

        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (files(), folderBefore);
        expectBox ("DefaultPreset *", "", __LINE__);
    }

    // A folder that cannot be written: a plain file stands in its place, which stops even an administrator.
    const auto values = allValues();
    const auto folderBefore = files();
    const auto fine = outside.getChildFile ("Fine.preset");
    ASSERT_TRUE (fine.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/></Parameters>"));
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    for (auto* button : { &bar().saveButton, &bar().loadButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        click (*button);
        answer (button == &bar().saveButton ? outside.getChildFile ("Lead.preset") : fine);

        EXPECT_EQ (allValues(), values);
        expectBox ("DefaultPreset *", "", __LINE__);
        EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
    }

    ASSERT_TRUE (folder.deleteFile());
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& [name, content] : folderBefore)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (content));

    // The sound was kept: stepping back reloads the preset, as with any marked edit.
    click (bar().previousButton);
    EXPECT_EQ (cutoff(), factoryCutoff);
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);
}

TEST_F (PresetBarInEditor, ANameWithADotOverwroteAnotherPreset)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Bass", 100.0f, 40 } });
    const auto bassBefore = presetFileOf ("Bass").loadFileAsString();
    openBar();

    // Typed with or without the extension, in any folder: only a trailing ".preset" goes.
    const struct
    {
        const char* typed;
        const char* saved;
        float cutoffValue;
    } saves[] = {
        { "Bass.v2",         "Bass.v2",         200.0f },
        { "Bass.v3.preset",  "Bass.v3",         300.0f },
        { "Bass.preset.bak", "Bass.preset.bak", 400.0f },
    };

    for (const auto& s : saves)
    {
        SCOPED_TRACE (s.typed);
        edit (cutoffId, s.cutoffValue);
        click (bar().saveButton);
        answer (outside.getChildFile (s.typed));

        const auto xml = juce::parseXML (presetFileOf (s.saved));
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByAttribute ("id", cutoffId), nullptr);
        EXPECT_EQ (xml->getChildByAttribute ("id", cutoffId)->getDoubleAttribute ("value"), s.cutoffValue);
        EXPECT_TRUE (entries().contains (s.saved));
        expectBox (s.saved, s.saved, __LINE__);
        EXPECT_EQ (cutoff(), s.cutoffValue);
    }

    EXPECT_EQ (presetFileOf ("Bass").loadFileAsString(), bassBefore);

    // The same rule for an imported file.
    const auto source = outside.getChildFile ("Bass.v9.preset");
    ASSERT_TRUE (source.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"9\"/></Parameters>"));

    click (bar().loadButton);
    answer (source);
    EXPECT_EQ (presetFileOf ("Bass").loadFileAsString(), bassBefore);
    ASSERT_TRUE (presetFileOf ("Bass.v9").existsAsFile());
    expectBox ("Bass.v9", "Bass.v9", __LINE__);
    EXPECT_EQ (cutoff(), 9.0f);
}

TEST_F (PresetBarInEditor, ListedPresetsThatCouldNotBeUsed)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "My..Pad", 11.0f, 40 }, { "~x", 22.0f, 30 }, { "a.b", 33.0f, 20 } });
    openBar();
    EXPECT_EQ (entries(), juce::StringArray ("DefaultPreset", "My..Pad", "~x", "a.b"));

    const std::pair<const char*, float> cases[] = { { "My..Pad", 11.0f }, { "~x", 22.0f }, { "a.b", 33.0f } };

    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE (name);
        pick (name);
        EXPECT_EQ (cutoff(), value);
        expectBox (name, name, __LINE__);

        click (bar().deleteButton);
        EXPECT_FALSE (presetFileOf (name).exists());
        EXPECT_FALSE (entries().contains (name));
    }

    EXPECT_EQ (files().size(), 1u);
}

TEST_F (PresetBarInEditor, TheBoxAndTheSharedFolderDisagreed)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "A", 100.0f, 40 }, { "B", 200.0f, 30 }, { "C", 300.0f, 20 } });
    presets().loadPreset ("DefaultPreset");
    openBar();
    ASSERT_EQ (entries(), juce::StringArray ("DefaultPreset", "A", "B", "C"));

    // Another instance on the same folder saves A again (it moves to the end of a fresh listing) and a
    // preset copied in keeps its old date (it moves in at the front).
    other = std::make_unique<MyPluginAudioProcessor>();
    other->presetManager->loadPreset ("A");
    other->presetManager->savePreset ("A");
    writeFile ("Ancient", 1.0f, 500);
    ASSERT_EQ (other->presetManager->getAllPresets(), juce::StringArray ("Ancient", "DefaultPreset", "B", "C", "A"));

    pick ("A");
    EXPECT_EQ (cutoff(), 100.0f);
    expectBox ("A", "A", __LINE__);

    click (bar().nextButton);
    EXPECT_EQ (cutoff(), 200.0f);
    expectBox ("B", "B", __LINE__);

    click (bar().previousButton);
    EXPECT_EQ (cutoff(), 100.0f);
    expectBox ("A", "A", __LINE__);

    click (bar().deleteButton);
    EXPECT_FALSE (presetFileOf ("A").exists());
    EXPECT_TRUE (presetFileOf ("B").existsAsFile());
    EXPECT_TRUE (presetFileOf ("Ancient").existsAsFile());

    // The refill lists the folder as it is now and loads its newest preset.
    EXPECT_EQ (entries(), juce::StringArray ("Ancient", "DefaultPreset", "B", "C"));
    expectBox ("C", "C", __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    // A preset deleted elsewhere after this bar listed it: picking it, or stepping onto it, loads
    // nothing and refills the list without it.
    for (const auto& step : { std::function<void()> ([this] { pick ("B"); }),
                              std::function<void()> ([this] { click (bar().previousButton); }) })
    {
        writeFile ("B", 200.0f, 30);
        closeEditor();
        openBar();
        ASSERT_EQ (entries(), juce::StringArray ("Ancient", "DefaultPreset", "B", "C"));
        ASSERT_TRUE (other->presetManager->deletePreset ("B"));
        const auto values = allValues();

        step();
        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (entries(), juce::StringArray ("Ancient", "DefaultPreset", "C"));
        expectBox ("C", "C", __LINE__);
    }

    // With marked edits the box goes back to the marked name.
    writeFile ("B", 200.0f, 30);
    closeEditor();
    openBar();
    ASSERT_TRUE (other->presetManager->deletePreset ("B"));
    edit (cutoffId, 77.0f);
    pick ("B");
    EXPECT_EQ (cutoff(), 77.0f);
    expectBox ("C *", "", __LINE__);
}

TEST_F (PresetBarInEditor, ASaveInOneInstanceThenAPickOrStepInTheOtherLoadsThePresetShown)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "A", 100.0f, 40 } });
    presets().loadPreset ("DefaultPreset");
    openBar();

    // The other instance saves a new preset, and re-saves the oldest one with its own sound.
    other = std::make_unique<MyPluginAudioProcessor>();
    other->apvts.getParameter (cutoffId)->setValueNotifyingHost (other->apvts.getParameter (cutoffId)->convertTo0to1 (444.0f));
    other->presetManager->savePreset ("New");
    other->presetManager->savePreset ("DefaultPreset");

    // This bar still lists what it listed; its entries load what they name.
    click (bar().nextButton);
    expectBox ("A", "A", __LINE__);
    EXPECT_EQ (cutoff(), 100.0f);

    pick ("DefaultPreset");
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);
    EXPECT_EQ (cutoff(), 444.0f) << "the file as the other instance saved it";
}

TEST_F (PresetBarInEditor, APresetThatFailedToLoadLeftAFalseName)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 40 } });
    ASSERT_TRUE (presetFileOf ("Broken").replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));
    ASSERT_TRUE (presetFileOf ("Broken").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    presets().loadPreset ("Lead");
    openBar();

    const auto values = allValues();
    pick ("Broken");
    EXPECT_EQ (allValues(), values);
    expectBox ("Lead", "Lead", __LINE__);

    click (bar().nextButton);
    EXPECT_EQ (allValues(), values);
    expectBox ("Lead", "Lead", __LINE__);

    // With marked edits the mark comes back too.
    edit (cutoffId, 77.0f);
    pick ("Broken");
    EXPECT_EQ (cutoff(), 77.0f);
    expectBox ("Lead *", "", __LINE__);
}

TEST_F (PresetBarInEditor, AnEditWithNoPresetLeftShowedABareMark)
{
    startWith ({});
    openBar();
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);

    click (bar().deleteButton);
    ASSERT_TRUE (files().empty());
    expectBox ("", "", __LINE__);

    edit (cutoffId, 77.0f);
    expectBox ("", "", __LINE__);
    EXPECT_EQ (bar().presetBox.getTextWhenNothingSelected(), "No Preset Selected");

    // A free-text name is a name: it is marked.
    closeEditor();
    restore (storedState ("Gone"));
    openBar();
    edit (cutoffId, 78.0f);
    expectBox ("Gone *", "", __LINE__);
}

//==============================================================================
namespace
{
    template <typename Type>
    Type* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;

            if (auto* found = findChild<Type> (*child))
                return found;
        }

        return nullptr;
    }

    /** The "file:" field of a file dialog. */
    juce::TextEditor* fileNameFieldOf (juce::Component& dialog)
    {
        auto* browser = findChild<juce::FileBrowserComponent> (dialog);
        return browser != nullptr ? findChild<juce::TextEditor> (*browser) : nullptr;
    }

    /** The field shows JUCE's background inside and its outline on the edge, on the dialog's ground. */
    void expectVisibleField (juce::Component& dialog, const juce::String& snapshotName)
    {
        auto* field = fileNameFieldOf (dialog);
        ASSERT_NE (field, nullptr);
        ASSERT_GT (field->getWidth(), 20);

        const auto image = WidgetTest::paint (dialog);
        keepImage (image, snapshotName);

        const auto area = dialog.getLocalArea (field, field->getLocalBounds());
        const auto middle = area.getCentreY();
        const auto ground = image.getPixelAt (area.getX() - 2, area.getY() - 3);
        const auto inside = image.getPixelAt (area.getRight() - 6, middle);
        const auto edge = image.getPixelAt (area.getRight() - 1, middle);

        EXPECT_TRUE (WidgetTest::isNear (inside, field->findColour (juce::TextEditor::backgroundColourId), 2))
            << "inside " << WidgetTest::describe (inside);
        EXPECT_FALSE (WidgetTest::isNear (inside, ground, 8)) << "the field's inside is the dialog's ground";
        EXPECT_TRUE (WidgetTest::isNear (edge, field->findColour (juce::TextEditor::outlineColourId), 8))
            << "edge " << WidgetTest::describe (edge);
        EXPECT_FALSE (WidgetTest::isNear (edge, ground, 8)) << "the field has no frame";
    }
} // namespace

TEST_F (PresetBarInEditor, TheDialogsFileNameFieldCouldNotBeSeen)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 } });
    openBar();
    ASSERT_NE (dynamic_cast<CustomLNF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // JUCE's own dialog, built as juce::FileChooser builds it where the platform has none, in the
    // look that the open editor makes the default.
    for (const auto flags : { juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles })
    {
        SCOPED_TRACE (flags);
        juce::WildcardFileFilter filter ("*.preset", {}, {});
        juce::FileBrowserComponent browser (flags, folder, &filter, nullptr);
        juce::FileChooserDialogBox dialog ("Please enter the name of the preset to save", {}, browser, false,
                                           browser.findColour (juce::AlertWindow::backgroundColourId));
        dialog.setSize (600, 500);
        expectVisibleField (dialog, "FileDialog" + juce::String (flags));

        // Its "New Folder" window, with the field JUCE's alert windows draw: a background over a line.
        juce::AlertWindow newFolder ("New Folder", "Please enter the name for the folder", juce::MessageBoxIconType::NoIcon, &dialog);
        newFolder.addTextEditor ("Folder Name", {}, {}, false);
        auto* field = newFolder.getTextEditor ("Folder Name");
        ASSERT_NE (field, nullptr);

        const auto image = WidgetTest::paint (newFolder);
        const auto area = newFolder.getLocalArea (field, field->getLocalBounds());
        EXPECT_TRUE (WidgetTest::pixelIs (image, area.getX() + 4, area.getCentreY(), field->findColour (juce::TextEditor::backgroundColourId), 2));
        EXPECT_TRUE (WidgetTest::pixelIs (image, area.getCentreX(), area.getBottom() - 1, field->findColour (juce::TextEditor::outlineColourId), 8));
    }

    // The envelope value boxes, in the same look, keep showing only their text (right-aligned):
    // neither background nor frame.
    auto& envelope = editor->egPanels[0];
    keepImage (WidgetTest::paint (envelope), "EnvelopePanel");

    for (auto& box : envelope.valueBoxes)
    {
        SCOPED_TRACE (box.getText().toStdString());
        ASSERT_TRUE (box.getText().isNotEmpty());
        const auto image = WidgetTest::paint (box);
        const auto w = image.getWidth(), h = image.getHeight();

        for (const auto& p : { juce::Point<int> (0, 0), { w - 1, h - 1 }, { 0, h / 2 }, { w / 2, 0 }, { 2, h / 2 }, { w / 2, h - 1 } })
            EXPECT_TRUE (WidgetTest::pixelIsClear (image, p.x, p.y));

        EXPECT_GT (WidgetTest::boundsOfColour (image, juce::Colours::white, image.getBounds()).getWidth(), 0) << "no text";
    }
}

TEST_F (PresetBarInEditor, TheSaveAndLoadButtonsOpenJucesDialogWithAVisibleFieldAndItsCancelChangesNothing)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the platform's own dialog would open";

    // A display of the test run's own: without DISPLAY, JUCE would try the first one of the machine.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "JUCE's dialog needs a display";

    startWith ({ { "DefaultPreset", 512.0f, 50 } });
    openBar();
    bar().showFileDialog = nullptr;
    edit (cutoffId, 77.0f);

    const auto values = allValues();
    const auto folderBefore = files();

    for (auto* button : { &bar().saveButton, &bar().loadButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        click (*button);

        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr) << "no dialog of JUCE's own opened";
        expectVisibleField (*dialog, "Opened" + button->getName());

        // The dialog's own Cancel button.
        juce::Button* cancel = nullptr;

        for (auto* child : dialog->getContentComponent()->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == TRANS ("Cancel"))
                cancel = b;

        ASSERT_NE (cancel, nullptr);
        cancel->triggerClick();
        runPendingMessages();

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (files(), folderBefore);
        expectBox ("DefaultPreset *", "", __LINE__);
    }
}
