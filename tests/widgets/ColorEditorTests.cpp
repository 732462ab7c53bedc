/*
 * Tests the colour editor's saving and loading of named colours as XML, its combo box and colour
 * selector, and the close button of the spare document window. Each fixture test owns an editor
 * that holds pointers to three colour members of its own, so a load shows up directly in those
 * members. Files the editor saves go into its default directory under unique names that are
 * recorded and deleted in TearDown. Files the tests feed in are written into a temporary folder.
 * Loading goes through loadColours, which takes a name and a full path, or through loadChosenFile,
 * which takes a File.
 */
#include "widgets/WidgetTestHelpers.h"

#include "support/SpecialFiles.h"
#include "widgets/ColorEditor.h"
#include "widgets/CustomDocumentWindows.h"

using namespace WidgetTest;

namespace
{
    // Copies a braced list into a juce::Array, so the fixture and single tests can build an
    // editor's entries inline.
    juce::Array<NamedColour> entries (std::initializer_list<NamedColour> list)
    {
        juce::Array<NamedColour> result;

        for (const auto& entry : list)
            result.add (entry);

        return result;
    }

    /** Four entries: two colours, one without a colour, one without a name. The files it writes go
        to the desktop folder of the test's home under a name of their own and are removed again.
    */
    class ColourScheme : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The default directory is created before any save writes into it; the temporary
            // folder is created alongside it.
            ColorEditorComponent::defaultDirectory.createDirectory();
            folder.createDirectory();
        }

        void TearDown() override
        {
            // Only names handed out by uniqueName are deleted, so other files in the shared
            // default directory are left alone.
            for (const auto& name : written)
                desktopFile (name).deleteFile();

            folder.deleteRecursively();
        }

        juce::String uniqueName (const juce::String& stem)
        {
            // The UUID suffix keeps names apart across tests and runs. The name is recorded before
            // the file exists, so TearDown removes it even when an assertion ends the test early.
            written.add (stem + "-" + juce::Uuid().toString());
            return written.getReference (written.size() - 1);
        }

        static juce::File desktopFile (const juce::String& name)
        {
            // Builds the path that saveColours writes to: the default directory, then the name,
            // then the extension, which a later test checks is ".xml".
            return ColorEditorComponent::defaultDirectory.getChildFile (name + ColorEditorComponent::extension);
        }

        juce::File writeColourFile (const juce::String& xmlText)
        {
            // Each call overwrites the same scheme.xml, so a test that loops over cases always
            // loads the text it has just written.
            const auto file = folder.getChildFile ("scheme.xml");
            file.replaceWithText (xmlText);
            return file;
        }

        // Passes the two arguments loadColours takes: the file name without its extension and the
        // full path.
        void load (const juce::File& file) { editor.loadColours (file.getFileNameWithoutExtension(), file.getFullPathName()); }

        juce::Colour accent { 0xffeb460a };
        juce::Colour background { 0x00000000 };
        juce::Colour nameless { 0xff102030 };
        // The editor keeps pointers to the three colour members, which are declared above it and
        // so already exist when it is built. Entry 3 has no colour and entry 4 has no name.
        ColorEditorComponent editor { entries ({ { 1, "Accent", &accent },
                                                                 { 2, "Background", &background },
                                                                 { 3, "Unset", nullptr },
                                                                 { 4, "", &nameless } }) };

        // A fresh folder per test, deleted whole in TearDown.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zorv-colours-" + juce::Uuid().toString()) };
        juce::StringArray written;
    };
} // namespace

//==============================================================================
TEST_F (ColourScheme, SaveWritesOneChildPerEntryInOrder)
{
    const auto name = uniqueName ("Scheme");
    editor.saveColours (name);

    const auto file = desktopFile (name);
    ASSERT_TRUE (file.existsAsFile());
    // The declaration is checked on the raw text, because the parsed root element does not carry
    // it.
    EXPECT_TRUE (file.loadFileAsString().startsWith (R"(<?xml version="1.0" encoding="UTF-8"?>)"));

    const auto root = juce::XmlDocument::parse (file);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("Colour"));
    // There is one child per entry, including the entry without a colour and the entry without a
    // name.
    ASSERT_EQ (root->getNumChildElements(), 4);

    struct Expected
    {
        int num;
        const char* name;
        const char* colour;     // nullptr: no attribute
    };

    // Lower-case hexadecimal without leading zeros; no attribute for an entry without a colour.
    const Expected expected[] = { { 1, "Accent", "ffeb460a" }, { 2, "Background", "0" }, { 3, "Unset", nullptr }, { 4, "", "ff102030" } };

    // Each child is compared field by field. For example, the background's all-zero colour is
    // written as "0".
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto* child = root->getChildElement (i);
        EXPECT_TRUE (child->hasTagName ("NamedColour"));
        EXPECT_EQ (child->getIntAttribute ("num"), expected[i].num);
        EXPECT_EQ (child->getStringAttribute ("name"), expected[i].name);

        if (expected[i].colour == nullptr)
            EXPECT_FALSE (child->hasAttribute ("colour"));
        else
            EXPECT_EQ (child->getStringAttribute ("colour"), expected[i].colour);
    }
}

TEST_F (ColourScheme, SaveUsesOnlyTheNameOfTheChosenFile)
{
    const auto name = uniqueName ("Night");
    // Only the name of the chosen file is used. The file lands in the default directory, and
    // nothing is created in the chosen folder.
    editor.saveChosenFile (folder.getChildFile (name + ".xml"));

    EXPECT_TRUE (desktopFile (name).existsAsFile());
    EXPECT_FALSE (folder.getChildFile (name + ".xml").exists());
}

TEST_F (ColourScheme, CancelledChoosersChangeNothing)
{
    // Files are counted first, so an empty-name save that did write something would show up as one
    // extra file.
    const auto before = ColorEditorComponent::defaultDirectory.findChildFiles (juce::File::findFiles, false).size();
    // A refill would list only the three named entries. A count of 4, including the stray item,
    // therefore shows the box was never refilled.
    editor.colourBox.addItem ("Stray", 99);

    // A cancelled chooser hands back no file, hence an empty name.
    editor.saveChosenFile ({});
    editor.loadChosenFile ({});

    EXPECT_EQ (ColorEditorComponent::defaultDirectory.findChildFiles (juce::File::findFiles, false).size(), before);
    EXPECT_EQ (editor.colourBox.getNumItems(), 4);
    EXPECT_EQ (accent, juce::Colour (0xffeb460a));
}

TEST_F (ColourScheme, LoadMatchesChildrenByPositionThenNumber)
{
    // Matching works by position and then by num. Child 0 (num 1) sets the accent. Child 1 has num
    // 9, not the num 2 of the entry at that position, so background keeps its colour. Child 2
    // meets entry 3, which has no colour. Child 3 has num 4 but no colour attribute, so nameless
    // becomes transparent black. The two extra children do not reach the accent.
    const auto file = writeColourFile (R"(<?xml version="1.0" encoding="UTF-8"?>
        <Colour>
          <NamedColour num="1" name="Accent" colour="ff00ff00"/>
          <NamedColour num="9" name="Background" colour="ff0000ff"/>
          <NamedColour num="3" name="Unset" colour="ffffffff"/>
          <NamedColour num="4" name=""/>
          <NamedColour num="5" name="Extra" colour="ffff0000"/>
          <NamedColour num="6" name="Extra" colour="ffff0000"/>
        </Colour>)");

    load (file);

    EXPECT_EQ (accent, juce::Colour (0xff00ff00));
    EXPECT_EQ (background, juce::Colour (0x00000000)) << "a number that does not match leaves the entry";
    EXPECT_EQ (nameless, juce::Colour (0x00000000)) << "a child without a colour reads as transparent black";
}

// Each number is 1 plus a multiple of 2^32 (2^32 + 1, -2^32 + 1, 2^33 + 1), so wrapping it into an
// int would give 1 and hit the accent.
TEST_F (ColourScheme, NumberBeyondTheIntMatchesNoEntry)
{
    // Read round the int, as JUCE's own reading does, each would be the accent's number 1.
    for (const auto* num : { "4294967297", "-4294967295", "+8589934593" })
    {
        SCOPED_TRACE (num);
        load (writeColourFile (juce::String (R"(<Colour><NamedColour num=")") + num + R"(" colour="ff00ff00"/></Colour>)"));
        EXPECT_EQ (accent, juce::Colour (0xffeb460a));
    }

    // A leading space is still accepted: " 1" matches num 1 and sets the accent.
    load (writeColourFile (R"(<Colour><NamedColour num=" 1" colour="ff00ff00"/></Colour>)"));
    EXPECT_EQ (accent, juce::Colour (0xff00ff00));
}

TEST_F (ColourScheme, NullColourSavedAndLoadedAsTransparentBlack)
{
    // The entry without a colour is written without the attribute; loaded into an entry that has a
    // colour, the missing attribute makes that colour transparent black.
    const auto name = uniqueName ("Null");
    juce::Colour target (0xffabcdef);
    // Writer and reader share num 7 at position 0, so the saved child lines up with the reader's
    // entry.
    ColorEditorComponent writer (entries ({ { 7, "Unset", nullptr } }));
    ColorEditorComponent reader (entries ({ { 7, "Target", &target } }));

    writer.saveColours (name);
    reader.loadColours (name, desktopFile (name).getFullPathName());

    EXPECT_EQ (target, juce::Colour (0x00000000));
}

TEST_F (ColourScheme, RoundTripRestoresTheColours)
{
    const auto name = uniqueName ("RoundTrip");
    editor.saveColours (name);

    // All three members are changed first, so each comparison below proves that the load put the
    // value back.
    accent = juce::Colours::green;
    background = juce::Colours::blue;
    nameless = juce::Colours::red;

    // loadChosenFile is given the File itself rather than a name and a path.
    editor.loadChosenFile (desktopFile (name));

    EXPECT_EQ (accent, juce::Colour (0xffeb460a));
    EXPECT_EQ (background, juce::Colour (0x00000000));
    EXPECT_EQ (nameless, juce::Colour (0xff102030));
}

TEST_F (ColourScheme, ForeignRootChangesNoColourButRefillsTheBox)
{
    // A stray item and selection 2 are set up first, to show that a file with a foreign root still
    // refills the box and keeps the selection.
    editor.colourBox.addItem ("Stray", 99);
    editor.colourBox.setSelectedId (2, juce::dontSendNotification);

    load (writeColourFile (R"(<Palette><NamedColour num="1" colour="ff00ff00"/></Palette>)"));

    EXPECT_EQ (accent, juce::Colour (0xffeb460a));
    // The refilled box lists Accent, Background and Unset with their nums as ids. So item index 2
    // has id 3, and selection 2 is still valid.
    ASSERT_EQ (editor.colourBox.getNumItems(), 3) << "entries without a name are not listed";
    EXPECT_EQ (editor.colourBox.getItemText (0), "Accent");
    EXPECT_EQ (editor.colourBox.getItemId (2), 3);
    EXPECT_EQ (editor.colourBox.getSelectedId(), 2);
}

TEST_F (ColourScheme, HostileFileChangesNoColourAndStaysAsItWas)
{
    // Each would set the accent to green if it were read; the first two ended or hung the process.
    const auto child = juce::String (R"(<NamedColour num="1" name="Accent" colour="ff00ff00"/>)");
    // 200000 nested elements, each opened and then closed.
    const auto deep = juce::String::repeatedString ("<b>", 200000) + juce::String::repeatedString ("</b>", 200000);

    // The four cases: an entity that refers to itself, a processing instruction followed by text,
    // an unfinished character reference followed by deep nesting inside an attribute value, and
    // deep nesting after the child.
    const juce::String cases[] =
    {
        R"(<!DOCTYPE c [<!ENTITY a "&&a;">]><Colour x="&a;">)" + child + "</Colour>",
        "<Colour>" + child + "<?pi?>text</Colour>",
        R"(<Colour x="&#x" y=">)" + deep + R"(">)" + child + "</Colour>",
        "<Colour>" + child + deep + "</Colour>",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 100));
        const auto file = writeColourFile (text);

        load (file);

        EXPECT_EQ (accent, juce::Colour (0xffeb460a));
        // The file must still hold exactly the text written into it, so loading never rewrites the
        // file it reads.
        EXPECT_EQ (file.loadFileAsString(), text);
    }

    // The file the editor writes itself still loads exactly.
    const auto name = uniqueName ("Written");
    // Two colours unlike the defaults, one of them partly transparent, are reset to juce::Colour()
    // after saving and must come back exactly.
    accent = juce::Colour (0x12345678);
    background = juce::Colour (0xff000001);
    editor.saveColours (name);
    accent = background = juce::Colour();
    editor.loadColours (name, desktopFile (name).getFullPathName());
    EXPECT_EQ (accent, juce::Colour (0x12345678));
    EXPECT_EQ (background, juce::Colour (0xff000001));
}

TEST_F (ColourScheme, APipeOrADeviceChangesNoColourAsADamagedFileAndHoldsNothingUp)
{
    // A named pipe with no writer can block an open for reading, and a link to /dev/zero gives
    // bytes that never end.
    const auto pipe = folder.getChildFile ("pipe.xml");
    const auto zero = folder.getChildFile ("zero.xml");
    ASSERT_TRUE (SpecialFiles::makePipe (pipe));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, false));

    for (const auto& file : { pipe, zero })
    {
        SCOPED_TRACE (file.getFileName());
        // The stray item is added again on each pass, so each count of 3 shows that this pass
        // refilled the box.
        editor.colourBox.addItem ("Stray", 99);

        // Each load has to finish; the pipe is handed to the helper along with it.
        EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn ({ pipe }, [&] { load (file); }));

        EXPECT_EQ (accent, juce::Colour (0xffeb460a));
        EXPECT_EQ (editor.colourBox.getNumItems(), 3) << "the box is refilled as after a damaged file";
    }

    // The pipe is still a pipe after both loads.
    EXPECT_EQ (SpecialFiles::kindOf (pipe), "pipe");
}

TEST_F (ColourScheme, LoadNeedsAnExistingFile)
{
    editor.colourBox.addItem ("Stray", 99);

    // A missing file, a folder and an empty name with an existing file all return before the box
    // is refilled.
    editor.loadColours ("missing", folder.getChildFile ("missing.xml").getFullPathName());
    editor.loadColours ("folder", folder.getFullPathName());
    editor.loadColours ({}, writeColourFile ("<Colour/>").getFullPathName());

    EXPECT_EQ (editor.colourBox.getNumItems(), 4) << "the box was never refilled";
}

TEST_F (ColourScheme, SelectingShowsAColourAndEditingWritesIt)
{
    // A synchronous notification makes the selector show the accent before the check runs.
    editor.colourBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (editor.colourSelector.getCurrentColour(), accent);

    editor.colourSelector.setCurrentColour (juce::Colours::orchid);
    // The edit reaches the accent through the message loop, so the loop runs until the accent
    // changes. Only the selected entry takes the new colour.
    ASSERT_TRUE (runLoopUntil ([this] { return accent == juce::Colours::orchid; }));
    EXPECT_EQ (background, juce::Colour (0x00000000));

    // An entry without a colour neither shows nor takes one.
    editor.colourBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (editor.colourSelector.getCurrentColour(), juce::Colours::orchid);
    // The listener is called directly while entry 3, which has no colour, is selected. The accent
    // must keep orchid.
    editor.changeListenerCallback (&editor.colourSelector);
    EXPECT_EQ (accent, juce::Colours::orchid);
}

TEST (ColorEditorComponent, EmptyListDoesNothing)
{
    ColorEditorComponent editor;
    const auto file = juce::File::createTempFile (".xml");
    file.replaceWithText (R"(<Colour><NamedColour num="1" colour="ff00ff00"/></Colour>)");

    // With no entries, the box callback, the selector callback and a load all return and leave the
    // box empty.
    editor.comboBoxChanged (&editor.colourBox);
    editor.changeListenerCallback (&editor.colourSelector);
    editor.loadColours (file.getFileNameWithoutExtension(), file.getFullPathName());

    EXPECT_EQ (editor.colourBox.getNumItems(), 0);
    file.deleteFile();
}

TEST (ColorEditorComponent, ChildrenSitAtFixedPositions)
{
    ColorEditorComponent editor;
    editor.setBounds (0, 0, 800, 600);

    // Positions are fixed and do not follow the editor's 800 by 600 bounds.
    EXPECT_EQ (editor.colourSelector.getBounds(), juce::Rectangle<int> (10, 10, 300, 200));
    EXPECT_EQ (editor.colourBox.getBounds(), juce::Rectangle<int> (10, 220, 300, 30));
    EXPECT_EQ (editor.saveColoursButton.getBounds(), juce::Rectangle<int> (10, 280, 100, 30));
    EXPECT_EQ (editor.loadColoursButton.getBounds(), juce::Rectangle<int> (130, 280, 100, 30));
    EXPECT_EQ (ColorEditorComponent::extension, ".xml");
    EXPECT_EQ (ColorEditorComponent::defaultDirectory, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
}

//==============================================================================
TEST (CustomlDocumentWindow, CloseButtonHidesTheWindow)
{
    CustomlDocumentWindow window ("Spare", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    juce::Label content ({}, "content");
    // The content is not owned, so it survives the window hiding and can be checked afterwards.
    window.setContentNonOwned (&content, false);
    window.setBounds (0, 0, 200, 100);
    window.setVisible (true);

    // Off the desktop the window is never the active one, and JUCE keeps the title-bar buttons of
    // an inactive window disabled: the button is enabled here as activating the window would.
    auto* close = window.getCloseButton();
    ASSERT_NE (close, nullptr);
    close->setEnabled (true);
    close->triggerClick();

    // Hiding happens through the message loop, so the loop runs until the window is no longer
    // visible.
    ASSERT_TRUE (runLoopUntil ([&window] { return ! window.isVisible(); }));
    // The close button only hides the window: the content stays attached and shows again with it.
    EXPECT_EQ (window.getContentComponent(), &content);

    window.setVisible (true);
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (content.isVisible());
    EXPECT_EQ (window.getContentComponent(), &content);
}
