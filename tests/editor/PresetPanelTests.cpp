/*
 * Tests the preset bar on a real preset folder in the user's home, which setup and teardown
 * delete. PresetBar builds the bar alone on a processor's preset manager; PresetBarInEditor opens
 * it inside the editor and clicks it through the window. Both capture the bar's file dialog and
 * keep its answer callback, which a test later calls with a file, an empty one meaning cancel.
 * Checks compare what the box shows and selects with recordText of the manager, the parameter
 * values and the folder's files before and after each action. The last sections paint the box, its
 * pop-up list, dialogs and alerts.
 */
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "core/PresetManager.h"
#include "editor/PresetPanel.h"
#include "support/BinaryAttributes.h"
#include "support/DistinctCharacters.h"
#include "support/PngFile.h"
#include "support/SpecialFiles.h"
#include "widgets/StyleSheet.h"

#include <thread>

namespace
{
    using EditorTesting::runPendingMessages;

    // The one parameter these tests write and read to tell presets apart.
    const juce::String cutoffId ("FLT_CUTOFF");
    // The cutoff the factory DefaultPreset holds, to be expected whenever DefaultPreset is loaded
    // or reloaded.
    constexpr float factoryCutoff = 512.0f;

    /** Keeps a rendered image in the test's home folder, to be looked at. */
    void keepImage (const juce::Image& image, const juce::String& name)
    {
        // Writes a PNG into a snapshots folder under the home folder. No check reads it back.
        TestImages::writePng (image, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshots").getChildFile (name + ".png"));
    }

    /** The name of the sound in effect with its mark, as the bar must show it. */
    juce::String recordText (const PresetManager& presets)
    {
        const auto name = presets.getCurrentPreset();
        // The mark " *" is appended only when there is a name and the manager reports an edit. An
        // edited "Lead" gives "Lead *", while an empty name stays empty even after an edit.
        return name.isNotEmpty() && presets.isEdited() ? name + " *" : name;
    }

    /** A preset's file, joined as text: getChildFile would take a leading "~" for the home folder. */
    juce::File presetFileNamed (const juce::String& name)
    {
        // For example, "a.b" gives a.b.preset in the preset folder, and "~x" stays a file named
        // ~x.preset there.
        return juce::File (PresetManager::defaultDirectory.getFullPathName() + "/" + name + "." + PresetManager::extension);
    }

    /** The bar on a real preset folder in the test's home, starting as at a first start. */
    class PresetBar : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto folder = PresetManager::defaultDirectory;
            // The recursive delete below runs only on a folder with the expected name, so a wrong
            // default directory fails the test instead of being removed.
            ASSERT_TRUE (folder.getFullPathName().endsWith ("ZORV Control"));
            folder.deleteRecursively();

            processor = std::make_unique<MyPluginAudioProcessor>();
            // The folder was emptied just before, so this requires that building the processor
            // writes DefaultPreset into it.
            ASSERT_TRUE (presetFile ("DefaultPreset").existsAsFile());

            // Files written in one test are apart by far more than the clock's resolution.
            setAge ("DefaultPreset", 100);
        }

        void TearDown() override
        {
            // The panel goes before the processor whose preset manager it was built on, with
            // queued messages run in between. The folders go last, so the next test starts empty.
            panel.reset();
            runPendingMessages();
            processor.reset();
            PresetManager::defaultDirectory.deleteRecursively();
            importFolder.deleteRecursively();
        }

        PresetManager& presets() { return *processor->presetManager; }

        PresetPanel& openPanel()
        {
            panel = std::make_unique<PresetPanel> (presets());
            // The layout test below checks the children's rectangles within this 400 by 20 area.
            panel->setBounds (660, 20, 400, 20);
            // Records each dialog's request and keeps only the latest answer callback, which
            // answerDialog calls later.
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
            // A listing orders presets oldest first by this time. Ages of 30, 20 and 10 minutes
            // therefore list A, B, C.
            const auto time = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutes);
            ASSERT_TRUE (presetFile (name).setLastModificationTime (time));
        }

        /** Saves a preset with its own cutoff, listed after every older one. */
        void writePreset (const juce::String& name, float cutoff, int minutesAgo)
        {
            // The cutoff is set before the save so the file holds it. The file is aged after the
            // save, since writing it gives it the current time.
            setCutoff (cutoff);
            presets().savePreset (name);
            setAge (name, minutesAgo);
        }

        void setCutoff (float plain)
        {
            auto* parameter = processor->apvts.getParameter (cutoffId);
            // Writes as a host does, with the plain value converted to 0..1; the tests show this
            // path marks the preset as edited.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        float cutoff() const { return processor->apvts.getRawParameterValue (cutoffId)->load(); }

        /** The state a host would store now. */
        std::unique_ptr<juce::XmlElement> savedState() const
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            // Round-trips through the host's binary chunk, so the checks see what a host would
            // store. getXmlFromBinary gives null for a chunk without XML.
            return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        }

        /** A preset file outside the preset folder, holding the current sound with this cutoff. */
        juce::File writeImportSource (const juce::String& name, float cutoffValue)
        {
            setCutoff (cutoffValue);
            const auto source = importFolder.getChildFile (name + ".preset");
            EXPECT_TRUE (importFolder.createDirectory());
            // EXPECT rather than ASSERT, since a gtest ASSERT cannot return from a function that
            // returns a value. The file holds the whole current state under the .preset extension.
            EXPECT_TRUE (processor->apvts.copyState().createXml()->writeTo (source));
            return source;
        }

        const juce::File importFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("import-source");

        /** Whether the state a host would store now says that its preset was edited. */
        bool savedStateIsMarked() const
        {
            const auto xml = savedState();
            // Only the attribute value "1" counts as marked; a missing attribute or a null XML
            // counts as unmarked.
            return xml != nullptr && xml->getStringAttribute (PresetManager::presetEditedProperty) == "1";
        }

        void click (juce::Button& button)
        {
            // triggerClick delivers the click asynchronously, so the pending messages are run to
            // let the button's handler finish before the test checks.
            button.triggerClick();
            runPendingMessages();
        }

        void answerDialog (const juce::File& chosen)
        {
            ASSERT_TRUE (pendingAnswer != nullptr);
            // The callback is moved out and the member cleared before the call, so a callback that
            // opens another dialog can store its own answer. A test that answers with no dialog
            // open fails at the assertion.
            auto answer = std::move (pendingAnswer);
            pendingAnswer = nullptr;
            answer (chosen);
        }

        void markEdited()
        {
            presets().markEdited();
            runPendingMessages();
        }

        /** What the bar shows, which is the preset manager's record of the sound in effect. */
        void expectShown (const juce::String& text, int selectedId, int line)
        {
            SCOPED_TRACE ("expected at line " + std::to_string (line));
            // Runs the pending messages first, so the box reflects any asynchronous update. It
            // then requires the box's text, its selected id (0 for none) and the manager's record
            // to agree.
            runPendingMessages();
            EXPECT_EQ (panel->presetBox.getText(), text);
            EXPECT_EQ (panel->presetBox.getSelectedId(), selectedId);
            EXPECT_EQ (recordText (presets()), text);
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
        // The default is set back to null in the destructor, before the member look is destroyed,
        // so no component is left on a look that no longer exists.
        ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        CustomLNF lnf;
    };

    /** Counts the changes of every parameter: what a load or a restore changes. */
    struct ParameterChanges final : juce::AudioProcessorValueTreeState::Listener
    {
        explicit ParameterChanges (juce::AudioProcessorValueTreeState& s) : state (s)
        {
            // Listens to every parameter in the Controllers table. The destructor removes it from
            // each one while the state it refers to still exists.
            for (const auto& row : Controllers)
                state.addParameterListener (row.paramId, this);
        }

        ~ParameterChanges() override
        {
            for (const auto& row : Controllers)
                state.removeParameterListener (row.paramId, this);
        }

        void parameterChanged (const juce::String&, float) override { ++count; }

        juce::AudioProcessorValueTreeState& state;
        // Atomic, since parameterChanged runs on whichever thread made the change.
        std::atomic<int> count { 0 };
    };
} // namespace

//==============================================================================
TEST_F (PresetBar, FirstStartShowsTheFactoryPresetAndTheArrowsChangeNothing)
{
    openPanel();
    EXPECT_EQ (panel->presetBox.getNumItems(), 1);
    // On a first start the folder holds only the factory preset, so the box has one entry, id 1,
    // and it is selected.
    expectShown ("DefaultPreset", 1, __LINE__);

    // Counting starts after the panel opened, so only the arrow clicks are measured; 0 at the end
    // shows that neither arrow loaded DefaultPreset again.
    ParameterChanges changes (processor->apvts);

    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, __LINE__);
    click (panel->nextButton);
    expectShown ("DefaultPreset", 1, __LINE__);

    EXPECT_EQ (changes.count, 0) << "the selected preset was loaded again";
}

TEST_F (PresetBar, AnEditMarksTheNameOnItsThreadAndTheBoxOnlyOnTheMessageThread)
{
    openPanel();

    // The edit runs on another thread and is joined, so it has finished when the checks below run.
    std::thread ([this] { setCutoff (77.0f); }).join();

    EXPECT_TRUE (presets().isEdited());
    // The manager is marked at once, on the editing thread. The box keeps its old text until the
    // message thread runs.
    EXPECT_EQ (panel->presetBox.getText(), "DefaultPreset") << "the box changed off the message thread";

    runPendingMessages();
    EXPECT_EQ (panel->presetBox.getText(), "DefaultPreset *");
    // Once the messages run, the box shows the mark and selects nothing, since its text no longer
    // names a plain entry.
    EXPECT_EQ (panel->presetBox.getSelectedId(), 0);

    // Further edits, from any thread, leave the mark as it is.
    std::thread ([this] { setCutoff (78.0f); }).join();
    markEdited();
    expectShown ("DefaultPreset *", 0, __LINE__);
}

TEST_F (PresetBar, AMarkMadeWithoutAPanelIsShownByTheNextPanelWithoutLoading)
{
    openPanel();
    setCutoff (77.0f);
    panel.reset();
    runPendingMessages();

    // A second edit with no panel at all. The new panel must take the mark from the manager's
    // record, not from an event it saw.
    setCutoff (78.0f);
    openPanel();
    expectShown ("DefaultPreset *", 0, __LINE__);
    // Opening the panel loaded nothing: the cutoff is still the edited 78.
    EXPECT_EQ (cutoff(), 78.0f);

    // Previous on a marked preset reloads it rather than stepping, which brings back the factory
    // cutoff and clears the mark.
    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);
}

TEST_F (PresetBar, WithMarkedEditsNextKeepsThemAndPreviousReloadsThePreset)
{
    openPanel();

    setCutoff (77.0f);
    expectShown ("DefaultPreset *", 0, __LINE__);

    // At the last entry next loads nothing: the edits stay, and so does their mark, in the state too.
    click (panel->nextButton);
    expectShown ("DefaultPreset *", 0, __LINE__);
    EXPECT_EQ (cutoff(), 77.0f) << "next reloaded the only preset";
    EXPECT_TRUE (presets().isEdited());
    // The state a host would store carries the mark too, so the edits and their mark survive a
    // saved project.
    EXPECT_TRUE (savedStateIsMarked());

    setCutoff (78.0f);
    expectShown ("DefaultPreset *", 0, __LINE__);

    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff) << "previous did not reload the edited preset";
    EXPECT_FALSE (presets().isEdited()) << "the load marked the preset";
}

TEST_F (PresetBar, StepsThroughPresetsOldestFirst)
{
    // With DefaultPreset gone, the folder holds only A, B and C, aged 30, 20 and 10 minutes, so
    // their ids are 1, 2 and 3.
    presetFile ("DefaultPreset").deleteFile();
    writePreset ("A", 100.0f, 30);
    writePreset ("B", 200.0f, 20);
    writePreset ("C", 300.0f, 10);
    // Loaded before any panel exists; the panel must show B, id 2, as it opens.
    presets().loadPreset ("B");

    openPanel();
    ASSERT_EQ (panel->presetBox.getNumItems(), 3);
    expectShown ("B", 2, __LINE__);

    click (panel->nextButton);
    expectShown ("C", 3, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    click (panel->previousButton);
    expectShown ("B", 2, __LINE__);
    EXPECT_EQ (cutoff(), 200.0f);

    click (panel->nextButton);
    setCutoff (555.0f);
    click (panel->nextButton);
    // The edit marks C, and next at the newest entry keeps the edits and the mark instead of
    // loading C again.
    expectShown ("C *", 0, __LINE__);
    EXPECT_EQ (cutoff(), 555.0f) << "next at the newest preset loaded it again";

    // With marked edits the first step reloads the current preset, the second one steps.
    click (panel->previousButton);
    expectShown ("C", 3, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    // Only after C was reloaded clean does previous step on, to B.
    click (panel->previousButton);
    expectShown ("B", 2, __LINE__);
    EXPECT_EQ (cutoff(), 200.0f);
}

TEST_F (PresetBar, StepAfterAPickInTheBoxMovesOnInsteadOfReloading)
{
    // With DefaultPreset aged 100 minutes, the four entries are DefaultPreset, A, B and C, with
    // ids 1 to 4.
    writePreset ("A", 100.0f, 30);
    writePreset ("B", 200.0f, 20);
    writePreset ("C", 300.0f, 10);
    presets().loadPreset ("DefaultPreset");

    openPanel();
    expectShown ("DefaultPreset", 1, __LINE__);

    // The user's pick in the list.
    panel->presetBox.setSelectedId (4, juce::sendNotification);
    // The change notification makes the panel load C, as a choice from the box's list would.
    runPendingMessages();
    expectShown ("C", 4, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    // Previous moves from the picked entry to its neighbour B; it does not reload C.
    click (panel->previousButton);
    expectShown ("B", 3, __LINE__);
    EXPECT_EQ (cutoff(), 200.0f);
}

TEST_F (PresetBar, SaveWritesIntoThePresetFolderWhicheverFolderWasChosen)
{
    openPanel();
    setCutoff (300.0f);

    click (panel->saveButton);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Please enter the name of the preset to save");
    // The save dialog opens in the preset folder, filters on the extension and runs in save mode.
    EXPECT_EQ (dialogs[0].startFolder, PresetManager::defaultDirectory);
    EXPECT_EQ (dialogs[0].filePattern, "*.preset");
    EXPECT_NE (dialogs[0].flags & juce::FileBrowserComponent::saveMode, 0);

    const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("elsewhere");
    // The answer names a file in a folder that does not exist; only its name is used.
    answerDialog (elsewhere.getChildFile ("Lead.preset"));
    runPendingMessages();

    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
    // The file lands in the preset folder as Lead.preset, and the other folder is never created.
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 2);
    // The new entry is second, id 2, after the older DefaultPreset, and is shown unmarked.
    expectShown ("Lead", 2, __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    // The sound is the saved preset already: an edit right after the save is kept, and marked.
    setCutoff (5.0f);
    expectShown ("Lead *", 0, __LINE__);
    EXPECT_EQ (cutoff(), 5.0f);

    click (panel->previousButton);
    expectShown ("Lead", 2, __LINE__);
    // The first previous reloads Lead with the 300 it was saved with; the second steps on to
    // DefaultPreset.
    EXPECT_EQ (cutoff(), 300.0f) << "the first step did not reload the saved preset";

    // The new preset is an ordinary entry: stepping back leaves it.
    click (panel->previousButton);
    expectShown ("DefaultPreset", 1, __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);
}

TEST_F (PresetBar, ACancelledDialogWritesNothingAndLoadsNothing)
{
    // Both dialogs get the same steps, each with a fresh panel. The cutoff edit before the click
    // makes a wrongly loaded preset show.
    for (auto* which : { "save", "load" })
    {
        SCOPED_TRACE (which);
        openPanel();
        setCutoff (77.0f);

        click (juce::String (which) == "save" ? panel->saveButton : panel->loadButton);
        // An empty file stands for the cancel answer.
        answerDialog ({});
        runPendingMessages();

        // The folder still holds only DefaultPreset, so nothing was written.
        EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("DefaultPreset"));
        expectShown ("DefaultPreset *", 0, __LINE__);
        EXPECT_EQ (cutoff(), 77.0f) << "the cancel loaded a preset";
    }
}

TEST_F (PresetBar, ImportCopiesAPresetFromAnotherFolderAndLoadsIt)
{
    const auto source = writeImportSource ("Pad", 42.0f);
    // The source holds 42. The cutoff is set back to the factory value, so a loaded import shows
    // up as a change.
    setCutoff (factoryCutoff);

    openPanel();
    click (panel->loadButton);
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Please select the preset to load");
    // The load dialog starts on the desktop, filters on the extension, selects files and is not in
    // save mode.
    EXPECT_EQ (dialogs[0].startFolder, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (dialogs[0].filePattern, "*.preset");
    EXPECT_NE (dialogs[0].flags & juce::FileBrowserComponent::canSelectFiles, 0);
    EXPECT_EQ (dialogs[0].flags & juce::FileBrowserComponent::saveMode, 0);

    answerDialog (source);
    runPendingMessages();

    EXPECT_TRUE (presetFile ("Pad").existsAsFile());
    // The import copies the file into the preset folder under its own name and leaves the source
    // in place.
    EXPECT_TRUE (source.existsAsFile());
    expectShown ("Pad", 2, __LINE__);
    EXPECT_EQ (cutoff(), 42.0f);
}

TEST_F (PresetBar, AnImportAlwaysLoadsWhatItWrote)
{
    // The source's cutoff of 900 differs from the 50 and 60 written below, so the sound tells
    // which file was loaded.
    const auto source = writeImportSource ("Bass", 900.0f);

    // The name in effect is the imported one, with or without edits, or another preset's.
    const struct
    {
        const char* what;
        const char* inEffect;
        bool edited;
    } cases[] = {
        { "over the name in effect",            "Bass", false },
        { "over the name in effect, edited",    "Bass", true },
        { "with another preset in effect",      "Lead", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case writes Bass and Lead again, 30 and 20 minutes old, then loads its preset in
        // effect.
        writePreset ("Bass", 50.0f, 30);
        writePreset ("Lead", 60.0f, 20);
        ASSERT_TRUE (presets().loadPreset (c.inEffect));

        if (c.edited)
            setCutoff (70.0f);

        openPanel();
        click (panel->loadButton);
        answerDialog (source);
        runPendingMessages();

        // The newest entry, loaded: the sound, the box, the record and the state a host saves agree.
        EXPECT_EQ (cutoff(), 900.0f);
        // Writing the imported copy makes Bass the newest file. The listing becomes DefaultPreset,
        // Lead, Bass, so Bass is id 3.
        expectShown ("Bass", 3, __LINE__);
        EXPECT_FALSE (savedStateIsMarked());
        // The stored state is unmarked, names Bass and holds the imported 900.
        EXPECT_EQ (savedState()->getStringAttribute ("presetName"), "Bass");
        EXPECT_EQ (savedState()->getChildByAttribute ("id", cutoffId)->getDoubleAttribute ("value"), 900.0);
        EXPECT_EQ (presets().getAllPresets(), juce::StringArray ({ "DefaultPreset", "Lead", "Bass" }));

        const auto written = juce::parseXML (presetFile ("Bass"));
        ASSERT_NE (written, nullptr);
        // The file in the folder now holds the imported content; the 50 that writePreset saved is
        // gone.
        EXPECT_EQ (written->getChildByAttribute ("id", cutoffId)->getDoubleAttribute ("value"), 900.0);
    }
}

TEST_F (PresetBar, DeleteRemovesTheCurrentPresetDownToAnEmptyFolder)
{
    writePreset ("A", 100.0f, 10);
    presets().loadPreset ("A");

    openPanel();
    expectShown ("A", 2, __LINE__);

    click (panel->deleteButton);
    EXPECT_FALSE (presetFile ("A").exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 1);
    expectShown ("DefaultPreset", 1, __LINE__);
    // Deleting A removes its file and loads the one entry left, DefaultPreset, at its factory
    // cutoff.
    EXPECT_EQ (cutoff(), factoryCutoff);

    click (panel->deleteButton);
    EXPECT_FALSE (presetFile ("DefaultPreset").exists());
    EXPECT_EQ (panel->presetBox.getNumItems(), 0);
    expectShown ("", 0, __LINE__);
    // Deleting the last preset leaves an empty box with nothing selected, showing its placeholder
    // text.
    EXPECT_EQ (panel->presetBox.getTextWhenNothingSelected(), "No Preset Selected");

    // On an empty folder every button leaves the bar empty and fails nothing.
    for (auto* button : { &panel->previousButton, &panel->nextButton, &panel->deleteButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        click (*button);
        EXPECT_EQ (panel->presetBox.getNumItems(), 0);
        expectShown ("", 0, __LINE__);
    }

    // The folder stays empty: no arrow and no delete brought a preset back.
    EXPECT_EQ (presets().getAllPresets().size(), 0);
}

TEST_F (PresetBar, ControlsSitAtTheirRectangles)
{
    openPanel();

    // The rectangles are relative to the panel: previous, the box and next side by side, then
    // save, load and delete at x = 240, 270 and 300.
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
        // Every control shows the pointing-hand cursor.
        EXPECT_EQ (c.component.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    for (auto* button : { &panel->previousButton, &panel->nextButton, &panel->saveButton, &panel->loadButton, &panel->deleteButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        EXPECT_TRUE (button->getButtonText().isEmpty());

        auto* style = dynamic_cast<SVGButtonStyle*> (&button->getLookAndFeel());
        ASSERT_NE (style, nullptr);
        // The buttons carry no text; each one draws through an SVGButtonStyle look with an SVG
        // set.
        EXPECT_NE (style->svg, nullptr);
    }

    // Neither the box nor a button takes the keyboard focus, so that no key repeats a click.
    EXPECT_FALSE (panel->presetBox.getWantsKeyboardFocus());

    for (auto* button : { &panel->previousButton, &panel->nextButton, &panel->saveButton, &panel->loadButton, &panel->deleteButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        EXPECT_FALSE (button->getWantsKeyboardFocus());
        // No button takes the focus by itself or grabs it on a click.
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());
    }
}

TEST_F (PresetBar, RendersItsIconsAndTheName)
{
    const ScopedDefaultLook look;

    openPanel();
    // Narrowed to 330 pixels, which still holds the delete button ending at x = 320.
    panel->setSize (330, 20);

    juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
    {
        juce::Graphics g (image);
        // A transparent image is filled dark before the panel paints onto it, so any white pixel
        // comes from the panel.
        g.fillAll (juce::Colour (0xff303030));
        panel->paintEntireComponent (g, true);
    }

    keepImage (image, "PresetPanel");

    // Each icon is drawn white on the dark ground.
    const auto hasWhite = [&image] (juce::Rectangle<int> area)
    {
        // Scans every pixel of the area, row by row, and returns at the first one brighter than
        // 0.9.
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

    // The panel goes while the look installed above still lives.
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
            // As in PresetBar, the folder is deleted only when its name is the expected one.
            ASSERT_TRUE (folder.getFullPathName().endsWith ("ZORV Control"));
            folder.deleteRecursively();
            outside.deleteRecursively();
            // The outside folder is recreated empty, ready for files that a test imports or saves.
            ASSERT_TRUE (outside.createDirectory());
        }

        void TearDown() override
        {
            // The base teardown runs first, then the second processor goes, then both folders.
            EditorFixture::TearDown();
            other.reset();
            folder.deleteRecursively();
            outside.deleteRecursively();
        }

        /** Starts the processor on a folder of presets: name, cutoff and age in minutes, each file
            holding only its cutoff, as another program may have written it.
        */
        void startWith (std::initializer_list<std::tuple<juce::String, float, int>> presetsToWrite)
        {
            // The folder exists before the processor is built, so the files written here are there
            // when it starts. An empty list leaves an empty folder.
            ASSERT_TRUE (folder.createDirectory());

            for (const auto& [name, cutoffValue, minutesAgo] : presetsToWrite)
                writeFile (name, cutoffValue, minutesAgo);

            // Replaces any processor left from an earlier case.
            processor = std::make_unique<MyPluginAudioProcessor>();
        }

        static void writeFile (const juce::String& name, float cutoffValue, int minutesAgo)
        {
            // The file's root is Parameters with a single PARAM child for the cutoff, as the test
            // gives it.
            juce::XmlElement root ("Parameters");
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", cutoffId);
            child->setAttribute ("value", cutoffValue);
            ASSERT_TRUE (root.writeTo (presetFileOf (name)));
            // Back-dated by minutesAgo, which fixes its place in a listing.
            ASSERT_TRUE (presetFileOf (name).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutesAgo)));
        }

        static juce::File presetFileOf (const juce::String& name) { return presetFileNamed (name); }

        PresetPanel& openBar (bool standalone = false)
        {
            openEditor (standalone);
            showOnDesktop();
            // Once the editor is built and shown, the bar's two seams are replaced. A dialog keeps
            // only its answer callback, and a message box is kept as "title: message".
            bar().showFileDialog = [this] (const PresetPanel::FileDialog&, PresetPanel::FileDialogResult result)
            {
                pendingAnswer = std::move (result);
            };
            bar().showMessageBox = [this] (const juce::String& title, const juce::String& message)
            {
                messages.push_back (title + ": " + message);
            };
            return bar();
        }

        /** The message boxes shown since the last call. */
        std::vector<juce::String> takeMessages()
        {
            // std::exchange hands back the list and leaves it empty, so each call returns only the
            // messages since the one before.
            return std::exchange (messages, {});
        }

        PresetPanel& bar() { return editor->presetPanel; }

        void click (juce::Button& button)
        {
            // A real click through the window, then the messages that carry the button's handling.
            mouse->click (button);
            runPendingMessages();
        }

        /** The file the platform's dialog hands back; an empty one is a cancel. */
        void answer (const juce::File& chosen)
        {
            ASSERT_TRUE (pendingAnswer != nullptr) << "no dialog was opened";
            // The callback is moved out before it runs, as in PresetBar. The messages then carry
            // out whatever the answer started.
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
            // ComboBox::setSelectedItemIndex notifies asynchronously by default, so the bar sees
            // the choice only when the messages run.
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

            // Keyed by parameter ID, so two maps compare equal only if every parameter kept its
            // value.
            for (const auto& row : Controllers)
                values[row.paramId] = plainValue (row.paramId);

            return values;
        }

        /** Every preset file with its content; a pipe, a device or a socket by its kind, never opened. */
        static std::map<juce::String, juce::String> files()
        {
            std::map<juce::String, juce::String> contents;

            for (const auto& file : PresetManager::defaultDirectory.findChildFiles (juce::File::findFiles, false))
            {
                const auto kind = SpecialFiles::kindOf (file);
                // Keyed by file name, the map holds each file's text, or for a special file only
                // the kind the helper names. Comparing two maps catches any file added, removed or
                // changed.
                contents[file.getFileName()] = kind.isNotEmpty() ? kind : file.loadFileAsString();
            }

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
            // The selected entry is compared by its text, with an empty string standing for no
            // selection.
            EXPECT_EQ (index >= 0 ? bar().presetBox.getItemText (index) : juce::String(), selected);
            EXPECT_EQ (recordText (presets()), text);
        }

        PresetManager& presets() { return *processor->presetManager; }

        /** The processor's state as a host stores it, with the preset name it holds. */
        juce::MemoryBlock storedState (const juce::String& presetName)
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            // The name attribute is replaced and the state encoded again, so a test can give a
            // state any name, even one that no file has.
            xml->setAttribute (PresetManager::presetNameProperty, presetName);
            chunk.reset();
            juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
            return chunk;
        }

        void restore (const juce::MemoryBlock& chunk)
        {
            // Hands the chunk over as a host does when it restores a project.
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        const juce::File folder = PresetManager::defaultDirectory;
        // A sibling of the preset folder named Elsewhere, kept outside the folder the manager
        // lists.
        const juce::File outside = PresetManager::defaultDirectory.getSiblingFile ("Elsewhere");
        // A second processor on the same folder, standing for another instance.
        std::unique_ptr<MyPluginAudioProcessor> other;
        PresetPanel::FileDialogResult pendingAnswer;
        std::vector<juce::String> messages;
    };
} // namespace

TEST_F (PresetBarInEditor, OpeningTheEditorKeepsTheSoundAndNamesIt)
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
          "DefaultPreset *", "" },
        { "a host state of another preset restored into a fresh processor", false, [this]
          {
              presets().loadPreset ("Lead");
              const auto chunk = storedState ("Lead");
              processor = std::make_unique<MyPluginAudioProcessor>();
              // A fresh processor starts on the factory cutoff, so the restore is what brings
              // Lead's 300 back.
              ASSERT_EQ (cutoff(), factoryCutoff);
              restore (chunk);
          },
          "Lead", "Lead" },
        { "a host state of an edited preset restored into a fresh processor", false, [this]
          {
              presets().loadPreset ("Lead");
              setPlainAsHost (cutoffId, 77.0f);
              setPlainAsHost ("FLT_RESONANCE", 11.0f);
              // Two edits after the load make the stored state marked, so the box must show "Lead
              // *" with no entry selected.
              const auto chunk = storedState ("Lead");
              processor = std::make_unique<MyPluginAudioProcessor>();
              restore (chunk);
          },
          "Lead *", "" },
        { "the standalone program's last state, restored at start", true, [this]
          {
              presets().loadPreset ("Old");
              setPlainAsHost ("LFO_RATE", 3.0f);
              const auto chunk = storedState ("Old");
              processor = std::make_unique<MyPluginAudioProcessor>();
              // Old's cutoff of 5 with an edited LFO rate must come back with its mark.
              restore (chunk);
          },
          "Old *", "" },
        { "the last state after DefaultPreset was saved over", true, [this]
          {
              setPlainAsHost (cutoffId, 600.0f);
              presets().savePreset ("DefaultPreset");
              const auto chunk = storedState ("DefaultPreset");
              processor = std::make_unique<MyPluginAudioProcessor>();
              // The saved DefaultPreset now holds 600, the same as the state, so the name is shown
              // selected and unmarked.
              restore (chunk);
          },
          "DefaultPreset", "DefaultPreset" },
        { "a restored name that no file has", false, [this] { restore (storedState ("Gone")); }, "Gone", "" },
        { "a host state named with 100,000 distinct code points, which no file can carry", false, [this]
          {
              presets().loadPreset ("Lead");
              const auto chunk = storedState (DistinctCharacters::from (0x40000, 100000));   // unassigned: no typeface has them
              processor = std::make_unique<MyPluginAudioProcessor>();
              restore (chunk);
              // The sound comes back, 300, even though the box shows no name.
              ASSERT_EQ (cutoff(), 300.0f);
          },
          "", "" },
        { "the standalone program's last state, named one byte longer than a file takes", true, [this]
          {
              presets().loadPreset ("Old");
              const auto chunk = storedState (juce::String::repeatedString ("x", 236));
              processor = std::make_unique<MyPluginAudioProcessor>();
              restore (chunk);
              // Old's cutoff of 5 comes back with the over-long name, and the box shows no name.
              ASSERT_EQ (cutoff(), 5.0f);
          },
          "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Aged so the listing reads Old, DefaultPreset, Lead. With Old first, the check that the
        // first entry is not DefaultPreset means something.
        startWith ({ { "Old", 5.0f, 100 }, { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 30 } });
        c.beforeOpening();

        const auto values = allValues();
        // Taken after the case's own steps and before the editor opens, so only the opening itself
        // is measured.
        const auto folderBefore = files();

        openBar (c.standalone);
        runPendingMessages();

        // Opening changes no value and no file. The box lists exactly what the manager lists.
        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (files(), folderBefore);
        EXPECT_EQ (entries(), presets().getAllPresets());
        EXPECT_NE (entries()[0], "DefaultPreset");
        expectBox (c.shown, c.selected, __LINE__);

        closeEditor();
        processor.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
        // Each case closes the editor, drops the processor, clears the standalone override and
        // deletes the folder, so the next case starts on its own files.
        folder.deleteRecursively();
    }
}

TEST_F (PresetBarInEditor, ARestoreNamesTheRestoredPresetWhereverTheEditorIs)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Pad", 200.0f, 40 }, { "Lead", 300.0f, 30 } });
    presets().loadPreset ("Lead");
    const auto lead = storedState ("Lead");
    presets().loadPreset ("Pad");
    setPlainAsHost (cutoffId, 210.0f);
    // The edited cutoff of 210 makes Pad's stored state marked. Pad is then loaded again, clean,
    // before the bar opens.
    const auto editedPad = storedState ("Pad");
    presets().loadPreset ("Pad");
    openBar();

    const struct
    {
        const char* what;
        std::function<void()> hide, show;
        bool onAHostThread;
    } ways[] = {
        { "while the editor shows",    [] {}, [] {}, false },
        { "on a host thread",          [] {}, [] {}, true },
        { "while the editor is hidden", [this] { editor->setVisible (false); }, [this] { editor->setVisible (true); }, false },
        { "while the window is minimised", [this] { window->getPeer()->setMinimised (true); },
                                           [this] { window->getPeer()->setMinimised (false); }, false },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        presets().loadPreset ("Pad");
        runPendingMessages();
        expectBox ("Pad", "Pad", __LINE__);
        // Each way starts from Pad shown clean and records the folder, which no restore may
        // change.
        const auto folderBefore = files();

        // Lead first, then the edited Pad, so the box must go from a plain entry to a marked name.
        for (const auto* chunk : { &lead, &editedPad })
        {
            way.hide();
            runPendingMessages();

            // A host-thread restore is joined, so it has finished before the messages run and the
            // editor shows again.
            if (way.onAHostThread)
                std::thread ([this, chunk] { restore (*chunk); }).join();
            else
                restore (*chunk);

            runPendingMessages();
            way.show();
            runPendingMessages();

            if (chunk == &lead)
            {
                EXPECT_EQ (cutoff(), 300.0f);
                expectBox ("Lead", "Lead", __LINE__);
            }
            else
            {
                EXPECT_EQ (cutoff(), 210.0f);
                // The edited Pad's 210 is back, shown as "Pad *" with no entry selected.
                expectBox ("Pad *", "", __LINE__);
            }
        }

        EXPECT_EQ (files(), folderBefore);
        EXPECT_TRUE (takeMessages().empty());
    }
}

TEST_F (PresetBarInEditor, AnEditMarksThePresetWhereverTheEditorIs)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 30 } });
    connectSynth();
    // The processor opens the emulator's input, so the emulator's own knobs reach the processor.
    processor->midiProcessor->openMidiInput (synth.getInputIndex());
    openBar();

    const struct
    {
        const char* what;
        std::function<void()> edit;
    } ways[] = {
        { "host automation with the editor closed", [this]
          {
              closeEditor();
              setPlainAsHost (cutoffId, 77.0f);
              openBar();
          } },
        { "the synthesizer's own knob with the editor closed", [this]
          {
              closeEditor();
              ASSERT_TRUE (synth.sendParameter ("FLT_RESONANCE", 12));
              // The test waits until the change is delivered before the editor is reopened.
              ASSERT_TRUE (synth.waitUntilDelivered());
              openBar();
          } },
        { "host automation while the editor is hidden", [this]
          {
              editor->setVisible (false);
              runPendingMessages();
              setPlainAsHost (cutoffId, 78.0f);
              runPendingMessages();
              editor->setVisible (true);
          } },
        { "the synthesizer while the window is minimised", [this]
          {
              window->getPeer()->setMinimised (true);
              runPendingMessages();
              ASSERT_TRUE (synth.sendParameter ("LFO_RATE", 99));
              ASSERT_TRUE (synth.waitUntilDelivered());
              runPendingMessages();
              window->getPeer()->setMinimised (false);
          } },
        { "the control panel's send-all", [this]
          {
              // The button is enabled once the synthesizer has answered the link's ping.
              synth.answerPings (0x1234);

              for (int i = 0; i < 2; ++i)
              {
                  // The control panel's timer callback is called by hand twice, and its timer is
                  // stopped each time. Each step waits for delivery and runs the messages.
                  editor->controlPanel.timerCallback();
                  editor->controlPanel.stopTimer();
                  ASSERT_TRUE (synth.waitUntilDelivered());
                  runPendingMessages();
              }

              ASSERT_TRUE (editor->controlPanel.sendButton.isEnabled());
              // Sending everything must mark the preset like any other edit.
              click (editor->controlPanel.sendButton);
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        presets().loadPreset ("Lead");
        runPendingMessages();
        expectBox ("Lead", "Lead", __LINE__);

        way.edit();
        runPendingMessages();
        // Whichever path the edit took, the box shows "Lead *" and selects nothing.
        expectBox ("Lead *", "", __LINE__);
    }

    // The mark comes back with the state: the standalone program's next start, a reopened project.
    const auto chunk = storedState ("Lead");
    closeEditor();
    processor = std::make_unique<MyPluginAudioProcessor>();
    restore (chunk);
    openBar();
    // A new processor restored from the marked state opens showing the mark.
    expectBox ("Lead *", "", __LINE__);

    // A load is no edit.
    click (bar().previousButton);
    // Previous reloads Lead, bringing its 300 back and removing the mark.
    expectBox ("Lead", "Lead", __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);
}

TEST_F (PresetBarInEditor, DeleteRemovesThePresetInEffect)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 30 }, { "Pad", 200.0f, 20 } });
    presets().loadPreset ("Lead");
    const auto lead = storedState ("Lead");

    // The host restores its project, then the user opens the editor: the box shows Lead, Delete removes it.
    processor = std::make_unique<MyPluginAudioProcessor>();
    restore (lead);
    openBar();
    expectBox ("Lead", "Lead", __LINE__);

    click (bar().deleteButton);
    EXPECT_FALSE (presetFileOf ("Lead").exists());
    EXPECT_TRUE (presetFileOf ("DefaultPreset").existsAsFile());
    EXPECT_TRUE (presetFileOf ("Pad").existsAsFile());
    // Only Lead's file goes; the bar then shows Pad, the newest entry left.
    expectBox ("Pad", "Pad", __LINE__);

    // A state restored while the box shows Pad: the box names it, and Delete removes its preset.
    writeFile ("Lead", 300.0f, 30);
    // Restored while the box shows Pad; the box must follow to Lead, and delete must then act on
    // Lead.
    restore (lead);
    runPendingMessages();
    EXPECT_EQ (cutoff(), 300.0f);
    expectBox ("Lead", "Lead", __LINE__);

    click (bar().deleteButton);
    EXPECT_FALSE (presetFileOf ("Lead").exists());
    EXPECT_TRUE (presetFileOf ("Pad").existsAsFile());

    // A box that shows no preset deletes nothing.
    closeEditor();
    // A state with an empty name, so the bar shows no preset.
    restore (storedState (""));
    openBar();
    expectBox ("", "", __LINE__);
    const auto values = allValues();
    const auto folderBefore = files();

    click (bar().deleteButton);
    // With no name in effect, delete removes nothing, changes nothing and tells nothing.
    EXPECT_EQ (files(), folderBefore);
    EXPECT_EQ (allValues(), values);
    expectBox ("", "", __LINE__);
    EXPECT_TRUE (takeMessages().empty());

    // A restored name whose file has gone: nothing is deleted, and the user is told.
    restore (storedState ("Gone"));
    runPendingMessages();
    expectBox ("Gone", "", __LINE__);

    // The name Gone has no file, so delete refuses, keeps the name, and tells why in one message.
    click (bar().deleteButton);
    EXPECT_EQ (files(), folderBefore);
    expectBox ("Gone", "", __LINE__);
    EXPECT_EQ (takeMessages(), std::vector<juce::String> {
        "The preset could not be deleted: \"Gone\" could not be deleted: its file is not in the preset folder." });
}

TEST_F (PresetBarInEditor, ACancelledDialogChangesNothingAndAFailedOneSaysWhy)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Newest", 900.0f, 10 } });
    openBar();
    // The edit marks DefaultPreset, and every case below must leave that mark as it is.
    edit (cutoffId, 77.0f);
    expectBox ("DefaultPreset *", "", __LINE__);

    const auto notXml = outside.getChildFile ("Broken.preset");
    // The closing tag is missing, so the text does not parse.
    ASSERT_TRUE (notXml.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));
    const auto notes = outside.getChildFile ("Notes.preset");
    // Well-formed XML whose root is not a preset.
    ASSERT_TRUE (notes.replaceWithText ("<html><body/></html>"));
    const auto binary = outside.getChildFile ("Binary.preset");
    ASSERT_TRUE (binary.replaceWithText (binaryAttributes().front().text));
    // A 250-character name; the message shows only its first 40 characters, followed by "...".
    const auto tooLong = juce::String::repeatedString ("x", 250);

    const struct
    {
        const char* what;
        juce::Button& button;
        juce::File chosen;
        juce::String message;   // empty when nothing is to be told
    } cases[] = {
        { "save cancelled",                  bar().saveButton, {}, {} },
        { "load cancelled",                  bar().loadButton, {}, {} },
        { "save under a name too long",      bar().saveButton, outside.getChildFile (tooLong + ".preset"),
          "The preset could not be saved: \"" + tooLong.substring (0, 40) + "...\" could not be saved: the name is too long to be the name of a file." },
        { "import of a file that is no XML", bar().loadButton, notXml,
          "The preset could not be imported: \"Broken\" could not be imported: the file " + notXml.getFullPathName() + " is not a readable preset file." },
        { "import of a file with a binary attribute", bar().loadButton, binary,
          "The preset could not be imported: \"Binary\" could not be imported: the file " + binary.getFullPathName() + " is not a readable preset file." },
        { "import of a file that holds no preset", bar().loadButton, notes,
          "The preset could not be imported: \"Notes\" could not be imported: the file " + notes.getFullPathName() + " holds no preset." },
        { "import of a file that has gone",  bar().loadButton, outside.getChildFile ("Gone.preset"),
          "The preset could not be imported: \"Gone\" could not be imported: the file " + outside.getChildFile ("Gone.preset").getFullPathName() + " is no longer there." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken before each case, so each case is compared on its own.
        const auto values = allValues();
        const auto folderBefore = files();

        click (c.button);
        answer (c.chosen);

        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (files(), folderBefore);
        expectBox ("DefaultPreset *", "", __LINE__);
        // A cancel tells nothing; each failure tells exactly one message, compared in full.
        EXPECT_EQ (takeMessages(), c.message.isEmpty() ? std::vector<juce::String>() : std::vector<juce::String> { c.message });
    }

    // A folder that cannot be written: a plain file stands in its place, which stops even an administrator.
    const auto values = allValues();
    const auto folderBefore = files();
    const auto fine = outside.getChildFile ("Fine.preset");
    // A valid preset file to import is written outside first.
    ASSERT_TRUE (fine.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/></Parameters>"));
    ASSERT_TRUE (folder.deleteRecursively());
    // The preset folder is then deleted and a plain file put under its path.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    for (auto* button : { &bar().saveButton, &bar().loadButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        click (*button);
        // Save answers with a Lead file outside, load with the valid Fine file. Both must write
        // into the preset folder, so both fail.
        answer (button == &bar().saveButton ? outside.getChildFile ("Lead.preset") : fine);

        EXPECT_EQ (allValues(), values);
        expectBox ("DefaultPreset *", "", __LINE__);
        // The manager still names DefaultPreset: neither failure changed the name in effect.
        EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");

        const auto told = takeMessages();
        ASSERT_EQ (told.size(), 1u);
        EXPECT_TRUE (told[0].contains ("could not be written into the preset folder " + folder.getFullPathName())) << told[0];
        // Each message names the folder and the preset that could not be written.
        EXPECT_TRUE (told[0].contains (button == &bar().saveButton ? "\"Lead\"" : "\"Fine\"")) << told[0];
    }

    ASSERT_TRUE (folder.deleteFile());
    // The folder is rebuilt with the files and contents taken before, so the step below has
    // DefaultPreset to load.
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& [name, content] : folderBefore)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (content));

    // The sound was kept: stepping back reloads the preset, as with any marked edit.
    click (bar().previousButton);
    // Previous reloads the factory DefaultPreset, which clears the mark.
    EXPECT_EQ (cutoff(), factoryCutoff);
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);
}

TEST_F (PresetBarInEditor, AFileThatHoldsNoPresetDoesNotLoadAndSaysSo)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 40 } });
    ASSERT_TRUE (presetFileOf ("Song").replaceWithText ("<Song title=\"hello\"/>"));
    // Dated 10 minutes back, newer than Lead, so it is listed last.
    ASSERT_TRUE (presetFileOf ("Song").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    presets().loadPreset ("Lead");
    openBar();

    const auto values = allValues();
    const auto folderBefore = files();

    pick ("Song");
    EXPECT_EQ (allValues(), values);
    EXPECT_EQ (files(), folderBefore);
    expectBox ("Lead", "Lead", __LINE__);
    EXPECT_EQ (presets().getCurrentPreset(), "Lead");
    EXPECT_EQ (takeMessages(), std::vector<juce::String> {
        "The preset could not be loaded: \"Song\" could not be loaded: its file in the preset folder holds no preset." });

    // It stays listed and on disk, and every other entry still loads.
    EXPECT_TRUE (entries().contains ("Song"));
    pick ("DefaultPreset");
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);
    EXPECT_TRUE (takeMessages().empty());
}

TEST_F (PresetBarInEditor, ArrowsStepOverFilesThatDoNotLoad)
{
    // Aged 200, 100, 90 and 30 minutes. A name starting with a dot is listed like any other.
    startWith ({ { "DefaultPreset", 512.0f, 200 }, { "Trail2", 10.0f, 100 }, { ".hidden", 20.0f, 90 }, { "After", 30.0f, 30 } });

    // Oldest first, between ".hidden" and "After", then after "After": files that load nothing.
    const auto writeOld = [] (const juce::String& name, const juce::MemoryBlock& content, int minutesAgo)
    {
        // An empty block creates an empty file; any other block is written as its bytes.
        ASSERT_TRUE (content.isEmpty() ? presetFileOf (name).create().wasOk()
                                       : presetFileOf (name).replaceWithData (content.getData(), content.getSize()));
        ASSERT_TRUE (presetFileOf (name).setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (minutesAgo)));
    };
    const auto text = [] (const char* t) { return juce::MemoryBlock (t, strlen (t)); };

    juce::MemoryBlock binary;
    for (int i = 0; i < 4096; ++i)
        binary.append (juce::String::toHexString (i * 7919).toRawUTF8(), 1), binary.append ("\0\xff\x80", 3);

    // After's file text; its first half becomes Truncated.
    const juce::String preset = presetFileOf ("After").loadFileAsString();
    juce::MemoryBlock huge;
    huge.append ("<Parameters>", 12);
    // 60 × 1024 × 1024 bytes, a 60 MiB file.
    huge.setSize (60 * 1024 * 1024, true);
    huge.fillWith (' ');

    writeOld ("Empty", {}, 80);
    writeOld ("Truncated", text (preset.substring (0, preset.length() / 2).toRawUTF8()), 70);
    writeOld ("Binary", binary, 60);
    writeOld ("Huge", huge, 50);
    writeOld ("Doctype", text ("<!DOCTYPE p [<!ENTITY c \"5\">]><Parameters><PARAM id=\"FLT_CUTOFF\" value=\"&c;\"/></Parameters>"), 40);
    // Aged 80 down to 40, these fall between .hidden and After; Song, at 20, is newer than After.
    writeOld ("Song", text ("<Song title=\"hello\"/>"), 20);

    presets().loadPreset (".hidden");
    openBar();
    // Every file is listed, oldest first, whether it loads or not.
    ASSERT_EQ (entries(), juce::StringArray ("DefaultPreset", "Trail2", ".hidden", "Empty", "Truncated", "Binary", "Huge", "Doctype", "After", "Song"));
    const auto folderBefore = files();

    click (bar().nextButton);
    expectBox ("After", "After", __LINE__);
    // Next from .hidden passes over Empty, Truncated, Binary, Huge and Doctype and lands on After,
    // cutoff 30.
    EXPECT_EQ (cutoff(), 30.0f);

    click (bar().previousButton);
    expectBox (".hidden", ".hidden", __LINE__);
    // Previous goes back over the same five files to .hidden, cutoff 20.
    EXPECT_EQ (cutoff(), 20.0f);

    // A marked preset is reloaded first, then the arrow steps on.
    edit (cutoffId, 21.0f);
    click (bar().nextButton);
    expectBox (".hidden", ".hidden", __LINE__);
    EXPECT_EQ (cutoff(), 20.0f);
    click (bar().nextButton);
    // The first next after the edit reloads .hidden; the second steps to After.
    expectBox ("After", "After", __LINE__);

    // With nothing that loads left in that direction, nothing changes.
    const auto values = allValues();
    click (bar().nextButton);
    // Only Song lies beyond After, and it does not load, so next changes nothing.
    EXPECT_EQ (allValues(), values);
    expectBox ("After", "After", __LINE__);

    click (bar().previousButton);
    click (bar().previousButton);
    // Two presses go to .hidden, then to Trail2.
    expectBox ("Trail2", "Trail2", __LINE__);
    click (bar().previousButton);
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);
    EXPECT_EQ (cutoff(), factoryCutoff);

    // Every file stays listed and on disk as it was, and stepping told nothing.
    EXPECT_EQ (entries(), juce::StringArray ("DefaultPreset", "Trail2", ".hidden", "Empty", "Truncated", "Binary", "Huge", "Doctype", "After", "Song"));
    EXPECT_EQ (files(), folderBefore);
    // Stepping over the broken files changed no file and told nothing.
    EXPECT_TRUE (takeMessages().empty());
}

TEST_F (PresetBarInEditor, APipeAsTheDefaultPresetIsNotListedAndNoneIsImported)
{
    // A named pipe with no writer stands as DefaultPreset from the start, and one is chosen to import.
    ASSERT_TRUE (folder.createDirectory());
    const auto defaultPipe = presetFileOf ("DefaultPreset");
    const auto sourcePipe = outside.getChildFile ("Piped.preset");
    ASSERT_TRUE (SpecialFiles::makePipe (defaultPipe));
    ASSERT_TRUE (SpecialFiles::makePipe (sourcePipe));
    // Both pipes are made before the processor starts, and this list hands them to each guarded
    // block.
    const juce::Array<juce::File> pipes { defaultPipe, sourcePipe };

    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [this]
    {
        startWith ({ { "First", 100.0f, 50 }, { "Lead", 300.0f, 40 } });
        openBar();
    }));

    // The pipe standing as DefaultPreset is not listed, and the box starts with no preset.
    EXPECT_EQ (entries(), juce::StringArray ("First", "Lead"));
    expectBox ("", "", __LINE__);
    EXPECT_TRUE (takeMessages().empty()) << "a start tells nothing";

    pick ("Lead");
    expectBox ("Lead", "Lead", __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);
    click (bar().previousButton);
    expectBox ("First", "First", __LINE__);
    // Ordinary entries still load by a pick and by a step.
    EXPECT_EQ (cutoff(), 100.0f);

    const auto values = allValues();
    const auto folderBefore = files();
    // files() reports the pipe by its kind without opening it.
    ASSERT_EQ (folderBefore.at ("DefaultPreset.preset"), "pipe");

    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [this, &sourcePipe]
    {
        click (bar().loadButton);
        answer (sourcePipe);
    }));

    EXPECT_EQ (takeMessages(), std::vector<juce::String> {
        "The preset could not be imported: \"Piped\" could not be imported: the file " + sourcePipe.getFullPathName() + " is not a regular file." });
    EXPECT_EQ (allValues(), values);
    EXPECT_EQ (files(), folderBefore);
    EXPECT_EQ (entries(), juce::StringArray ("First", "Lead"));
    // The import is refused, naming the file as not regular, and nothing else changes.
    expectBox ("First", "First", __LINE__);
}

TEST_F (PresetBarInEditor, APipeInAListedPresetsPlaceIsSteppedOverAndRefusedWhenPicked)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Before", 100.0f, 40 }, { "Lead", 300.0f, 30 }, { "After", 400.0f, 20 }, { "Beyond", 500.0f, 10 } });
    presets().loadPreset ("Lead");
    openBar();
    // Aged 50 down to 10, so the listing is DefaultPreset, Before, Lead, After, Beyond, with Lead
    // loaded.
    ASSERT_EQ (entries(), juce::StringArray ("DefaultPreset", "Before", "Lead", "After", "Beyond"));

    // Made after the box was filled, in the place of presets it lists; every place that is made a
    // pipe below is guarded throughout.
    const juce::Array<juce::File> pipes { presetFileOf ("Before"), presetFileOf ("After"), presetFileOf ("Lead"), presetFileOf ("DefaultPreset") };

    for (const auto* name : { "Before", "After" })
        ASSERT_TRUE (presetFileOf (name).deleteFile() && SpecialFiles::makePipe (presetFileOf (name)));

    const auto folderBefore = files();

    // A step goes over it without a word, as over any file that does not load.
    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [this] { click (bar().nextButton); }));
    expectBox ("Beyond", "Beyond", __LINE__);
    EXPECT_EQ (cutoff(), 500.0f);
    EXPECT_EQ (files(), folderBefore);
    // Next from Lead passes the pipe After and loads Beyond, 500, with no file change and no
    // message.
    EXPECT_TRUE (takeMessages().empty());

    // Once reached, it is no longer listed, and a pick of one still listed is refused and told.
    EXPECT_EQ (entries(), juce::StringArray ("DefaultPreset", "Lead", "Beyond"));
    const auto lead = presetFileOf ("Lead");
    // Lead, still listed, now becomes a pipe too.
    ASSERT_TRUE (lead.deleteFile() && SpecialFiles::makePipe (lead));
    const auto values = allValues();
    const auto folderAtPick = files();

    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [this] { pick ("Lead"); }));
    EXPECT_EQ (takeMessages(), std::vector<juce::String> {
        "The preset could not be loaded: \"Lead\" could not be loaded: its file in the preset folder is not a regular file." });
    EXPECT_EQ (allValues(), values);
    EXPECT_EQ (files(), folderAtPick);
    expectBox ("Beyond", "Beyond", __LINE__);
    // The pick is refused and told. Beyond stays loaded, and the refilled list keeps DefaultPreset
    // and Beyond.
    EXPECT_EQ (entries(), juce::StringArray ("DefaultPreset", "Beyond"));

    // A step onto one with nothing beyond it changes nothing.
    const auto defaultPreset = presetFileOf ("DefaultPreset");
    // DefaultPreset too becomes a pipe, so previous from Beyond finds nothing that loads.
    ASSERT_TRUE (defaultPreset.deleteFile() && SpecialFiles::makePipe (defaultPreset));
    const auto folderAtStep = files();

    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [this] { click (bar().previousButton); }));
    EXPECT_EQ (allValues(), values);
    EXPECT_EQ (files(), folderAtStep);
    expectBox ("Beyond", "Beyond", __LINE__);
    // Only the list changes: it keeps Beyond alone.
    EXPECT_EQ (entries(), juce::StringArray ("Beyond"));
    EXPECT_TRUE (takeMessages().empty());
}

TEST_F (PresetBarInEditor, APresetUnderAnotherRootNameLoadsByAPickAStepAndAnImport)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 10 } });

    // Kept from elsewhere: the root has another name, the parameters are the system's own.
    const auto soundText = [] (float cutoffValue)
    {
        // The root tag differs from Parameters; the one PARAM child carries the cutoff.
        return "<ZorvSound><PARAM id=\"FLT_CUTOFF\" value=\"" + juce::String (cutoffValue) + "\"/></ZorvSound>";
    };

    ASSERT_TRUE (presetFileOf ("Kept").replaceWithText (soundText (111.0f)));
    // Thirty minutes old, between DefaultPreset and Lead.
    ASSERT_TRUE (presetFileOf ("Kept").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30)));
    const auto source = outside.getChildFile ("Brought.preset");
    ASSERT_TRUE (source.replaceWithText (soundText (222.0f)));

    openBar();
    ASSERT_EQ (entries(), juce::StringArray ("DefaultPreset", "Kept", "Lead"));

    pick ("Kept");
    expectBox ("Kept", "Kept", __LINE__);
    EXPECT_EQ (cutoff(), 111.0f);

    click (bar().nextButton);
    click (bar().previousButton);
    expectBox ("Kept", "Kept", __LINE__);
    // Next to Lead, then previous, loads Kept again, this time by a step.
    EXPECT_EQ (cutoff(), 111.0f);

    click (bar().loadButton);
    answer (source);
    expectBox ("Brought", "Brought", __LINE__);
    EXPECT_EQ (cutoff(), 222.0f);
    const auto written = juce::parseXML (presetFileOf ("Brought"));
    ASSERT_NE (written, nullptr);
    // The imported copy keeps its root tag as written, and loads 222.
    EXPECT_EQ (written->getTagName(), "ZorvSound");
    EXPECT_TRUE (takeMessages().empty());
}

TEST_F (PresetBarInEditor, TheMarkOfAPresetNeverSelectsAnotherEntry)
{
    // One preset is named "Bass *", the very text a marked Bass shows.
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Bass", 100.0f, 40 }, { "Bass *", 200.0f, 30 } });
    presets().loadPreset ("Bass");
    openBar();
    expectBox ("Bass", "Bass", __LINE__);

    edit (cutoffId, 77.0f);
    expectBox ("Bass *", "", __LINE__);
    // The box shows "Bass *" and selects nothing, though an entry carries that text; the manager
    // still names Bass.
    EXPECT_EQ (presets().getCurrentPreset(), "Bass");

    // The first arrow press reloads Bass, not the preset that reads like its mark.
    click (bar().nextButton);
    expectBox ("Bass", "Bass", __LINE__);
    // Next reloads Bass at 100, not the preset whose name reads like the mark.
    EXPECT_EQ (cutoff(), 100.0f);

    pick ("Bass *");
    expectBox ("Bass *", "Bass *", __LINE__);
    // Picking that entry loads its own 200 and selects it.
    EXPECT_EQ (cutoff(), 200.0f);

    edit (cutoffId, 78.0f);
    // Editing it adds a second mark.
    expectBox ("Bass * *", "", __LINE__);

    pick ("Bass");
    expectBox ("Bass", "Bass", __LINE__);
    EXPECT_EQ (cutoff(), 100.0f);
    EXPECT_TRUE (takeMessages().empty());
}

TEST_F (PresetBarInEditor, NoKeyRepeatsAClick)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 40 } });
    presets().loadPreset ("DefaultPreset");
    openBar();

    int dialogsOpened = 0;
    // Replaces openBar's capture so each dialog opened is counted.
    bar().showFileDialog = [this, &dialogsOpened] (const PresetPanel::FileDialog&, PresetPanel::FileDialogResult result)
    {
        ++dialogsOpened;
        pendingAnswer = std::move (result);
    };

    // The four bar buttons and a switch on the LFO panel, each clicked once.
    for (auto* button : std::initializer_list<juce::Button*> { &bar().loadButton, &bar().saveButton, &bar().nextButton,
                                                               &bar().deleteButton, &editor->lfoPanel.syncButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        const auto opened = dialogsOpened;

        click (*button);

        if (dialogsOpened > opened)
            answer ({});

        // Keys right after the click, and again after a knob was dragged in between.
        for (const auto* when : { "after the click", "after a knob drag" })
        {
            SCOPED_TRACE (when);

            if (juce::String (when) == "after a knob drag")
            {
                mouse->drag (editor->vcfPanel.sliders[1], { 0.0f, -20.0f });
                // A knob and the decay/sustain handle are dragged, so the keys also follow mouse
                // work on controls other than buttons.
                mouse->drag (editor->egPanels[0].pad->decaySustainThumb, { 5.0f, 5.0f });
            }

            const auto values = allValues();
            const auto folderBefore = files();
            const auto shown = bar().presetBox.getText();
            // What the keys must not change: values, files, the box's text and the dialog count.
            const auto dialogsBefore = dialogsOpened;

            for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
            {
                // Return, then space, each delivered to the window's peer as a key press and
                // followed by the messages it posts.
                window->getPeer()->handleKeyPress (juce::KeyPress (key));
                runPendingMessages();
            }

            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // After the keys, no component may hold the keyboard focus.
            EXPECT_EQ (focused, nullptr) << "the keys went to " << focused->getName();
            EXPECT_EQ (dialogsOpened, dialogsBefore);
            EXPECT_EQ (allValues(), values);
            EXPECT_EQ (files(), folderBefore);
            EXPECT_EQ (bar().presetBox.getText(), shown);
        }
    }
}

TEST_F (PresetBarInEditor, ANameWithADotIsSavedWhole)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Bass", 100.0f, 40 } });
    // Kept to show that no save below writes over Bass.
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
        // Each save edits the cutoff first, then answers with the typed name in the outside
        // folder.
        answer (outside.getChildFile (s.typed));

        const auto xml = juce::parseXML (presetFileOf (s.saved));
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByAttribute ("id", cutoffId), nullptr);
        // The file under the saved name holds that save's edited cutoff.
        EXPECT_EQ (xml->getChildByAttribute ("id", cutoffId)->getDoubleAttribute ("value"), s.cutoffValue);
        EXPECT_TRUE (entries().contains (s.saved));
        expectBox (s.saved, s.saved, __LINE__);
        EXPECT_EQ (cutoff(), s.cutoffValue);
    }

    // No save cut a name at its first dot, which would have written over Bass.
    EXPECT_EQ (presetFileOf ("Bass").loadFileAsString(), bassBefore);

    // The same rule for an imported file.
    const auto source = outside.getChildFile ("Bass.v9.preset");
    ASSERT_TRUE (source.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"9\"/></Parameters>"));

    click (bar().loadButton);
    answer (source);
    EXPECT_EQ (presetFileOf ("Bass").loadFileAsString(), bassBefore);
    ASSERT_TRUE (presetFileOf ("Bass.v9").existsAsFile());
    // The import keeps "Bass.v9", dropping only the trailing extension, and loads its cutoff of 9.
    expectBox ("Bass.v9", "Bass.v9", __LINE__);
    EXPECT_EQ (cutoff(), 9.0f);
}

TEST_F (PresetBarInEditor, EveryListedPresetLoadsAndDeletes)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "My..Pad", 11.0f, 40 }, { "~x", 22.0f, 30 }, { "a.b", 33.0f, 20 } });
    openBar();
    // A double dot, a leading tilde and a single dot are listed as they are.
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
        // Each one loads its cutoff, and delete removes both its file and its entry.
        EXPECT_FALSE (entries().contains (name));
    }

    // Only DefaultPreset is left.
    EXPECT_EQ (files().size(), 1u);
}

TEST_F (PresetBarInEditor, PicksAndStepsActOnTheEntriesTheBoxShows)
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
    // A fresh listing shows A moved to the end and Ancient, 500 minutes old, at the front.
    ASSERT_EQ (other->presetManager->getAllPresets(), juce::StringArray ("Ancient", "DefaultPreset", "B", "C", "A"));

    pick ("A");
    EXPECT_EQ (cutoff(), 100.0f);
    // This bar still lists DefaultPreset, A, B, C, and its picks and steps follow that order.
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
    // Delete removes A only.
    EXPECT_TRUE (presetFileOf ("Ancient").existsAsFile());

    // The refill lists the folder as it is now and loads its newest preset.
    EXPECT_EQ (entries(), juce::StringArray ("Ancient", "DefaultPreset", "B", "C"));
    expectBox ("C", "C", __LINE__);
    EXPECT_EQ (cutoff(), 300.0f);

    // A preset deleted elsewhere after this bar listed it: a pick loads nothing and says so, a step
    // goes on to the next preset; either refills the list without it.
    const struct
    {
        const char* what;
        std::function<void()> step;
        const char* shown;
        float cutoffAfter;
        std::vector<juce::String> told;
    } gone[] = {
        { "picked", [this] { pick ("B"); }, "C", 300.0f,
          { "The preset could not be loaded: \"B\" could not be loaded: its file in the preset folder is no longer there." } },
        { "stepped onto", [this] { click (bar().previousButton); }, "DefaultPreset", factoryCutoff, {} },
    };

    for (const auto& g : gone)
    {
        SCOPED_TRACE (g.what);
        writeFile ("B", 200.0f, 30);
        closeEditor();
        presets().loadPreset ("C");
        openBar();
        ASSERT_EQ (entries(), juce::StringArray ("Ancient", "DefaultPreset", "B", "C"));
        // Each case writes B again, opens a fresh editor with C loaded and the full listing, then
        // the other instance deletes B.
        ASSERT_TRUE (other->presetManager->deletePreset ("B"));

        g.step();
        EXPECT_EQ (cutoff(), g.cutoffAfter);
        EXPECT_EQ (entries(), juce::StringArray ("Ancient", "DefaultPreset", "C"));
        expectBox (g.shown, g.shown, __LINE__);
        // B is gone from the list either way. A pick keeps C and tells why; a step goes on to
        // DefaultPreset without a word.
        EXPECT_EQ (takeMessages(), g.told);
    }

    // With marked edits the box goes back to the marked name.
    writeFile ("B", 200.0f, 30);
    closeEditor();
    presets().loadPreset ("C");
    openBar();
    ASSERT_TRUE (other->presetManager->deletePreset ("B"));
    edit (cutoffId, 77.0f);
    pick ("B");
    // The failed pick keeps the edit, and the box returns to "C *" with one message.
    EXPECT_EQ (cutoff(), 77.0f);
    expectBox ("C *", "", __LINE__);
    EXPECT_EQ (takeMessages().size(), 1u);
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
    // The other instance writes New, then rewrites DefaultPreset with its cutoff of 444.
    other->presetManager->savePreset ("DefaultPreset");

    // This bar still lists what it listed; its entries load what they name.
    click (bar().nextButton);
    expectBox ("A", "A", __LINE__);
    // Next from DefaultPreset goes to A in this bar's listing, not to New.
    EXPECT_EQ (cutoff(), 100.0f);

    pick ("DefaultPreset");
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);
    EXPECT_EQ (cutoff(), 444.0f) << "the file as the other instance saved it";
}

TEST_F (PresetBarInEditor, APresetThatFailsToLoadLeavesTheNameOfTheSoundInEffect)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 40 } });
    ASSERT_TRUE (presetFileOf ("Broken").replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));
    // Missing its closing tag and ten minutes old, so it is listed after Lead.
    ASSERT_TRUE (presetFileOf ("Broken").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    presets().loadPreset ("Lead");
    openBar();

    const auto values = allValues();
    pick ("Broken");
    EXPECT_EQ (allValues(), values);
    expectBox ("Lead", "Lead", __LINE__);
    EXPECT_EQ (takeMessages(), std::vector<juce::String> {
        "The preset could not be loaded: \"Broken\" could not be loaded: its file in the preset folder is not a readable preset file." });

    // Stepping onto it steps over it, without a word; here nothing loadable is left.
    click (bar().nextButton);
    EXPECT_EQ (allValues(), values);
    expectBox ("Lead", "Lead", __LINE__);
    // Next from Lead reaches only Broken, which fails without a word, so nothing changes.
    EXPECT_TRUE (takeMessages().empty());

    // With marked edits the mark comes back too.
    edit (cutoffId, 77.0f);
    pick ("Broken");
    EXPECT_EQ (cutoff(), 77.0f);
    expectBox ("Lead *", "", __LINE__);
    // With Lead edited, the failed pick keeps the edit, and the box returns to "Lead *".
    EXPECT_EQ (takeMessages().size(), 1u);
}

TEST_F (PresetBarInEditor, AnEditWithNoPresetLeftShowsNoMark)
{
    startWith ({});
    openBar();
    // An empty folder at start; the bar then shows DefaultPreset, the file the start wrote.
    expectBox ("DefaultPreset", "DefaultPreset", __LINE__);

    click (bar().deleteButton);
    ASSERT_TRUE (files().empty());
    expectBox ("", "", __LINE__);

    edit (cutoffId, 77.0f);
    // With no name in effect, an edit shows no mark.
    expectBox ("", "", __LINE__);
    EXPECT_EQ (bar().presetBox.getTextWhenNothingSelected(), "No Preset Selected");

    // A free-text name is a name: it is marked.
    closeEditor();
    restore (storedState ("Gone"));
    openBar();
    edit (cutoffId, 78.0f);
    // A restored name without a file is a name all the same, so an edit marks it.
    expectBox ("Gone *", "", __LINE__);
}

//==============================================================================
namespace
{
    template <typename Type>
    Type* findChild (juce::Component& parent)
    {
        // Depth-first: each child is tested before its own children, and the first match of Type
        // is returned.
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;

            if (auto* found = findChild<Type> (*child))
                return found;
        }

        return nullptr;
    }

    /** The box's own list, laid out by the box's look as the box shows it, in a component of the
        test's instead of a window of its own; nullptr unless it opens with a row for each entry.
    */
    juce::Component* openListOf (juce::ComboBox& box, juce::Component& screen)
    {
        // The box's text is shown by a Label child; without one the list cannot be laid out, and
        // null is returned.
        auto* label = findChild<juce::Label> (box);

        if (label == nullptr)
            return nullptr;

        auto& look = box.getLookAndFeel();
        // A copy of the box's menu, set to draw with the box's look.
        auto menu = *box.getRootMenu();
        menu.setLookAndFeel (&look);

        // The box ticks its selected entry as it opens the list.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            it.getItem().isTicked = it.getItem().itemID == box.getSelectedId();

        screen.setBounds (0, 0, 1600, 600);
        // The list opens inside the test's screen component, at a fixed target area, with the
        // options the look gives for this box.
        menu.showMenuAsync (look.getOptionsForComboBoxPopupMenu (box, *label).withParentComponent (&screen)
                                                                           .withTargetScreenArea ({ 100, 100, 150, 20 }));
        runPendingMessages();
        auto* list = screen.getNumChildComponents() == 1 ? screen.getChildComponent (0) : nullptr;
        // Accepted only as the screen's single child with one child per entry.
        return list != nullptr && list->getNumChildComponents() == box.getNumItems() ? list : nullptr;
    }

    /** The "file:" field of a file dialog. */
    juce::TextEditor* fileNameFieldOf (juce::Component& dialog)
    {
        auto* browser = findChild<juce::FileBrowserComponent> (dialog);
        // The field is the first TextEditor found inside the browser.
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
        // The ground is sampled 2 pixels left of and 3 above the field's corner, the inside 6
        // pixels in from its right edge, and the edge on its last column.
        const auto ground = image.getPixelAt (area.getX() - 2, area.getY() - 3);
        const auto inside = image.getPixelAt (area.getRight() - 6, middle);
        const auto edge = image.getPixelAt (area.getRight() - 1, middle);

        // The inside must match the background within a tolerance of 2 and the edge the outline
        // within 8, and neither may match the ground.
        EXPECT_TRUE (WidgetTest::isNear (inside, field->findColour (juce::TextEditor::backgroundColourId), 2))
            << "inside " << WidgetTest::describe (inside);
        EXPECT_FALSE (WidgetTest::isNear (inside, ground, 8)) << "the field's inside is the dialog's ground";
        EXPECT_TRUE (WidgetTest::isNear (edge, field->findColour (juce::TextEditor::outlineColourId), 8))
            << "edge " << WidgetTest::describe (edge);
        EXPECT_FALSE (WidgetTest::isNear (edge, ground, 8)) << "the field has no frame";
    }
} // namespace

TEST_F (PresetBarInEditor, TheDialogsShowTheirFileNameField)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 } });
    openBar();
    // The open editor has made CustomLNF the default look.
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
        // Checked in save mode and in open mode, each in a 600 by 500 dialog on the preset folder.
        expectVisibleField (dialog, "FileDialog" + juce::String (flags));

        // Its "New Folder" window, with the field JUCE's alert windows draw: a background over a line.
        juce::AlertWindow newFolder ("New Folder", "Please enter the name for the folder", juce::MessageBoxIconType::NoIcon, &dialog);
        newFolder.addTextEditor ("Folder Name", {}, {}, false);
        auto* field = newFolder.getTextEditor ("Folder Name");
        ASSERT_NE (field, nullptr);

        const auto image = WidgetTest::paint (newFolder);
        const auto area = newFolder.getLocalArea (field, field->getLocalBounds());
        // The field's left side shows the background, and its bottom row shows the outline.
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

        // Six points at the box's corners and edges must stay clear, while some white text is
        // drawn.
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
    // With the seam cleared, the bar opens a real chooser.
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

        // The Cancel button is found by its translated text among the dialog's content and
        // clicked.
        for (auto* child : dialog->getContentComponent()->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == TRANS ("Cancel"))
                cancel = b;

        ASSERT_NE (cancel, nullptr);
        cancel->triggerClick();
        runPendingMessages();

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (files(), folderBefore);
        // The dialog closed and nothing changed; the box still shows the marked DefaultPreset.
        expectBox ("DefaultPreset *", "", __LINE__);
    }
}

TEST_F (PresetBarInEditor, AFailureOpensJucesAlertWindowWithOneOkButton)
{
    // A display of the test run's own: the alert is a window of its own.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "JUCE's alert window needs a display";

    startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 40 } });
    ASSERT_TRUE (presetFileOf ("Broken").replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));
    ASSERT_TRUE (presetFileOf ("Broken").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10)));
    presets().loadPreset ("Lead");
    openBar();
    // With the seam cleared, a failure opens a real alert.
    bar().showMessageBox = nullptr;

    const auto values = allValues();
    const auto folderBefore = files();

    pick ("Broken");

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr) << "no message box opened";
    EXPECT_TRUE (alert->isOnDesktop());
    EXPECT_EQ (alert->getName(), "The preset could not be loaded");
    EXPECT_TRUE (alert->getDescription().contains ("\"Broken\" could not be loaded: its file in the preset folder is not a readable preset file."))
        << alert->getDescription();
    EXPECT_EQ (alert->getNumButtons(), 1);

    // Over the editor, not hanging off the bar at its top right.
    const auto editorArea = editor->getScreenBounds();
    EXPECT_TRUE (editorArea.contains (alert->getScreenBounds())) << alert->getScreenBounds().toString() << " over " << editorArea.toString();
    // The alert lies within the editor, its centre at most one pixel from the editor's centre.
    EXPECT_LE (alert->getScreenBounds().getCentre().getDistanceFrom (editorArea.getCentre()), 1);

    const auto image = WidgetTest::paint (*alert);
    keepImage (image, "FailureMessage");
    // The text colour must span more than half the alert's width.
    EXPECT_GT (WidgetTest::boundsOfColour (image, alert->findColour (juce::AlertWindow::textColourId), image.getBounds()).getWidth(),
               alert->getWidth() / 2) << "the message is not drawn";

    // Nothing changed but the box showing, which its OK button closes.
    EXPECT_EQ (allValues(), values);
    EXPECT_EQ (files(), folderBefore);
    expectBox ("Lead", "Lead", __LINE__);

    alert->triggerButtonClick ("OK");
    runPendingMessages();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    expectBox ("Lead", "Lead", __LINE__);

    // A box still open when the editor closes goes with it.
    pick ("Broken");
    ASSERT_NE (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()), nullptr);
    // A second failure opens another alert, and closing the editor must remove it.
    closeEditor();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

//==============================================================================
namespace
{
    const juce::String longName ("Warm Strings Ensemble With Long Name");
    const juce::String overAHundred ("Evening Choir Over A Slow Pad, Layered With Warm Strings For The Second Verse, Saved Before The Big Rewrite Of It");
    // Three long names: one in Latin letters, one of over a hundred characters, one in another
    // script.
    const juce::String longNameInOtherScripts (juce::CharPointer_UTF8 ("夕暮れの弦楽合奏と静かなピアノの長い名前"));

    /** The glyphs at the end of a box's text as its image shows them, left to right: "m" for a glyph
        with ink only above a line a quarter of the ascent over the baseline (the edit mark), "." for
        one with ink only below it (a dot), "a" for any other. A glyph is a run of columns with ink.
    */
    struct DrawnText
    {
        juce::String glyphs;
        int lastInkColumn = -1;
        juce::Rectangle<int> textArea;
    };

    DrawnText readText (juce::ComboBox& box, const juce::Image& image)
    {
        DrawnText drawn;
        auto* label = findChild<juce::Label> (box);

        if (label == nullptr)
            return drawn;

        const CustomLNF lnf;
        const auto& font = lnf.mainFont;
        // The font comes from a fresh CustomLNF, and the text area is the label's bounds less its
        // border.
        drawn.textArea = label->getBorderSize().subtractedFrom (label->getBounds());
        const auto area = drawn.textArea;

        // One line, centred in the text area; the text is light on the box's dark ground.
        const auto baseline = (float) area.getY() + ((float) area.getHeight() - font.getHeight()) * 0.5f + font.getAscent();
        // For example, a text area at y 0 and 20 high, with a font 16 high and an ascent of 12,
        // gives a baseline of 2 + 12 = 14 and a split of 14 − 3 = 11.
        const auto split = baseline - font.getAscent() * 0.25f;
        // A pixel brighter than 0.45 counts as ink.
        const auto isInk = [&image] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.45f; };

        bool above = false, below = false, inGlyph = false;

        const auto endGlyph = [&]
        {
            // Ink only above the split gives "m", only below gives ".", and ink on both sides
            // gives "a".
            if (inGlyph)
                drawn.glyphs << (above && ! below ? "m" : below && ! above ? "." : "a");

            above = below = inGlyph = false;
        };

        for (int x = label->getX(); x < label->getRight(); ++x)
        {
            auto columnHasInk = false;

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                if (isInk (x, y))
                {
                    // A pixel is judged by its centre, y + 0.5, against the split.
                    columnHasInk = true;
                    ((float) y + 0.5f < split ? above : below) = true;
                }
            }

            if (columnHasInk)
            {
                inGlyph = true;
                drawn.lastInkColumn = x;
            }
            else
            {
                endGlyph();
            }
        }

        // Closes a glyph that runs into the label's last column.
        endGlyph();
        return drawn;
    }
} // namespace

TEST_F (PresetBarInEditor, ALongNameIsShortenedBeforeTheMarkInEveryStateOfTheBox)
{
    // The box's text is the record's; the image shows the name shortened with dots and, while the
    // sound is edited, the mark after them inside the text area. A name that ends like the mark is
    // shortened as any other, and once marked shows one mark.
    const struct
    {
        juce::String name;
        const char* snapshot;
    } names[] = {
        { longName,        "PresetBox-LongName" },
        { overAHundred,    "PresetBox-OverAHundred" },
        { longName + " *", "PresetBox-LongNameEndingLikeTheMark" },
        { longNameInOtherScripts, "PresetBox-LongNameInOtherScripts" },
    };

    for (const auto& n : names)
    {
        SCOPED_TRACE (n.name);
        const auto& name = n.name;
        // The long-named preset, 30 minutes old, is the newest entry.
        startWith ({ { "DefaultPreset", 512.0f, 50 }, { "Lead", 300.0f, 40 }, { name, 100.0f, 30 } });
        const auto source = outside.getChildFile (name + ".preset");
        ASSERT_TRUE (source.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"9\"/></Parameters>"));
        const auto broken = outside.getChildFile ("Broken.preset");
        ASSERT_TRUE (broken.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));
        presets().loadPreset ("Lead");
        openBar();

        const auto expectDrawn = [&] (bool marked, const char* when)
        {
            SCOPED_TRACE (when);
            runPendingMessages();
            expectBox (marked ? name + " *" : name, marked ? "" : name, __LINE__);

            auto& box = bar().presetBox;
            const auto image = WidgetTest::paint (box);
            const auto drawn = readText (box, image);

            if (marked)
            {
                // When marked, the text ends with a dot and then the mark, and the mark is the
                // only "m".
                EXPECT_TRUE (drawn.glyphs.endsWith (".m")) << "glyphs " << drawn.glyphs;
                EXPECT_EQ (drawn.glyphs.indexOf ("m"), drawn.glyphs.length() - 1) << "glyphs " << drawn.glyphs;
                // The mark's last ink lies inside the text area.
                EXPECT_LT (drawn.lastInkColumn, drawn.textArea.getRight()) << "the mark is not inside the text area";
            }
            else
            {
                // When unmarked, the shortened text ends with a dot and holds no mark.
                EXPECT_TRUE (drawn.glyphs.endsWith (".")) << "glyphs " << drawn.glyphs;
                EXPECT_FALSE (drawn.glyphs.contains ("m")) << "glyphs " << drawn.glyphs;
            }

            if (juce::String (when) == "picked" || juce::String (when) == "edited")
                keepImage (image, n.snapshot + juce::String (marked ? "-marked" : ""));
        };

        pick (name);
        expectDrawn (false, "picked");

        edit (cutoffId, 77.0f);
        expectDrawn (true, "edited");
        // Stored while marked, for the restores below.
        const auto edited = storedState (name);

        // At the last entry the arrow keeps the edits; the first press back reloads, the next ones step.
        click (bar().nextButton);
        // The long name is the last entry, so next keeps the edits.
        expectDrawn (true, "the next arrow at the last entry");
        click (bar().previousButton);
        expectDrawn (false, "reloaded by the first press back");
        click (bar().previousButton);
        click (bar().nextButton);
        // Previous to Lead, then next back onto the long name.
        expectDrawn (false, "stepped onto");

        restore (edited);
        expectDrawn (true, "an edited state restored");

        // The box's text field is made anew whenever the default look changes, as when another editor opens.
        other = std::make_unique<MyPluginAudioProcessor>();
        // Another editor opens and closes while this one stays, and the box must still draw its
        // text the same way.
        std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other->createEditor());
        runPendingMessages();
        otherEditor.reset();
        other.reset();
        expectDrawn (true, "another editor opened and closed");

        closeEditor();
        restore (edited);
        openBar();
        expectDrawn (true, "opened on an edited state");

        click (bar().loadButton);
        answer (broken);
        EXPECT_EQ (takeMessages().size(), 1u);
        // The failed import leaves the mark.
        expectDrawn (true, "a failed import");

        click (bar().loadButton);
        answer (source);
        EXPECT_EQ (cutoff(), 9.0f);
        // The import of a file with the same name replaces the preset, loading 9 unmarked.
        expectDrawn (false, "imported over it");

        closeEditor();
        processor.reset();
        // Each name gets a fresh folder and processor.
        folder.deleteRecursively();
    }
}

TEST_F (PresetBarInEditor, ThePopUpListShowsLongNamesWhole)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { longName, 100.0f, 40 }, { overAHundred, 200.0f, 30 } });
    // The long name is loaded, so its row is the selected one.
    presets().loadPreset (longName);
    openBar();
    auto& box = bar().presetBox;

    for (const auto marked : { false, true })
    {
        SCOPED_TRACE (marked ? "marked" : "unmarked");

        if (marked)
            edit (cutoffId, 77.0f);

        juce::Component screen;
        auto* const list = openListOf (box, screen);
        ASSERT_NE (list, nullptr);
        keepImage (WidgetTest::paint (*list), marked ? "PresetList-marked" : "PresetList");
        auto& look = box.getLookAndFeel();

        // Each row shows exactly what its drawing shows with all the room it could want.
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            const auto text = box.getItemText (i);
            SCOPED_TRACE (text);
            auto& row = *list->getChildComponent (i);
            const auto chosen = box.getItemId (i) == box.getSelectedId();

            const auto roomy = WidgetTest::paintWith (4000, row.getHeight(), [&] (juce::Graphics& g)
            {
                // Each row is drawn 4000 pixels wide, so its text is never cut.
                look.drawPopupMenuItem (g, { 0, 0, 4000, row.getHeight() }, false, true, chosen, chosen, false, text, {}, nullptr, nullptr);
            });

            const auto inked = WidgetTest::boundsOfColour (roomy, look.findColour (chosen ? juce::PopupMenu::highlightedTextColourId
                                                                                             : juce::PopupMenu::textColourId),
                                                           roomy.getBounds(), 60);
            // The ink must end before the row's right edge.
            EXPECT_LT (inked.getRight(), row.getWidth()) << "the row is too narrow for its text";

            // Up to the row's last column, where a highlight stops a pixel short of the edge.
            const auto compared = row.getLocalBounds().withTrimmedRight (1);
            // The row as shown must equal that roomy drawing, clipped to the row less its last
            // column.
            EXPECT_TRUE (WidgetTest::sameImage (WidgetTest::paint (row).getClippedImage (compared), roomy.getClippedImage (compared)));
        }

        // Closes the list before the next pass opens another.
        juce::PopupMenu::dismissAllActiveMenus();
        runPendingMessages();
    }
}

//==============================================================================
namespace
{
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    /** Names in scripts that the embedded typefaces lack, and one that mixes them with Latin. */
    const juce::String japaneseName = utf8 ("ピアノ 音色");
    const juce::String chineseName = utf8 ("钢琴 音色");
    const juce::String koreanName = utf8 ("피아노 음색");
    const juce::String mixedName = utf8 ("ピアノ 音色 Piano");
    // Indexed below by each name's position in this array, for the image names.
    const juce::String namesInOtherScripts[] = { japaneseName, chineseName, koreanName, mixedName };
} // namespace

TEST_F (PresetBarInEditor, ANameInAnotherScriptShowsEveryCharacterInTheBoxAndTheList)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { japaneseName, 100.0f, 40 }, { chineseName, 200.0f, 30 },
                 { koreanName, 300.0f, 20 }, { mixedName, 400.0f, 10 } });
    openBar();
    auto& box = bar().presetBox;
    auto* label = findChild<juce::Label> (box);
    ASSERT_NE (label, nullptr);

    // Every name whole in the box, picked, then marked as edited: each character, the mark's too,
    // is drawn by a glyph of its own.
    for (const auto& name : namesInOtherScripts)
    {
        for (const auto marked : { false, true })
        {
            const auto shown = marked ? name + " *" : name;
            SCOPED_TRACE (shown);
            pick (name);

            if (marked)
                edit (cutoffId, 77.0f);

            // The box shows the name whole, with the mark when edited.
            expectBox (shown, marked ? "" : name, __LINE__);
            const auto image = WidgetTest::paint (box);
            keepImage (image, "PresetBox-OtherScript" + juce::String ((int) (&name - namesInOtherScripts)) + (marked ? "-marked" : ""));

            const auto drawn = readText (box, image);
            EXPECT_LT (drawn.lastInkColumn, drawn.textArea.getRight());
            // No dot in the drawn glyphs means nothing was shortened.
            EXPECT_FALSE (drawn.glyphs.contains (".")) << "shortened: " << drawn.glyphs;

            EXPECT_EQ (WidgetTest::charactersDrawnAsBoxes (shown, [&] (const juce::String& text)
            {
                // The painter sets the label's text and paints the box; the helper's empty result
                // is expected for every character.
                label->setText (text, juce::dontSendNotification);
                return WidgetTest::paint (box);
            }), "");

            // Puts the shown text back after the helper changed it.
            label->setText (shown, juce::dontSendNotification);
        }
    }

    // The box's own list, with the mixed name ticked.
    juce::Component screen;
    auto* const list = openListOf (box, screen);
    ASSERT_NE (list, nullptr);
    keepImage (WidgetTest::paint (*list), "PresetList-OtherScripts");
    auto& look = box.getLookAndFeel();

    for (int i = 0; i < box.getNumItems(); ++i)
    {
        const auto text = box.getItemText (i);

        // Only the four rows of other scripts are checked.
        if (! std::count (std::begin (namesInOtherScripts), std::end (namesInOtherScripts), text))
            continue;

        SCOPED_TRACE (text);
        auto& row = *list->getChildComponent (i);
        const auto chosen = box.getItemId (i) == box.getSelectedId();
        const auto drawRow = [&] (const juce::String& rowText)
        {
            return WidgetTest::paintWith (row.getWidth(), row.getHeight(), [&] (juce::Graphics& g)
            {
                look.drawPopupMenuItem (g, row.getLocalBounds(), false, true, chosen, chosen, false, rowText, {}, nullptr, nullptr);
            });
        };

        // The row as shown must equal the look's own drawing of its text.
        EXPECT_TRUE (WidgetTest::sameImage (WidgetTest::paint (row), drawRow (text)));
        EXPECT_EQ (WidgetTest::charactersDrawnAsBoxes (text, drawRow), "");
    }

    juce::PopupMenu::dismissAllActiveMenus();
    runPendingMessages();
}

TEST_F (PresetBarInEditor, AMessageBoxShowsEveryCharacterOfANameInAnotherScript)
{
    // A display of the test run's own: the alert is a window of its own.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "JUCE's alert window needs a display";

    startWith ({ { "DefaultPreset", 512.0f, 50 } });

    for (const auto& name : namesInOtherScripts)
        ASSERT_TRUE (presetFileOf (name).replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>"));

    openBar();
    bar().showMessageBox = nullptr;
    // Refills the box from the folder before the picks.
    bar().loadPresetList();
    runPendingMessages();

    for (const auto& name : namesInOtherScripts)
    {
        SCOPED_TRACE (name);
        pick (name);

        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (alert, nullptr) << "no message box opened";
        // Its description is the title and the message, as JUCE makes it for accessibility.
        const auto message = alert->getDescription().fromFirstOccurrenceOf (alert->getName() + ". ", false, false);
        // Where the name starts in the message, so another name can replace it.
        const auto nameAt = message.indexOf (name);
        ASSERT_GE (nameAt, 0) << message;

        // The same box with another name in its message, made as the bar makes it; above its
        // button, which shows whether it has the keyboard.
        const auto messageBoxNaming = [&] (const juce::String& otherName)
        {
            // Built with the same title, the same icon and one OK button, naming another name.
            juce::AlertWindow box (alert->getName(), message.replaceSection (nameAt, name.length(), otherName),
                                   juce::MessageBoxIconType::WarningIcon, editor.get());
            box.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
            auto* button = findChild<juce::TextButton> (box);
            // Clipped above the button, so only the title and message are compared.
            return WidgetTest::paint (box).getClippedImage (box.getLocalBounds().withBottom (button != nullptr ? button->getY() : 0));
        };

        const auto image = WidgetTest::paint (*alert);
        keepImage (image, "FailureMessage-OtherScript" + juce::String ((int) (&name - namesInOtherScripts)));
        auto* button = findChild<juce::TextButton> (*alert);
        ASSERT_NE (button, nullptr);
        // The alert must match the box rebuilt with its own name.
        EXPECT_TRUE (WidgetTest::sameImage (image.getClippedImage (alert->getLocalBounds().withBottom (button->getY())), messageBoxNaming (name)));
        EXPECT_EQ (WidgetTest::charactersDrawnAsBoxes (name, messageBoxNaming), "");

        alert->triggerButtonClick ("OK");
        runPendingMessages();
        ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST_F (PresetBarInEditor, TheSaveDialogShowsEveryCharacterOfTheNamesItListsAndOfTheNameTyped)
{
    startWith ({ { "DefaultPreset", 512.0f, 50 }, { japaneseName, 100.0f, 40 }, { chineseName, 200.0f, 30 },
                 { koreanName, 300.0f, 20 }, { mixedName, 400.0f, 10 } });
    openBar();

    // JUCE's own dialog, built as juce::FileChooser builds it where the platform has none.
    juce::WildcardFileFilter filter ("*.preset", {}, {});
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        folder, &filter, nullptr);
    juce::FileChooserDialogBox dialog ("Please enter the name of the preset to save", {}, browser, false,
                                       browser.findColour (juce::AlertWindow::backgroundColourId));
    dialog.setSize (600, 500);

    auto* list = dynamic_cast<juce::FileListComponent*> (browser.getDisplayComponent());
    ASSERT_NE (list, nullptr);
    auto& contents = list->directoryContentsList;
    // Waits until the list has loaded all five files: DefaultPreset and the four names.
    ASSERT_TRUE (WidgetTest::runLoopUntil ([&] { return ! contents.isStillLoading() && contents.getNumFiles() == 5; }));
    runPendingMessages();

    auto* field = fileNameFieldOf (dialog);
    ASSERT_NE (field, nullptr);
    field->setText (mixedName, false);
    keepImage (WidgetTest::paint (dialog), "SaveDialog-OtherScripts");

    auto checked = 0;

    for (int i = 0; i < contents.getNumFiles(); ++i)
    {
        const auto file = contents.getFile (i);

        // Only the four files with names in other scripts are checked.
        if (! std::count (std::begin (namesInOtherScripts), std::end (namesInOtherScripts), file.getFileNameWithoutExtension()))
            continue;

        SCOPED_TRACE (file.getFileName());
        auto* row = list->getComponentForRowNumber (i);
        ASSERT_NE (row, nullptr);

        // The row as the list draws it, with another file name.
        const auto drawRow = [&] (const juce::String& fileName)
        {
            return WidgetTest::paintWith (row->getWidth(), row->getHeight(), [&] (juce::Graphics& g)
            {
                // Drawn with the row's own look, size and date format, varying only the name.
                row->getLookAndFeel().drawFileBrowserRow (g, row->getWidth(), row->getHeight(), file, fileName, nullptr,
                                                          juce::File::descriptionOfSizeInBytes (file.getSize()),
                                                          file.getLastModificationTime().formatted ("%d %b '%y %H:%M"),
                                                          false, false, i, *list);
            });
        };

        EXPECT_TRUE (WidgetTest::sameImage (WidgetTest::paint (*row), drawRow (file.getFileName())));
        EXPECT_EQ (WidgetTest::charactersDrawnAsBoxes (file.getFileName(), drawRow), "");
        ++checked;
    }

    // Exactly four rows were checked.
    EXPECT_EQ (checked, 4);

    // The typed mixed name must also draw every character in the field.
    EXPECT_EQ (WidgetTest::charactersDrawnAsBoxes (mixedName, [field] (const juce::String& text)
    {
        field->setText (text, false);
        return WidgetTest::paint (*field);
    }), "");
}
