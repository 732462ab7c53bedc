/*
 * Exercises the processor's PresetManager against a real preset folder. It covers the factory
 * preset written at first start, listing, load, save, import and delete with their error messages,
 * and files and names that must be refused. It also covers the MIDI sent to an emulated
 * synthesizer on a load, and the edited mark as it travels through the host's state. The
 * PresetFiles fixture removes the vendor folder before and after each test, so each test begins
 * with no preset folder and builds its processor through start(). Most checks compare folder
 * snapshots and maps of all parameter values before and after a call, so any write or changed
 * value shows. The last tests race loads, saves and restores against other threads.
 */
#include "support/Fixtures.h"

#include "core/PresetManager.h"
#include "support/BinaryAttributes.h"
#include "support/DistinctCharacters.h"
#include "support/OverlongExponents.h"
#include "support/SpecialFiles.h"

#include <map>
#include <thread>
#include <pwd.h>
#include <unistd.h>

namespace
{
    // A plain value as a preset file stores it, such as FLT_CUTOFF 100, not a normalised one.
    struct ParamValue
    {
        const char* paramId;
        float plain;
    };

    // Builds one PARAM element with id and value for each entry, under a root of the given name,
    // so tests can also try roots other than Parameters.
    juce::String presetText (std::initializer_list<ParamValue> values, const juce::String& rootName = "Parameters")
    {
        juce::XmlElement root (rootName);

        for (const auto& v : values)
        {
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", v.paramId);
            child->setAttribute ("value", v.plain);
        }

        return root.toString();
    }

    /** Every file below a folder with its size, time and content, to show that nothing was touched;
        a pipe, a device or a socket by its kind alone, never opened.
    */
    std::map<juce::String, juce::String> snapshotOf (const juce::File& folder)
    {
        std::map<juce::String, juce::String> files;

        // true makes the walk recursive, so nested folders and their files are recorded too.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = entry.getFile();
            const auto kind = SpecialFiles::kindOf (file);
            // A special file is recorded only by the kind SpecialFiles reports. A regular file is
            // recorded by size, modification time in milliseconds and content, so a rewrite with
            // the same text but a new time still differs.
            files[file.getFullPathName()] = kind.isNotEmpty()  ? kind
                                          : file.isDirectory() ? juce::String ("folder")
                                          : juce::String (file.getSize()) + " " + juce::String (file.getLastModificationTime().toMilliseconds())
                                                + " " + file.loadFileAsString();
        }

        return files;
    }

    // Keeps the rest of the current state and sets only presetName, so a restore of the chunk
    // brings back the current sound under any name, even one no file could carry.
    juce::MemoryBlock chunkWithPresetName (MyPluginAudioProcessor& processor, const juce::String& name)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        xml->setAttribute ("presetName", name);
        // The block is emptied before the XML is written back, so the chunk holds only the new
        // state.
        chunk.reset();
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        return chunk;
    }
} // namespace

/** A preset folder that starts missing, in a home folder of the test process's own. */
class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is deleted below: never the one of the real home folder.
        const auto* home = std::getenv ("HOME");
        // The account's real home folder, to compare with HOME.
        const auto* account = getpwuid (getuid());
        ASSERT_NE (home, nullptr);
        // TearDown deletes the vendor folder under HOME, so the tests refuse to run when HOME is
        // the account's real home.
        ASSERT_TRUE (account == nullptr || juce::File (home) != juce::File (account->pw_dir))
            << "run the tests with HOME pointed at a folder of their own";
        // The preset folder must lie under that HOME, so every delete below stays inside the
        // test's own home.
        ASSERT_TRUE (folder.isAChildOf (juce::File (home)));

        // The vendor folder holds both the preset folder and Outside, so both are removed here,
        // and Outside is made again for tests that import from it.
        vendorFolder.deleteRecursively();
        ASSERT_TRUE (outside.createDirectory());
    }

    void TearDown() override
    {
        // The processor is destroyed first, and the folder is removed after it.
        processor.reset();
        vendorFolder.deleteRecursively();
    }

    void start()
    {
        // Building the processor is what a start does: the preset folder and the default preset
        // appear here.
        processor = std::make_unique<MyPluginAudioProcessor>();
    }

    void openOutput()
    {
        // Connects the processor's output to the emulator's port; clearing afterwards leaves only
        // the messages sent from here on.
        processor->midiProcessor->openMidiOutput (synth.getOutputIndex());
        ASSERT_TRUE (processor->midiProcessor->hasOutput());
        synth.clearReceived();
    }

    std::vector<SynthEmulator::Bytes> receivedSorted() const
    {
        // Sorted, so a comparison ignores the order in which the messages were sent.
        auto received = synth.getReceived();
        std::sort (received.begin(), received.end());
        return received;
    }

    PresetManager& presets()    { return *processor->presetManager; }

    float plainValue (const juce::String& paramId)
    {
        return processor->apvts.getRawParameterValue (paramId)->load();
    }

    // FLT_CUTOFF 300 is written as 300/1023, as a host would send it.
    void setPlainValue (const juce::String& paramId, float plain)
    {
        auto* parameter = processor->apvts.getParameter (paramId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Keyed by ID, so a single comparison covers all 95 plain values.
    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;

        for (const auto& row : Controllers)
            values[row.paramId] = plainValue (row.paramId);

        return values;
    }

    // Joined as text: getChildFile would take a leading "~" for the home folder.
    juce::File presetFile (const juce::String& name) const
    {
        // Dots and separators in the name are kept as given, so the same path-building serves
        // ordinary names and names such as "~x".
        return juce::File (folder.getFullPathName() + "/" + name + ".preset");
    }

    void writePreset (const juce::String& name, const juce::String& content)
    {
        // Succeeds when the folder already exists, so tests can write several presets in a row.
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (presetFile (name).replaceWithText (content));
    }

    std::unique_ptr<juce::XmlElement> parsePreset (const juce::String& name) const
    {
        return juce::parseXML (presetFile (name));
    }

    // The manager's static default folder; vendorFolder is its parent, where Outside also lives.
    const juce::File folder = PresetManager::defaultDirectory;
    const juce::File vendorFolder = folder.getParentDirectory();

    // A sibling of the preset folder, where "../Outside" would lead.
    const juce::File outside = PresetManager::defaultDirectory.getSiblingFile ("Outside");

    // Members are built in this order, so the ports exist before the emulator uses them; the
    // processor, declared last, is destroyed first.
    ScopedVirtualPorts ports;
    SynthEmulator synth { ports.get() };
    std::unique_ptr<MyPluginAudioProcessor> processor;
};

TEST_F (PresetFiles, FirstStartWritesAndLoadsTheFactorySound)
{
    // SetUp removed the vendor folder, so this start is a first start.
    ASSERT_FALSE (folder.exists());

    start();

    EXPECT_TRUE (folder.isDirectory());
    ASSERT_TRUE (presetFile ("DefaultPreset").existsAsFile());
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("DefaultPreset"));
    EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
    EXPECT_FALSE (presets().isEdited());

    // JUCE's default text format: the declaration first, "\r\n" line ends.
    const auto text = presetFile ("DefaultPreset").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto xml = parsePreset ("DefaultPreset");
    ASSERT_NE (xml, nullptr);
    // One PARAM for each table row, 95 in all, not only the ones the factory sound sets.
    EXPECT_EQ (xml->getNumChildElements(), TControllers::numRows);

    // The factory sound's values, plus three rows it leaves at their defaults; OSC2_DETUNE, for
    // one, stays at 512.
    const ParamValue factory[] =
    {
        { "FLT_RESONANCE", 830.0f }, { "KBD_MODE", 1.0f }, { "OSC3_WAVEMODE", 2.0f }, { "EG2_SUSTAIN", 1023.0f },
        { "MOD4_SRC", 3.0f }, { "MOD4_CTRL", 6.0f }, { "MOD4_DEST", 3.0f }, { "MOD4_BIPOLAR", 1.0f },
        { "OSC1_WAVEMODE", 1.0f }, { "AMP_VOLUME", 1023.0f }, { "LFO_RATE", 570.0f },
        // Not in the factory sound: the row defaults.
        { "OSC2_DETUNE", 512.0f }, { "FLT_EGSOURCE", 0.0f }, { "OSC3_SEMITONES", 512.0f },
    };

    for (const auto& f : factory)
    {
        SCOPED_TRACE (f.paramId);
        ASSERT_NE (xml->getChildByAttribute ("id", f.paramId), nullptr);
        EXPECT_EQ (xml->getChildByAttribute ("id", f.paramId)->getDoubleAttribute ("value"), f.plain);
    }

    // Loaded: every parameter holds the file's value.
    for (auto* child : xml->getChildIterator())
        EXPECT_EQ (plainValue (child->getStringAttribute ("id")), (float) child->getDoubleAttribute ("value"))
            << child->getStringAttribute ("id");
}

TEST_F (PresetFiles, ExistingDefaultPresetIsLoadedAndKept)
{
    // A default preset that names only the cutoff.
    writePreset ("DefaultPreset", presetText ({ { "FLT_CUTOFF", 100.0f } }));
    const auto before = snapshotOf (folder);

    start();

    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 100.0f);
    // 830 is the factory resonance and 0 is the row default, so an existing default preset is
    // loaded as it is and never filled in from the factory sound.
    EXPECT_EQ (plainValue ("FLT_RESONANCE"), 0.0f) << "a factory value was written";
    // An identical snapshot shows the file was neither rewritten nor given a new time.
    EXPECT_EQ (snapshotOf (folder), before);
    EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
}

TEST_F (PresetFiles, DeletedDefaultPresetIsWrittenAgainAtTheNextStart)
{
    start();
    presets().deletePreset ("DefaultPreset");
    ASSERT_FALSE (presetFile ("DefaultPreset").exists());
    // The processor is destroyed, so the next start() is a fresh start with no default preset on
    // disk.
    processor.reset();

    start();

    // The factory resonance, 830, is back both in the rewritten file and in the parameter.
    EXPECT_EQ (parsePreset ("DefaultPreset")->getChildByAttribute ("id", "FLT_RESONANCE")->getDoubleAttribute ("value"), 830.0);
    EXPECT_EQ (plainValue ("FLT_RESONANCE"), 830.0f);
}

TEST_F (PresetFiles, ListedOldestFirst)
{
    start();

    const auto now = juce::Time::getCurrentTime();
    const auto hoursAgo = [now] (int hours) { return now - juce::RelativeTime::hours (hours); };

    // Saved out of alphabetical order; the times set below decide the listing.
    presets().savePreset ("B");
    presets().savePreset ("A");
    presets().savePreset ("C");

    // Times from four hours ago to one hour ago make DefaultPreset the oldest and C the newest, so
    // the list goes by time rather than by name or save order.
    ASSERT_TRUE (presetFile ("DefaultPreset").setLastModificationTime (hoursAgo (4)));
    ASSERT_TRUE (presetFile ("B").setLastModificationTime (hoursAgo (3)));
    ASSERT_TRUE (presetFile ("A").setLastModificationTime (hoursAgo (2)));
    ASSERT_TRUE (presetFile ("C").setLastModificationTime (hoursAgo (1)));

    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("DefaultPreset", "B", "A", "C"));

    // Saved again, B is the newest.
    presets().savePreset ("B");
    // Saving B again gives it the current time, later than C's, so B moves to the end.
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("DefaultPreset", "A", "C", "B"));
}

TEST_F (PresetFiles, OnlyPresetFilesDirectlyInTheFolderAreListed)
{
    start();

    // A folder named like a preset, a preset inside it and one in a subfolder, a text file, a
    // backup name and a file without extension: none of these is listed.
    ASSERT_TRUE (folder.getChildFile ("Folder.preset").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Folder.preset").getChildFile ("Deep.preset").replaceWithText ("<Parameters/>"));
    ASSERT_TRUE (folder.getChildFile ("sub").getChildFile ("Inner.preset").create());
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("<Parameters/>"));
    ASSERT_TRUE (folder.getChildFile ("Old.preset.bak").replaceWithText ("<Parameters/>"));
    ASSERT_TRUE (folder.getChildFile ("presetless").replaceWithText ("<Parameters/>"));
    writePreset ("Real", "<Parameters/>");

    // Fixed times make DefaultPreset list before Real.
    ASSERT_TRUE (presetFile ("DefaultPreset").setLastModificationTime (juce::Time (2020, 0, 1, 0, 0)));
    ASSERT_TRUE (presetFile ("Real").setLastModificationTime (juce::Time (2021, 0, 1, 0, 0)));

    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("DefaultPreset", "Real"));

    ASSERT_TRUE (folder.deleteRecursively());
    // Once the folder is gone, listing gives an empty list rather than a failure.
    EXPECT_TRUE (presets().getAllPresets().isEmpty());
}

TEST_F (PresetFiles, LoadAppliesWhatTheFileNames)
{
    struct Case
    {
        const char* what;
        juce::String content;
        std::vector<ParamValue> changes;
    };

    // Every case starts from the factory sound, and parameters a file does not name keep their
    // values. A missing value reads as 0, "nan" becomes 0, 4000 is clamped to 1023 and -2 to 0.
    // Any root name is accepted when it has a PARAM naming a known parameter.
    const Case cases[] =
    {
        { "one parameter",          presetText ({ { "LFO_RATE", 77.0f } }),                 { { "LFO_RATE", 77.0f } } },
        { "PARAM without value",    "<Parameters><PARAM id=\"FLT_RESONANCE\"/></Parameters>", { { "FLT_RESONANCE", 0.0f } } },
        { "unknown id",             presetText ({ { "NO_SUCH", 3.0f }, { "LFO_SLOPE", 9.0f } }), { { "LFO_SLOPE", 9.0f } } },
        { "value that is no number", "<Parameters><PARAM id=\"LFO_RATE\" value=\"nan\"/></Parameters>", { { "LFO_RATE", 0.0f } } },
        { "values beyond the range", presetText ({ { "FLT_CUTOFF", 4000.0f }, { "KBD_MODE", -2.0f } }),
                                     { { "FLT_CUTOFF", 1023.0f }, { "KBD_MODE", 0.0f } } },
        { "root of another name",   presetText ({ { "LFO_RATE", 66.0f } }, "ZorvSound"),   { { "LFO_RATE", 66.0f } } },
        { "root named in lower case", presetText ({ { "KBD_MODE", 2.0f } }, "parameters"), { { "KBD_MODE", 2.0f } } },
        { "root of a song",         "<Song title=\"t\"><PARAM id=\"MOD4_DEST\" value=\"7\"/><Track/></Song>", { { "MOD4_DEST", 7.0f } } },
    };

    start();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presets().loadPreset ("DefaultPreset");

        // The baseline is taken after the factory sound is loaded, and only the listed changes are
        // laid over it.
        auto expected = allValues();

        for (const auto& change : c.changes)
            expected[change.paramId] = change.plain;

        writePreset ("Loaded", c.content);
        EXPECT_TRUE (presets().loadPreset ("Loaded"));

        EXPECT_EQ (allValues(), expected);
        EXPECT_EQ (presets().getCurrentPreset(), "Loaded");
        // Unknown IDs add no children to the state tree; it keeps one child per row.
        EXPECT_EQ (processor->apvts.state.getNumChildren(), TControllers::numRows);
    }
}

TEST_F (PresetFiles, OverlongExponentLoadsAsAnExponentOf400Does)
{
    start();
    openOutput();

    // What a load from the factory sound leaves in every parameter, and what it sends.
    const auto loadWith = [this] (const juce::String& value)
    {
        // The factory sound is loaded first so every call starts from the same values; clearing
        // after that load leaves only the second load's messages.
        presets().loadPreset ("DefaultPreset");
        synth.clearReceived();

        writePreset ("Loaded", parametersWithValue (value).toString());
        EXPECT_TRUE (presets().loadPreset ("Loaded"));

        return std::make_pair (allValues(), receivedSorted());
    };

    for (const auto& c : overlongExponents)
    {
        SCOPED_TRACE (c.value);
        const auto expected = loadWith (c.sameAs);
        // A load of the factory sound leaves FLT_CUTOFF at 512, so a different value shows the
        // written preset was applied.
        ASSERT_NE (expected.first.at ("FLT_CUTOFF"), 512.0f) << "the preset was not loaded";

        // The overlong form must give the same values and the same sorted messages as its
        // counterpart.
        EXPECT_EQ (loadWith (c.value), expected);
    }
}

TEST_F (PresetFiles, BytesThatAreNotUtf8AreReadAsLegacyText)
{
    // Bytes that are not UTF-8 are read as text of the platform's legacy code page.
    start();
    const auto latin1 = std::string ("<Parameters presetName=\"Caf\xe9\xf0\"><PARAM id=\"FLT_CUTOFF\" value=\"44\"/></Parameters>");
    ASSERT_TRUE (folder.getChildFile ("Latin.preset").replaceWithData (latin1.data(), latin1.size()));
    const auto source = outside.getChildFile ("latin.xml");
    ASSERT_TRUE (source.replaceWithData (latin1.data(), latin1.size() - 1));

    // The bytes are loaded straight from the folder, as they were written.
    presets().loadPreset ("Latin");
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 44.0f);

    presets().importPreset ("Imported", source);
    ASSERT_NE (parsePreset ("Imported"), nullptr);
    // The copy the import writes holds presetName as UTF-8 text equal to the string given here.
    EXPECT_EQ (parsePreset ("Imported")->getStringAttribute ("presetName"), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9\xc3\xb0")));
}

TEST_F (PresetFiles, HostileFilesChangeNothingAndStayWhereTheyAre)
{
    // Each would change FLT_CUTOFF to 5 if it were read; the first four and the last ended or hung the process.
    const auto param = juce::String ("<PARAM id=\"FLT_CUTOFF\" value=\"5\"/>");
    // 200,000 nested elements, opened and then closed.
    const auto deep = juce::String::repeatedString ("<b>", 200000) + juce::String::repeatedString ("</b>", 200000);

    // The cases, in order: an entity that refers to itself, entities that each repeat the previous
    // one four times, and a processing instruction with text in the root. Then an unfinished
    // character reference before a deeply nested attribute, deep nesting before the PARAM, an
    // attribute of 1,048,576 characters, and the first binary-attribute case.
    const juce::String cases[] =
    {
        "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"&&a;\">]><Parameters presetName=\"&a;\">" + param + "</Parameters>",
        "<!DOCTYPE p [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;\">]><Parameters x=\"&c;\">" + param + "</Parameters>",
        "<Parameters>" + param + "<?pi?>text</Parameters>",
        "<Parameters x=\"&#x\" y=\">" + deep + "\">" + param + "</Parameters>",
        "<Parameters>" + deep + param + "</Parameters>",
        "<Parameters x=\"" + juce::String::repeatedString ("x", 1 << 20) + "\">" + param + "</Parameters>",
        binaryAttributes().front().text,
    };

    // The first processor built fills the rows; this test may be the first to run.
    PrepareControllers();
    // Row defaults rather than the factory sound: a start whose default preset cannot be read
    // loads nothing at all.
    std::map<juce::String, float> defaults;

    for (const auto& row : Controllers)
        defaults[row.paramId] = row.defaultValue;

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 100));
        // Each case begins with no processor and no folder, then writes its text as the default
        // preset.
        processor.reset();
        vendorFolder.deleteRecursively();
        ASSERT_TRUE (outside.createDirectory());

        // In the folder as the default preset at start: it is neither read nor replaced.
        writePreset ("DefaultPreset", text);
        const auto atStart = snapshotOf (vendorFolder);
        start();
        EXPECT_EQ (allValues(), defaults);
        // An unchanged snapshot shows the unreadable default preset was not replaced by the
        // factory one.
        EXPECT_EQ (snapshotOf (vendorFolder), atStart);

        // Loaded, and imported from elsewhere: nothing changes, nothing is written, nothing is sent.
        openOutput();
        writePreset ("Hostile", text);
        const auto source = outside.getChildFile ("hostile.xml");
        ASSERT_TRUE (source.replaceWithText (text));
        const auto before = snapshotOf (vendorFolder);
        // The name before the failures, to show that neither the load nor the import changes it.
        const auto name = presets().getCurrentPreset();

        presets().loadPreset ("Hostile");
        presets().importPreset ("Imported", source);

        EXPECT_EQ (allValues(), defaults);
        EXPECT_EQ (presets().getCurrentPreset(), name);
        EXPECT_EQ (snapshotOf (vendorFolder), before);
        // Nothing changed, so nothing reaches the synthesizer.
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

TEST_F (PresetFiles, APipeAsTheDefaultPresetHoldsUpNoStartAndIsKept)
{
    writePreset ("Lead", presetText ({ { "FLT_CUTOFF", 100.0f } }));
    const auto pipe = presetFile ("DefaultPreset");
    // Opening a named pipe for reading waits for a writer, so a start that opened this file would
    // never finish.
    ASSERT_TRUE (SpecialFiles::makePipe (pipe));
    const auto atStart = snapshotOf (vendorFolder);

    PrepareControllers();
    std::map<juce::String, float> defaults;

    for (const auto& row : Controllers)
        defaults[row.paramId] = row.defaultValue;

    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn ({ pipe }, [this] { start(); }));

    // As with a damaged default preset: nothing is loaded, and the pipe is neither written nor listed.
    EXPECT_EQ (allValues(), defaults);
    // No preset was loaded, so no name is current.
    EXPECT_EQ (presets().getCurrentPreset(), "");
    EXPECT_EQ (snapshotOf (vendorFolder), atStart);
    // Only the regular preset is listed; the pipe is left out.
    EXPECT_EQ (presets().getAllPresets(), juce::StringArray ("Lead"));

    // What a pick or a step of the bar asks for.
    juce::Result loaded = juce::Result::ok();
    // Loading the pipe by name must also return at once with an error and leave the values
    // untouched.
    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn ({ pipe }, [&] { loaded = presets().loadPreset ("DefaultPreset"); }));
    EXPECT_EQ (loaded.getErrorMessage(), "\"DefaultPreset\" could not be loaded: its file in the preset folder is not a regular file.");
    EXPECT_EQ (allValues(), defaults);
    EXPECT_EQ (SpecialFiles::kindOf (pipe), "pipe");
}

TEST_F (PresetFiles, OnlyRegularFilesAreListedLoadedOrImported)
{
    start();
    openOutput();
    // The mark is set so the failures below can be seen to keep it.
    presets().markEdited();

    // Beside a regular preset and a link to one elsewhere, which are listed and load.
    writePreset ("Real", presetText ({ { "FLT_CUTOFF", 11.0f } }));
    const auto linkedPreset = outside.getChildFile ("linked.xml");
    ASSERT_TRUE (linkedPreset.replaceWithText (presetText ({ { "FLT_CUTOFF", 12.0f } })));
    // A link inside the folder pointing at a regular file outside it; it is listed and it loads.
    ASSERT_TRUE (linkedPreset.createSymbolicLink (presetFile ("Linked"), false));

    const auto pipeElsewhere = outside.getChildFile ("pipe");
    ASSERT_TRUE (SpecialFiles::makePipe (presetFile ("Pipe")));
    ASSERT_TRUE (SpecialFiles::makePipe (pipeElsewhere));
    // Refused entries beside it: a link to a pipe elsewhere, a link to an endless device, and a
    // bound socket.
    ASSERT_TRUE (pipeElsewhere.createSymbolicLink (presetFile ("LinkedPipe"), false));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (presetFile ("Zero"), false));
    const SpecialFiles::ScopedSocket socket (presetFile ("Socket"));
    ASSERT_TRUE (socket.isBound());

    const juce::Time times[] = { juce::Time (2020, 0, 1, 0, 0), juce::Time (2021, 0, 1, 0, 0), juce::Time (2022, 0, 1, 0, 0) };
    ASSERT_TRUE (presetFile ("DefaultPreset").setLastModificationTime (times[0]));
    ASSERT_TRUE (presetFile ("Real").setLastModificationTime (times[1]));
    // The link's target gets the newest time, and Linked is listed last.
    ASSERT_TRUE (linkedPreset.setLastModificationTime (times[2]));

    const juce::Array<juce::File> pipes { presetFile ("Pipe"), pipeElsewhere };
    juce::StringArray listed;
    EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [&] { listed = presets().getAllPresets(); }));
    // The pipes, the device link and the socket are left out of the list.
    EXPECT_EQ (listed, juce::StringArray ("DefaultPreset", "Real", "Linked"));

    const auto before = snapshotOf (vendorFolder);
    const auto values = allValues();

    // Each entry is refused by both a load and an import, with a message naming it. Values, name,
    // mark, folder and the synthesizer all stay as they were.
    for (const auto* name : { "Pipe", "LinkedPipe", "Zero", "Socket" })
    {
        SCOPED_TRACE (name);
        juce::Result loaded = juce::Result::ok(), imported = juce::Result::ok();

        EXPECT_TRUE (SpecialFiles::finishesWithoutWaitingOn (pipes, [&]
        {
            loaded = presets().loadPreset (name);
            imported = presets().importPreset ("Imported", presetFile (name));
        }));

        EXPECT_EQ (loaded.getErrorMessage(), "\"" + juce::String (name) + "\" could not be loaded: its file in the preset folder is not a regular file.");
        EXPECT_EQ (imported.getErrorMessage(), "\"Imported\" could not be imported: the file " + presetFile (name).getFullPathName() + " is not a regular file.");
        EXPECT_EQ (allValues(), values);
        EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
        EXPECT_TRUE (presets().isEdited());
        EXPECT_EQ (synth.getNumReceived(), 0);
        EXPECT_EQ (snapshotOf (vendorFolder), before);
    }

    EXPECT_TRUE (presets().loadPreset ("Linked"));
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 12.0f);
    // Importing through the link copies the target's content, so after Real sets 11, loading
    // Imported brings 12 back.
    EXPECT_TRUE (presets().importPreset ("Imported", presetFile ("Linked")));
    EXPECT_TRUE (presets().loadPreset ("Real"));
    EXPECT_TRUE (presets().loadPreset ("Imported"));
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 12.0f);
}

TEST_F (PresetFiles, BinaryAttributeIsRefusedByALoadAnImportAndARestore)
{
    start();
    // An edit, so the refusals can be seen to keep the mark.
    setPlainValue ("FLT_CUTOFF", 300.0f);
    ASSERT_TRUE (presets().isEdited());
    openOutput();
    const auto source = outside.getChildFile ("binary.xml");

    for (const auto& c : binaryAttributes())
    {
        SCOPED_TRACE (c.what);
        writePreset ("Binary", c.text);
        ASSERT_TRUE (source.replaceWithText (c.text));

        // A handle to the live tree: == below shows the state object was not replaced, and the
        // copy shows its content did not change.
        const auto tree = processor->apvts.state;
        const auto treeBefore = tree.createCopy();
        const auto values = allValues();
        const auto files = snapshotOf (vendorFolder);

        const auto expectNothingChanged = [&] (const char* after)
        {
            SCOPED_TRACE (after);
            EXPECT_TRUE (processor->apvts.state == tree) << "the state was replaced";
            EXPECT_TRUE (tree.isEquivalentTo (treeBefore));
            EXPECT_EQ (allValues(), values);
            EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
            EXPECT_TRUE (presets().isEdited());
            EXPECT_EQ (snapshotOf (vendorFolder), files);
            EXPECT_EQ (synth.getNumReceived(), 0);
        };

        EXPECT_EQ (presets().loadPreset ("Binary").getErrorMessage(),
                   "\"Binary\" could not be loaded: its file in the preset folder is not a readable preset file.");
        expectNothingChanged ("the load");

        EXPECT_EQ (presets().importPreset ("Imported", source).getErrorMessage(),
                   "\"Imported\" could not be imported: the file " + source.getFullPathName() + " is not a readable preset file.");
        expectNothingChanged ("the import");

        juce::MemoryBlock chunk;
        // The restore gets the same text packed by copyXmlToBinary, as a host's saved chunk would
        // carry it.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (c.text), chunk);
        ASSERT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9).contains ("base64:"));
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectNothingChanged ("the restore");
    }
}

TEST_F (PresetFiles, LoadReplacesAnEditNotYetInTheTree)
{
    start();

    // The store writes an edit into its tree only on its timer, which has not run here.
    setPlainValue ("FLT_CUTOFF", 300.0f);
    // The load must set FLT_CUTOFF itself, even though the store's tree still holds the value the
    // file has.
    presets().loadPreset ("DefaultPreset");

    // 512 is the factory sound's cutoff; 300 here would mean the edit survived the load.
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 512.0f);
}

TEST_F (PresetFiles, LoadSendsOneMessagePerChangedLinkedParameter)
{
    start();
    openOutput();

    // FLT_AMOUNT and OSC1_SEMITONES hold these values already; AMP_VOLUME is never sent.
    writePreset ("Some", "<Parameters>"
                         "<PARAM id=\"FLT_CUTOFF\" value=\"12\"/><PARAM id=\"KBD_MODE\" value=\"3\"/>"
                         "<PARAM id=\"MOD4_DEST\" value=\"0\"/><PARAM id=\"FLT_RESONANCE\"/>"
                         "<PARAM id=\"FLT_AMOUNT\" value=\"870\"/><PARAM id=\"OSC1_SEMITONES\" value=\"269\"/>"
                         "<PARAM id=\"AMP_VOLUME\" value=\"5\"/></Parameters>");

    // Only parameters that change are sent. MOD4_DEST goes from the factory 3 to 0, and
    // FLT_RESONANCE, which has no value, from 830 to 0.
    std::vector<SynthEmulator::Bytes> expected { SynthEmulator::messageFor ("FLT_CUTOFF", 12), SynthEmulator::messageFor ("KBD_MODE", 3),
                                                 SynthEmulator::messageFor ("MOD4_DEST", 0), SynthEmulator::messageFor ("FLT_RESONANCE", 0) };
    std::sort (expected.begin(), expected.end());

    presets().loadPreset ("Some");
    EXPECT_EQ (receivedSorted(), expected);

    // Loaded again, nothing changes and nothing is sent.
    synth.clearReceived();
    // The same file again finds every value equal and sends nothing.
    presets().loadPreset ("Some");
    EXPECT_EQ (synth.getNumReceived(), 0);

    // A preset that changes every parameter sends every linked parameter once, in file order.
    juce::XmlElement every ("Parameters");
    std::vector<SynthEmulator::Bytes> inOrder;

    // Each linked parameter is set to 0 if it is at its top, otherwise to its top. KBD_MODE at 3
    // becomes 0 and FLT_CUTOFF at 12 becomes 1023, so every entry changes.
    for (const auto& entry : SynthEmulator::addressTable())
    {
        const auto& row = *Controllers.find (entry.paramId);
        const auto current = (int) plainValue (entry.paramId);
        // A choice row's top is its count minus one, so the four keyboard modes give 3.
        const auto top = row.kind == floatKind ? 1023 : (row.kind == boolKind ? 1 : row.choices.size() - 1);
        const auto value = current == top ? 0 : top;

        auto* child = every.createNewChildElement ("PARAM");
        child->setAttribute ("id", entry.paramId);
        child->setAttribute ("value", value);
        inOrder.push_back (SynthEmulator::messageFor (entry.paramId, value));
    }

    ASSERT_TRUE (every.writeTo (presetFile ("Every")));
    synth.clearReceived();
    presets().loadPreset ("Every");

    // Compared unsorted: messages must leave in the file's order.
    EXPECT_EQ (synth.getReceived(), inOrder);
}

TEST_F (PresetFiles, LoadThatFindsNoPresetChangesNothingAndSaysWhy)
{
    start();
    setPlainValue ("FLT_CUTOFF", 300.0f);
    // Edited and marked, so each failure can be seen to keep the values, the name and the mark.
    presets().markEdited();
    openOutput();
    writePreset ("Broken", "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/>");
    writePreset ("Text", "FLT_CUTOFF 5");
    writePreset ("Empty", "");
    writePreset ("Deep", juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000));
    writePreset ("Twice", "<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\" value=\"6\"/></Parameters>");

    // Well-formed, but no preset: no parameter's value, whatever the root, or values of no parameter.
    writePreset ("Song", "<Song title=\"hello\"/>");
    writePreset ("Patch", presetText ({ { "NO_SUCH", 55.0f } }, "Patch"));
    writePreset ("Html", "<html><body/></html>");
    writePreset ("Bare", "<Parameters presetName=\"Bare\"/>");
    writePreset ("Unknown", presetText ({ { "NO_SUCH", 3.0f } }));
    writePreset ("OtherType", "<Parameters><PARAMETER id=\"FLT_CUTOFF\" value=\"5\"/></Parameters>");

    // The lower-case "broken" is reported missing although "Broken" exists, so names match by
    // exact case. A duplicated attribute or deep nesting makes a file unreadable. A well-formed
    // file without a PARAM naming a known parameter holds no preset, whereas a Song root with such
    // a PARAM loads.
    const std::pair<const char*, const char*> cases[] =
    {
        { "",          "The preset could not be loaded: a preset needs a name." },
        { "Missing",   "\"Missing\" could not be loaded: its file in the preset folder is no longer there." },
        { "Broken",    "\"Broken\" could not be loaded: its file in the preset folder is not a readable preset file." },
        { "Text",      "is not a readable preset file" },
        { "Empty",     "is not a readable preset file" },
        { "broken",    "is no longer there" },
        { "Deep",      "is not a readable preset file" },
        { "Twice",     "is not a readable preset file" },
        { "Song",      "\"Song\" could not be loaded: its file in the preset folder holds no preset." },
        { "Patch",     "holds no preset" },
        { "Html",      "holds no preset" },
        { "Bare",      "holds no preset" },
        { "Unknown",   "holds no preset" },
        { "OtherType", "holds no preset" },
    };

    for (const auto& [name, why] : cases)
    {
        SCOPED_TRACE (name);
        const auto before = allValues();

        const auto result = presets().loadPreset (name);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (why)) << result.getErrorMessage();
        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
        EXPECT_TRUE (presets().isEdited());
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

TEST_F (PresetFiles, SaveWritesTheStateUnderTheName)
{
    start();
    setPlainValue ("FLT_CUTOFF", 321.0f);
    setPlainValue ("KBD_MODE", 2.0f);

    presets().savePreset ("Lead");

    const auto xml = parsePreset ("Lead");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Lead");
    EXPECT_EQ (xml->getChildByAttribute ("id", "FLT_CUTOFF")->getDoubleAttribute ("value"), 321.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "KBD_MODE")->getDoubleAttribute ("value"), 2.0);
    // The file holds all 95 rows, not only the edited ones.
    EXPECT_EQ (xml->getNumChildElements(), TControllers::numRows);
    // The file uses "\r\n" line ends.
    EXPECT_TRUE (presetFile ("Lead").loadFileAsString().contains ("\r\n"));
    EXPECT_EQ (presets().getCurrentPreset(), "Lead");

    // Loaded elsewhere, the file gives the same sound.
    setPlainValue ("FLT_CUTOFF", 0.0f);
    presets().loadPreset ("Lead");
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 321.0f);

    // An empty name writes nothing.
    const auto before = snapshotOf (folder);
    presets().savePreset ({});
    EXPECT_EQ (snapshotOf (folder), before);
    EXPECT_EQ (presets().getCurrentPreset(), "Lead");
}

TEST_F (PresetFiles, DeleteRemovesTheFileAndEmptiesTheName)
{
    start();
    presets().savePreset ("Gone");
    ASSERT_TRUE (presetFile ("Gone").existsAsFile());

    presets().deletePreset ("Missing");
    presets().deletePreset ({});
    // Deleting a missing preset or an empty name keeps the current name and leaves the saved file
    // in place.
    EXPECT_EQ (presets().getCurrentPreset(), "Gone");
    EXPECT_TRUE (presetFile ("Gone").existsAsFile());

    presets().deletePreset ("Gone");
    EXPECT_FALSE (presetFile ("Gone").exists());
    EXPECT_EQ (presets().getCurrentPreset(), "");
    // Deleting the current preset also clears the name in the tree, so the next saved state names
    // no preset.
    EXPECT_EQ (processor->apvts.state.getProperty ("presetName").toString(), "");
}

TEST_F (PresetFiles, ImportCopiesOnlyAPresetUnderTheName)
{
    start();
    const auto song = outside.getChildFile ("song.xml");
    ASSERT_TRUE (song.replaceWithText ("<Song title=\"x\"><PARAM id=\"NO_SUCH\" value=\"1\"/></Song>"));
    const auto notes = outside.getChildFile ("Notes.preset");
    ASSERT_TRUE (notes.replaceWithText ("<html><body/></html>"));
    const auto patch = outside.getChildFile ("patch.xml");
    ASSERT_TRUE (patch.replaceWithText (presetText ({ { "FLT_CUTOFF", 42.0f } })));
    const auto other = outside.getChildFile ("other.xml");
    ASSERT_TRUE (other.replaceWithText (presetText ({ { "FLT_CUTOFF", 43.0f } })));
    const auto text = outside.getChildFile ("text.xml");
    ASSERT_TRUE (text.replaceWithText ("not <xml"));

    const auto valuesBefore = allValues();

    EXPECT_TRUE (presets().importPreset ("Patch", patch));

    // Imports change neither the state nor the current name.
    EXPECT_EQ (allValues(), valuesBefore);
    // The import changed neither the sound nor the current name.
    EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
    EXPECT_TRUE (presetFile ("Patch").loadFileAsString().startsWith ("<?xml"));

    presets().loadPreset ("Patch");
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 42.0f);

    // An import over an existing preset replaces it.
    EXPECT_TRUE (presets().importPreset ("Patch", other));
    // The import replaced the earlier Patch file, so the new cutoff loads.
    presets().loadPreset ("Patch");
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 43.0f);

    // A root of another name is written as it was, and loads.
    const auto kept = outside.getChildFile ("kept.xml");
    // The import keeps the root's own tag rather than renaming it, and the load still accepts it.
    ASSERT_TRUE (kept.replaceWithText (presetText ({ { "FLT_CUTOFF", 44.0f } }, "ZorvSound")));
    EXPECT_TRUE (presets().importPreset ("Kept", kept));
    ASSERT_NE (parsePreset ("Kept"), nullptr);
    EXPECT_EQ (parsePreset ("Kept")->getTagName(), "ZorvSound");
    EXPECT_TRUE (presets().loadPreset ("Kept"));
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 44.0f);

    // Nothing for an empty name, a source that is not XML or holds no preset, or a missing source.
    const auto before = snapshotOf (folder);
    const auto deep = outside.getChildFile ("deep.xml");
    ASSERT_TRUE (deep.replaceWithText (juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000)));

    // "Patch" from a song is refused, and the existing Patch file stays; a folder given as the
    // source counts as missing.
    const struct
    {
        const char* name;
        juce::File source;
        const char* why;
    } refused[] = {
        { "",        song,                                   "a preset needs a name" },
        { "Song",    song,                                   "holds no preset" },
        { "Notes",   notes,                                  "holds no preset" },
        { "Patch",   song,                                   "holds no preset" },
        { "Text",    text,                                   "is not a readable preset file" },
        { "Deep",    deep,                                   "is not a readable preset file" },
        { "Missing", outside.getChildFile ("missing.xml"),   "is no longer there" },
        { "Folder",  outside,                                "is no longer there" },
    };

    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        const auto result = presets().importPreset (r.name, r.source);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (r.why)) << result.getErrorMessage();
    }

    // None of the refused imports wrote anything into the folder.
    EXPECT_EQ (snapshotOf (folder), before);
}

TEST_F (PresetFiles, NamesThatLeaveTheFolderTouchNothing)
{
    start();
    presets().savePreset ("Current");
    writePreset ("Inside", presetText ({ { "FLT_CUTOFF", 4.0f } }));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("sub").getChildFile ("Inner.preset").replaceWithText (presetText ({ { "FLT_CUTOFF", 5.0f } })));
    ASSERT_TRUE (outside.getChildFile ("Outside.preset").replaceWithText (presetText ({ { "FLT_CUTOFF", 6.0f } })));
    ASSERT_TRUE (folder.getSiblingFile ("Sibling.preset").replaceWithText (presetText ({ { "FLT_CUTOFF", 7.0f } })));
    const auto source = outside.getChildFile ("source.xml");
    ASSERT_TRUE (source.replaceWithText (presetText ({ { "FLT_CUTOFF", 8.0f } })));

    // A snapshot of the whole home covers the preset folder, its subfolder, Outside and the
    // sibling file.
    const auto home = juce::File (std::getenv ("HOME"));
    const auto absolute = outside.getChildFile ("Outside").getFullPathName();

    // Parent steps, subfolders with either separator, absolute paths, a tilde path, a trailing
    // separator and "." all reach outside the folder or into a subfolder, and every operation must
    // refuse them.
    const juce::String names[] =
    {
        "../Outside/Outside", "../Sibling", "../../Sibling", "..", "sub/Inner", "sub\\Inner", "./Inside", "Inside/",
        absolute, "/tmp/zorv-preset-test", "~/x", "Inside/../Inside", ".", "../",
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        // Set anew each round, so a refused load is seen to leave 300 in place.
        setPlainValue ("FLT_CUTOFF", 300.0f);
        const auto before = snapshotOf (home);
        const auto valuesBefore = allValues();

        presets().loadPreset (name);
        EXPECT_EQ (allValues(), valuesBefore);

        presets().savePreset (name);
        presets().importPreset (name, source);
        presets().deletePreset (name);

        EXPECT_EQ (snapshotOf (home), before);
        // Still the name set by the save at the start.
        EXPECT_EQ (presets().getCurrentPreset(), "Current");
        EXPECT_FALSE (juce::File ("/tmp/zorv-preset-test.preset").exists());
    }
}

TEST_F (PresetFiles, ListedPresetsWithDotsOrATildeLoadSaveImportAndDelete)
{
    start();
    const auto home = juce::File (std::getenv ("HOME"));

    // Names that stay inside the folder, however they look.
    const juce::String names[] = { "My..Pad", "~x", "~", "~root", "..Inside", "Inside..", "Bass.v2", "...", ".hidden", "a b" };
    // Each name gets its own values, stepping by 10: the load gives cutoff, the save cutoff + 1
    // and the import cutoff + 2.
    float cutoff = 10.0f;

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        writePreset (name, presetText ({ { "FLT_CUTOFF", cutoff } }));
        ASSERT_TRUE (presets().getAllPresets().contains (name));

        EXPECT_TRUE (presets().loadPreset (name));
        EXPECT_EQ (plainValue ("FLT_CUTOFF"), cutoff);
        EXPECT_EQ (presets().getCurrentPreset(), name);

        // Saved and imported under the same name, the file in the folder is the one written.
        setPlainValue ("FLT_CUTOFF", cutoff + 1.0f);
        EXPECT_TRUE (presets().savePreset (name));
        EXPECT_EQ (parsePreset (name)->getChildByAttribute ("id", "FLT_CUTOFF")->getDoubleAttribute ("value"), cutoff + 1.0f);

        const auto source = outside.getChildFile ("source.xml");
        ASSERT_TRUE (source.replaceWithText (presetText ({ { "FLT_CUTOFF", cutoff + 2.0f } })));
        const auto before = snapshotOf (home);
        EXPECT_TRUE (presets().importPreset (name, source));
        // The same number of files under home: the import replaced the file in the folder rather
        // than writing a new one elsewhere.
        EXPECT_EQ (snapshotOf (home).size(), before.size()) << "the import wrote a file elsewhere";

        EXPECT_TRUE (presets().deletePreset (name));
        EXPECT_FALSE (presetFile (name).exists());
        EXPECT_FALSE (presets().getAllPresets().contains (name));
        cutoff += 10.0f;
    }

    // A backslash would be a separator on another platform: such a file is not listed, as it cannot be used.
    ASSERT_TRUE (folder.getChildFile ("Back\\slash.preset").replaceWithText (presetText ({})));
    // The backslash file exists in the folder, but it is not listed.
    EXPECT_FALSE (presets().getAllPresets().contains ("Back\\slash"));
}

TEST_F (PresetFiles, PresetNameOfAFileDropsOnlyATrailingExtension)
{
    const struct
    {
        // Only one trailing ".preset" is dropped: "Bass.preset.preset" gives "Bass.preset", while
        // "Bass.v2", "song.xml" and "preset" stay whole.
        const char* fileName;
        const char* presetName;
    } cases[] = {
        { "Bass.preset", "Bass" }, { "Bass.v2", "Bass.v2" }, { "Bass.v2.preset", "Bass.v2" }, { "song.xml", "song.xml" },
        { "My..Pad.preset", "My..Pad" }, { "Bass.preset.preset", "Bass.preset" }, { "Bass", "Bass" }, { "preset", "preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        // Works from the file name alone, here for files outside the preset folder.
        EXPECT_EQ (PresetManager::presetNameOf (outside.getChildFile (c.fileName)), c.presetName);
    }
}

TEST_F (PresetFiles, AFailedSaveKeepsTheNameOfTheSoundInEffect)
{
    start();
    presets().loadPreset ("DefaultPreset");
    setPlainValue ("FLT_CUTOFF", 300.0f);
    ASSERT_TRUE (presets().isEdited());

    // A name too long for a file: a name of 235 bytes, ".preset" and what a temporary file adds are
    // the most a file name holds.
    const auto longest = juce::String::repeatedString ("a", 235);
    const auto tooLong = juce::String::repeatedString ("b", 236);
    // 118 two-byte characters make 236 bytes, so the limit counts UTF-8 bytes, not characters.
    const auto wideTooLong = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 118);
    const auto before = snapshotOf (folder);

    for (const auto& name : { tooLong, wideTooLong })
    {
        SCOPED_TRACE (name.length());
        const auto saved = presets().savePreset (name);
        EXPECT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().contains ("is too long")) << saved.getErrorMessage();
        // The message quotes the first 40 characters of the name followed by "...".
        EXPECT_TRUE (saved.getErrorMessage().startsWith ("\"" + name.substring (0, 40) + "...\"")) << saved.getErrorMessage();
        EXPECT_EQ (snapshotOf (folder), before);
        EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
        EXPECT_TRUE (presets().isEdited());
    }

    // Exactly 235 bytes saves, and the save clears the mark.
    EXPECT_TRUE (presets().savePreset (longest));
    EXPECT_TRUE (presetFile (longest).existsAsFile());
    EXPECT_FALSE (presets().isEdited());
    EXPECT_TRUE (presets().deletePreset (longest));
    presets().loadPreset ("DefaultPreset");
    setPlainValue ("FLT_CUTOFF", 300.0f);

    // A plain file where the folder was: nothing can be written there, not even by an administrator.
    ASSERT_TRUE (folder.deleteRecursively());
    // A regular file at the folder's path, so the folder cannot be created.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    const auto saved = presets().savePreset ("Lead");
    EXPECT_EQ (saved.getErrorMessage(), "\"Lead\" could not be saved: it could not be written into the preset folder "
                                            + folder.getFullPathName() + ".");
    EXPECT_EQ (presets().getCurrentPreset(), "DefaultPreset");
    EXPECT_TRUE (presets().isEdited());
    // The tree keeps the previous name as well.
    EXPECT_EQ (processor->apvts.state.getProperty ("presetName").toString(), "DefaultPreset");

    const auto source = outside.getChildFile ("source.xml");
    ASSERT_TRUE (source.replaceWithText (presetText ({ { "FLT_CUTOFF", 3.0f } })));
    EXPECT_TRUE (presets().importPreset ("Lead", source).getErrorMessage().contains ("could not be written into the preset folder"));
    EXPECT_TRUE (folder.existsAsFile());
    // With the blocking file removed, the next save creates the folder again.
    ASSERT_TRUE (folder.deleteFile());

    // A folder removed while the program runs is made again by the next save.
    EXPECT_TRUE (presets().savePreset ("Lead"));
    EXPECT_TRUE (presetFile ("Lead").existsAsFile());
}

TEST_F (PresetFiles, ADeleteThatFailsSaysWhy)
{
    start();
    presets().savePreset ("Gone");
    // The file is removed without the manager's knowledge, so the manager still names Gone.
    ASSERT_TRUE (presetFile ("Gone").deleteFile());

    EXPECT_EQ (presets().deletePreset ("Gone").getErrorMessage(),
               "\"Gone\" could not be deleted: its file is not in the preset folder.");
    // A failed delete keeps the current name.
    EXPECT_EQ (presets().getCurrentPreset(), "Gone");
    EXPECT_EQ (presets().deletePreset ("a/b").getErrorMessage(),
               "\"a/b\" could not be deleted: a preset's name cannot hold \"/\" or \"\\\".");
}

//==============================================================================
TEST_F (PresetFiles, EveryEditMarksThePresetButLoadsSavesAndRestoresDoNot)
{
    start();
    EXPECT_FALSE (presets().isEdited());

    const struct
    {
        const char* what;
        // Four kinds of edit: a host write, a write from another thread joined before the check, a
        // change through the processor's link, and a local parameter.
        std::function<void()> edit;
    } edits[] = {
        { "a host's automation",             [this] { setPlainValue ("FLT_CUTOFF", 301.0f); } },
        { "a host thread's automation",      [this] { std::thread ([this] { setPlainValue ("FLT_AMOUNT", 302.0f); }).join(); } },
        { "the synthesizer, through the link", [this] { processor->setParameterValue ("LFO_RATE", 0.25f); } },
        { "a local parameter",               [this] { setPlainValue ("AMP_VOLUME", 3.0f); } },
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        EXPECT_TRUE (presets().loadPreset ("DefaultPreset"));
        // Every round starts unmarked, since a load clears the mark.
        EXPECT_FALSE (presets().isEdited()) << "the load marked the preset";

        e.edit();
        EXPECT_TRUE (presets().isEdited());
    }

    // A save makes the sound that preset; a restore brings the mark the state holds.
    EXPECT_TRUE (presets().savePreset ("Lead"));
    EXPECT_FALSE (presets().isEdited());

    // Taken right after the save: name Lead, no mark, cutoff 512.
    const auto unedited = chunkWithPresetName (*processor, "Lead");
    ASSERT_TRUE (presets().loadPreset ("DefaultPreset"));
    setPlainValue ("FLT_CUTOFF", 10.0f);
    processor->setStateInformation (unedited.getData(), (int) unedited.getSize());
    // The restored 512 replaces the edit to 10, and the mark stays cleared.
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 512.0f);
    EXPECT_FALSE (presets().isEdited()) << "the restore marked the preset";
    EXPECT_EQ (presets().getCurrentPreset(), "Lead");
}

TEST_F (PresetFiles, ConcurrentEditDuringALoadOrARestoreKeepsTheMark)
{
    start();
    setPlainValue ("FLT_CUTOFF", 200.0f);
    setPlainValue ("AMP_VOLUME", 600.0f);
    ASSERT_TRUE (presets().savePreset ("Pad"));
    const auto padState = chunkWithPresetName (*processor, "Pad");

    /** On the applying thread, once the apply passes the cutoff: another thread changes the volume,
        which the apply has passed already (children go by ID), and is waited for.
    */
    struct EditBehindTheApply final : juce::AudioProcessorValueTreeState::Listener
    {
        // Called when FLT_CUTOFF changes. exchange disarms it, so only the first change after
        // arming starts the other thread, and the join makes that edit finish before the apply
        // goes on.
        void parameterChanged (const juce::String&, float) override
        {
            if (std::exchange (armed, false))
                std::thread (editElsewhere).join();
        }

        std::function<void()> editElsewhere;
        bool armed = false;
    } editBehind;

    // 33 differs from Pad's 600, so after the apply the sound is not Pad's.
    editBehind.editElsewhere = [this] { setPlainValue ("AMP_VOLUME", 33.0f); };

    processor->apvts.addParameterListener ("FLT_CUTOFF", &editBehind);

    const std::pair<const char*, std::function<void()>> applies[] =
    {
        { "a load",    [this] { EXPECT_TRUE (presets().loadPreset ("Pad")); } },
        { "a restore", [this, &padState] { processor->setStateInformation (padState.getData(), (int) padState.getSize()); } },
    };

    for (const auto& [what, apply] : applies)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (presets().loadPreset ("DefaultPreset"));
        ASSERT_FALSE (presets().isEdited());

        editBehind.armed = true;
        apply();
        // Disarmed shows the listener ran, which means the apply changed the cutoff from the
        // factory 512 to 200.
        ASSERT_FALSE (editBehind.armed) << "the apply did not change the cutoff";

        EXPECT_EQ (plainValue ("FLT_CUTOFF"), 200.0f);
        // 600 here would mean the apply overwrote the other thread's edit.
        EXPECT_EQ (plainValue ("AMP_VOLUME"), 33.0f) << "the other thread's edit is in the sound";
        EXPECT_EQ (presets().getCurrentPreset(), "Pad");
        // The sound differs from Pad's file, so it must be marked.
        EXPECT_TRUE (presets().isEdited());

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), "Pad");
        // The saved state carries both the name and the mark.
        EXPECT_EQ (xml->getStringAttribute ("presetEdited"), "1");
    }

    processor->apvts.removeParameterListener ("FLT_CUTOFF", &editBehind);
}

TEST_F (PresetFiles, ConcurrentStateSavesPairEachPresetsNameWithItsValues)
{
    start();
    // P0 to P3 save these cutoffs with a resonance one higher, so P2 holds 300 and 301.
    const float cutoffs[] = { 100.0f, 200.0f, 300.0f, 400.0f };

    for (int i = 0; i < 4; ++i)
    {
        setPlainValue ("FLT_CUTOFF", cutoffs[i]);
        setPlainValue ("FLT_RESONANCE", cutoffs[i] + 1.0f);
        ASSERT_TRUE (presets().savePreset ("P" + juce::String (i)));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> mismatches { 0 }, saves { 0 };
    juce::String firstMismatch;

    // A host saving its project again and again while the message thread loads presets.
    std::thread host ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock chunk;
            processor->getStateInformation (chunk);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            const auto name = xml->getStringAttribute ("presetName");
            // "P2" gives 2, which indexes the expected cutoff.
            const auto index = name.getTrailingIntValue();
            const auto cutoff = xml->getChildByAttribute ("id", "FLT_CUTOFF")->getDoubleAttribute ("value");
            const auto resonance = xml->getChildByAttribute ("id", "FLT_RESONANCE")->getDoubleAttribute ("value");

            // Each saved state must pair a P name with that preset's own two values and carry no
            // mark, even one taken in the middle of a load. Only the first mismatch is described.
            if (! name.startsWith ("P") || cutoff != cutoffs[index] || resonance != cutoffs[index] + 1.0f || xml->hasAttribute ("presetEdited"))
                if (mismatches++ == 0)
                    firstMismatch = name + " with cutoff " + juce::String (cutoff) + " and resonance " + juce::String (resonance);

            ++saves;
        }
    });

    // At least 400 loads, and more until the host thread has saved 100 times, so the two threads
    // overlap even if the host starts late.
    for (int i = 0; i < 400 || saves < 100; ++i)
        ASSERT_TRUE (presets().loadPreset ("P" + juce::String (i % 4)));

    stop = true;
    host.join();
    // firstMismatch is written only by the host thread and read here after the join.
    EXPECT_EQ (mismatches, 0) << "first: " << firstMismatch;
}

TEST_F (PresetFiles, ConcurrentEditsDuringASaveLeaveTheSoundMarkedUnlessTheFileHoldsThem)
{
    start();

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::atomic<bool> stop { false }, started { false };

        std::thread host ([&]
        {
            for (int i = 0; ! stop; ++i)
            {
                // A new volume on each pass: round 1 and pass 4 give (7 + 4) * 0.5 = 5.5.
                setPlainValue ("AMP_VOLUME", (float) (round * 7 + i) * 0.5f);
                started = true;
            }
        });

        // Waits for the first write, so the save overlaps the host's edits.
        while (! started)
            std::this_thread::yield();

        ASSERT_TRUE (presets().savePreset ("Snap"));
        stop = true;
        host.join();

        // The name and a cleared mark only go with the values the file holds.
        const auto file = parsePreset ("Snap");
        ASSERT_NE (file, nullptr);
        const auto saved = (float) file->getChildByAttribute ("id", "AMP_VOLUME")->getDoubleAttribute ("value");
        EXPECT_EQ (presets().getCurrentPreset(), "Snap");

        // A cleared mark requires the current volume to equal the file's; a mark left set is
        // accepted either way.
        if (! presets().isEdited())
            EXPECT_EQ (plainValue ("AMP_VOLUME"), saved) << "unmarked, but the sound is not the file's";

        // Back to the factory sound for the next round.
        ASSERT_TRUE (presets().loadPreset ("DefaultPreset"));
    }
}

TEST_F (PresetFiles, TheMarkTravelsWithTheStateButNeverIntoAPresetFile)
{
    start();
    const auto rootOf = [] (const juce::MemoryBlock& chunk)
    {
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    };

    juce::MemoryBlock unedited;
    processor->getStateInformation (unedited);
    // After a first start the state carries no mark attribute at all.
    EXPECT_FALSE (rootOf (unedited)->hasAttribute ("presetEdited"));

    presets().savePreset ("Bass1");
    setPlainValue ("FLT_CUTOFF", 77.0f);

    juce::MemoryBlock edited;
    processor->getStateInformation (edited);
    EXPECT_EQ (rootOf (edited)->getStringAttribute ("presetEdited"), "1");
    EXPECT_EQ (rootOf (edited)->getStringAttribute ("presetName"), "Bass1");
    // The mark is written as the root's last attribute.
    EXPECT_EQ (rootOf (edited)->getAttributeName (rootOf (edited)->getNumAttributes() - 1), "presetEdited");

    // The next start, or a reopened project: the sound, the name and its mark.
    processor = std::make_unique<MyPluginAudioProcessor>();
    // A new processor starts unmarked; the restore below sets the mark.
    ASSERT_FALSE (presets().isEdited());
    processor->setStateInformation (edited.getData(), (int) edited.getSize());
    EXPECT_TRUE (presets().isEdited());
    EXPECT_EQ (presets().getCurrentPreset(), "Bass1");
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 77.0f);
    // The mark is kept outside the tree, so the tree never holds presetEdited.
    EXPECT_FALSE (processor->apvts.state.hasProperty ("presetEdited")) << "the mark would go into the next preset file";

    presets().savePreset ("Bass2");
    // The file saved from a marked state carries no mark.
    EXPECT_FALSE (parsePreset ("Bass2")->hasAttribute ("presetEdited"));

    // A state of an older version has no mark: it restores unmarked, as does a mark of 0. Other
    // texts mean what JUCE reads in them: a number other than 0, "true" or "yes".
    const struct
    {
        const char* value;
        bool marked;
    } marks[] = {
        { nullptr, false }, { "0", false }, { "", false }, { "no", false }, { " -0", false },
        { "1", true }, { "true", true }, { " Yes ", true },
        // The int's minimum, and numbers beyond the int, which are not read round it into another.
        { "-2147483648", true }, { "-6442450944", true }, { "4294967296", true }, { "+8589934592", true },
    };

    for (const auto& m : marks)
    {
        SCOPED_TRACE (m.value == nullptr ? "no mark" : m.value);
        // Marked first, so each restore has to set the mark itself, cleared or kept.
        presets().markEdited();
        auto xml = rootOf (edited);
        // A null value leaves the attribute out, the form of an older state.
        xml->removeAttribute ("presetEdited");

        if (m.value != nullptr)
            xml->setAttribute ("presetEdited", m.value);

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (presets().isEdited(), m.marked);
        EXPECT_EQ (presets().getCurrentPreset(), "Bass1");
        EXPECT_EQ (plainValue ("FLT_CUTOFF"), 77.0f);
    }
}

TEST_F (PresetFiles, RestoredNameCannotDeleteOutsideTheFolder)
{
    start();
    const auto target = outside.getChildFile ("x.preset");
    ASSERT_TRUE (target.replaceWithText (presetText ({})));
    // Two files a "../x"-style name could reach: one in Outside and one beside the preset folder.
    ASSERT_TRUE (folder.getSiblingFile ("x.preset").replaceWithText (presetText ({})));

    for (const auto* name : { "../x", "../Outside/x", "/etc/passwd", "..\\x" })
    {
        SCOPED_TRACE (name);
        const auto chunk = chunkWithPresetName (*processor, name);
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

        // No file can carry such a name: the state names no preset.
        ASSERT_EQ (presets().getCurrentPreset(), "");

        // What the delete button does, and what a delete of the name itself does.
        presets().deletePreset (presets().getCurrentPreset());
        // Neither an empty name nor the escaping name itself deletes anything.
        presets().deletePreset (name);

        EXPECT_TRUE (target.existsAsFile());
        EXPECT_TRUE (folder.getSiblingFile ("x.preset").existsAsFile());
    }
}

TEST_F (PresetFiles, ARestoredNameThatNoPresetFileCanCarryNamesNoPresetAndTheSoundStillRestores)
{
    start();

    // CJK ideographs and what follows them, 4 bytes each.
    const auto distinct = DistinctCharacters::from (0x20000, 100000);

    // Ideographs, 3 bytes each.
    const auto ideographs = [] (int count) { return DistinctCharacters::from (0x4e00, count); };

    // The name limit is 235 UTF-8 bytes: 78 ideographs of 3 bytes make 234 and fit, while 79 make
    // 237 and do not. The 100,000 four-byte code points go far beyond it.
    const struct
    {
        const char* what;
        juce::String name;
        bool named;
    } cases[] = {
        { "235 bytes, the most a preset file's name takes", juce::String::repeatedString ("a", 235), true },
        { "236 bytes", juce::String::repeatedString ("a", 236), false },
        { "78 ideographs (234 bytes)", ideographs (78), true },
        { "79 ideographs (237 bytes)", ideographs (79), false },
        { "100,000 distinct code points", distinct, false },
        { "a folder's separator", "Bass/Lead", false },
        { "the parent folder", "..", false },
        { "an ordinary name", "Bass", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presets().loadPreset ("DefaultPreset");
        setPlainValue ("FLT_CUTOFF", 321.0f);
        // The chunk holds cutoff 321 under the case's name.
        const auto chunk = chunkWithPresetName (*processor, c.name);

        // Another sound under another name first, then the state.
        setPlainValue ("FLT_CUTOFF", 12.0f);
        presets().savePreset ("Other");
        // The current name is Other at this point, so a restored name that is refused must clear
        // it rather than leave it.
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

        // The sound is restored whether or not the name is kept.
        EXPECT_EQ (plainValue ("FLT_CUTOFF"), 321.0f);
        EXPECT_EQ (presets().getCurrentPreset(), c.named ? c.name : juce::String());
        // The tree gets a presetName property only when the name is kept.
        EXPECT_EQ (processor->apvts.state.hasProperty ("presetName"), c.named);

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->hasAttribute ("presetName"), c.named);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.named ? c.name : juce::String());
    }
}

TEST_F (PresetFiles, RestoredStateRebindsThePresetName)
{
    start();
    // The chunk names Bass, a preset that has no file.
    const auto chunk = chunkWithPresetName (*processor, "Bass");

    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (presets().getCurrentPreset(), "Bass");

    presets().savePreset ("Lead");
    // Saving binds the tree's name to the new preset.
    EXPECT_EQ (processor->apvts.state.getProperty ("presetName").toString(), "Lead");
    EXPECT_EQ (parsePreset ("Lead")->getStringAttribute ("presetName"), "Lead");

    presets().loadPreset ("DefaultPreset");
    // A load binds it as well, and the next saved state carries it.
    EXPECT_EQ (processor->apvts.state.getProperty ("presetName").toString(), "DefaultPreset");

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->getStringAttribute ("presetName"),
               "DefaultPreset");
}
