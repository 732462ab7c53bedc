#include "ExpectedParameters.h"
#include "HostedPlugin.h"
#include "ScreenPixels.h"
#include "../support/BinaryAttributes.h"
#include "../support/DistinctCharacters.h"
#include "../support/IgnoreXErrors.h"
#include "../support/MessageLoop.h"
#include "../support/PngFile.h"

namespace
{
    const char* const rootProperties[] = { "presetName", "PresetNumber", "MOD_SLOT", "MOD_PARAM", "OSC_SLOT", "OSC_PARAM",
                                           "EG_SLOT", "EG_PARAM", "LFO_SLOT", "LFO_PARAM", "FLT_PARAM", "version" };

    /** The plug-in's own state, out of the state its host keeps. */
    std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);

        const auto chunk = HostedPlugin::componentChunk (hostState);
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    }

    /** Runs the message loop until the condition holds; false when it does not within the time. */
    bool runMessageLoopUntil (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 10000 && ! condition(); ++i)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

        return condition();
    }

    /** Runs the message loop for about this long: a hosted editor paints in its own time. */
    void runMessageLoopFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        runMessageLoopUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });
    }

    juce::File presetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets/VelmorantSoundCo/ZORV Control");
    }

    /** The instance's host state with this as the plug-in's own state. */
    juce::MemoryBlock withPluginState (juce::AudioPluginInstance& instance, const juce::XmlElement& xml)
    {
        juce::MemoryBlock hostState, chunk;
        instance.getStateInformation (hostState);
        juce::AudioProcessor::copyXmlToBinary (xml, chunk);
        return HostedPlugin::withComponentChunk (hostState, chunk);
    }

    void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& hostState)
    {
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
        HostedPlugin::process (instance, {});
    }

    /** A host's edit of a parameter in the second modulation slot: its panel is behind the first
        slot's tab, so that on screen only the preset bar can show the change.
    */
    void editHiddenParameter (juce::AudioPluginInstance& instance)
    {
        instance.getParameters()[8]->setValueNotifyingHost (300.0f / 1023);   // MOD2_COARSE
        HostedPlugin::process (instance, {});
    }

    /** Keeps an image in the test's home folder, to be looked at (ZORV_KEEP_TEST_HOME keeps the folder). */
    void keep (const juce::Image& image, const juce::String& name)
    {
        TestImages::writePng (image, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("hosted-editor").getChildFile (name + ".png"));
    }

    /** A hosted editor in a desktop window of its own, as a host opens it, and what it shows. */
    class EditorOnScreen
    {
    public:
        explicit EditorOnScreen (juce::AudioPluginInstance& instance)
            : editor (instance.createEditorIfNeeded())
        {
            EXPECT_NE (editor, nullptr);

            if (editor == nullptr)
                return;

            window.setBounds (editor->getLocalBounds().withPosition (20, 20));
            window.addAndMakeVisible (*editor);
            window.addToDesktop (0);
            window.setVisible (true);
        }

        ~EditorOnScreen()
        {
            if (editor != nullptr)
                window.removeChildComponent (editor.get());

            editor.reset();
            window.removeFromDesktop();
            runMessageLoopFor (50);
        }

        /** The editor's pixels once it has painted the whole of itself again: a window of the
            test's own covers it and goes away, and the pixels are taken once they stay the same.
            (Where a repaint starts moves text by a pixel, so only whole paints compare.)
        */
        juce::Image shown()
        {
            const auto area = window.getScreenBounds();

            {
                Cover cover (area);
                runMessageLoopFor (100);
            }

            juce::Image last;

            for (int i = 0; i < 50; ++i)
            {
                runMessageLoopFor (100);
                const auto now = ScreenPixels::grab (area);

                if (last.isValid() && ScreenPixels::differing (now, last) == 0 && ! contains (now, Cover::colour))
                    return now;

                last = now;
            }

            ADD_FAILURE() << "the editor did not settle on screen";
            return last;
        }

    private:
        struct Cover final : juce::Component
        {
            static constexpr juce::uint32 colour = 0xffff00ff;

            explicit Cover (juce::Rectangle<int> area)
            {
                setOpaque (true);
                setBounds (area);
                addToDesktop (0);
                setVisible (true);
            }

            ~Cover() override { removeFromDesktop(); }

            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (colour)); }
        };

        static bool contains (const juce::Image& image, juce::uint32 colour)
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (pixels.getPixelColour (x, y).getARGB() == colour)
                        return true;

            return false;
        }

        juce::Component window;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    /** For the tests that look at a hosted editor: false when there is no display of this run's own. */
    bool prepareDisplay()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;

        TestDisplay::ignoreXErrorsOnAnyDisplay();

        // No control is hovered and no tooltip shows.
        juce::Desktop::setMousePosition ({ 0, 0 });
        return true;
    }

    std::vector<juce::AudioProcessorParameter*> switchesOf (juce::AudioPluginInstance& instance)
    {
        std::vector<juce::AudioProcessorParameter*> switches;

        // The two-step choices (the envelope sources) are lists, not switches.
        for (size_t i = 0; i < Expected::parameters.size(); ++i)
            if (Expected::parameters[i].steps == Expected::toggle && ! juce::String (Expected::parameters[i].id).endsWith ("_EGSOURCE"))
                switches.push_back (instance.getParameters()[(int) i]);

        return switches;
    }

    std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;

        for (size_t i = 0; i < Expected::parameters.size(); ++i)
            values.push_back (instance.getParameters()[(int) i]->getValue());

        return values;
    }
    /** What a host does with a project: the instance's state saved, and later given to a new instance. */
    std::unique_ptr<juce::AudioPluginInstance> reopened (juce::AudioPluginInstance& original)
    {
        HostedPlugin::process (original, {});

        juce::MemoryBlock saved;
        original.getStateInformation (saved);

        auto restored = HostedPlugin::load();

        if (restored != nullptr)
        {
            restored->setStateInformation (saved.getData(), (int) saved.getSize());
            HostedPlugin::process (*restored, {});
        }

        return restored;
    }
} // namespace

TEST (HostedState, ChunkIsThePluginsOwnState)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto chunk = HostedPlugin::componentChunk (hostState);

    ASSERT_GT (chunk.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) chunk.getData(), 4), "VC2!");

    const auto xml = pluginStateOf (*plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");

    for (const auto* name : rootProperties)
        EXPECT_TRUE (xml->hasAttribute (name)) << name;

    EXPECT_EQ (xml->getNumChildElements(), (int) Expected::parameters.size());
}

// What a host does with a project: save the instance's state, and later give it to a new instance.
TEST (HostedState, FreshInstanceRestoresEveryParameterAndRootProperty)
{
    const auto original = HostedPlugin::load();
    ASSERT_NE (original, nullptr);

    // Root properties reach the plug-in only through a state; give every one a value of its own.
    const std::pair<const char*, const char*> properties[] = {
        { "presetName", "Hosted Sound" }, { "PresetNumber", "17" }, { "MOD_SLOT", "1" },   { "MOD_PARAM", "4" },
        { "OSC_SLOT", "2" },              { "OSC_PARAM", "6" },     { "EG_SLOT", "0" },    { "EG_PARAM", "70" },
        { "LFO_SLOT", "88" },             { "LFO_PARAM", "90" },    { "FLT_PARAM", "68" }, { "version", "0.9.1" },
    };

    {
        auto xml = pluginStateOf (*original);
        ASSERT_NE (xml, nullptr);

        for (const auto& [name, value] : properties)
            xml->setAttribute (name, value);

        juce::MemoryBlock hostState, chunk;
        original->getStateInformation (hostState);
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        const auto changed = HostedPlugin::withComponentChunk (hostState, chunk);
        original->setStateInformation (changed.getData(), (int) changed.getSize());
    }

    // Then the user changes parameters of every kind, as automation or a host's own editor would.
    const std::pair<int, float> changes[] = {
        { 0, 5.0f / 12 },       // MOD1_SRC
        { 8, 300.0f / 1023 },   // MOD2_COARSE
        { 22, 1.0f },           // MOD4_BIPOLAR
        { 46, 1.0f },           // OSC3_RETRIG
        { 56, 1.0f / 1023 },    // OSC1_FMDEPTH
        { 66, 100.0f / 1023 },  // FLT_CUTOFF
        { 73, 0.0f },           // AMP_VOLUME
        { 90, 2.0f / 3 },       // LFO_FORM
        { 94, 1.0f },           // VIBR_RATE
    };

    for (const auto& [index, value] : changes)
        original->getParameters()[index]->setValueNotifyingHost (value);

    const auto restored = reopened (*original);
    ASSERT_NE (restored, nullptr);

    const auto before = valuesOf (*original);
    const auto after = valuesOf (*restored);

    for (const auto& [index, value] : changes)
    {
        SCOPED_TRACE (Expected::parameters[(size_t) index].id);
        EXPECT_NEAR (before[(size_t) index], value, 1.0e-6);
    }

    for (size_t i = 0; i < Expected::parameters.size(); ++i)
    {
        SCOPED_TRACE (Expected::parameters[i].id);
        EXPECT_NEAR (after[i], before[i], 1.0e-6);
    }

    const auto xml = pluginStateOf (*restored);
    ASSERT_NE (xml, nullptr);

    for (const auto& [name, value] : properties)
        EXPECT_EQ (xml->getStringAttribute (name), value) << name;

    for (const auto& expected : Expected::parameters)
    {
        SCOPED_TRACE (expected.id);
        const auto* child = xml->getChildByAttribute ("id", expected.id);
        ASSERT_NE (child, nullptr);
    }
}

// A project reopened, and then the plug-in's editor opened: the preset bar that the editor builds
// keeps the restored sound, also when DefaultPreset is not the oldest preset file.
TEST (HostedState, OpeningTheEditorAfterARestoreKeepsTheRestoredSound)
{
    // The editor's window needs a display of this run's own.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    TestDisplay::ignoreXErrorsOnAnyDisplay();

    const auto runPendingMessages = []
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    };

    // The plug-in's preset folder below HOME, with a preset older than DefaultPreset.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile (".vst3/presets/VelmorantSoundCo/ZORV Control");

    const auto original = HostedPlugin::load();
    ASSERT_NE (original, nullptr);
    ASSERT_TRUE (folder.getChildFile ("DefaultPreset.preset").existsAsFile());

    const auto old = folder.getChildFile ("Old.preset");
    ASSERT_TRUE (old.replaceWithText ("<Parameters><PARAM id=\"FLT_CUTOFF\" value=\"5\"/></Parameters>"));
    ASSERT_TRUE (old.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    // The sound the project keeps: DefaultPreset, edited.
    original->getParameters()[66]->setValueNotifyingHost (77.0f / 1023);    // FLT_CUTOFF
    original->getParameters()[67]->setValueNotifyingHost (11.0f / 1023);    // FLT_RESONANCE

    const auto restored = reopened (*original);
    ASSERT_NE (restored, nullptr);
    const auto before = valuesOf (*restored);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (restored->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::Component window;
        window.setBounds (editor->getLocalBounds().withPosition (20, 20));
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
        runPendingMessages();

        HostedPlugin::process (*restored, {});
        const auto after = valuesOf (*restored);

        for (size_t i = 0; i < Expected::parameters.size(); ++i)
        {
            SCOPED_TRACE (Expected::parameters[i].id);
            EXPECT_EQ (after[i], before[i]);
        }

        EXPECT_NEAR (after[66], 77.0f / 1023, 1.0e-6);
        EXPECT_EQ (pluginStateOf (*restored)->getStringAttribute ("presetName"), "DefaultPreset");

        window.removeChildComponent (editor.get());
        editor.reset();
        window.removeFromDesktop();
        runPendingMessages();
    }

    old.deleteFile();
}

// A host restores a project, or undoes a change, while the plug-in's editor is open.
TEST (HostedState, RestoreWhileTheEditorShowsNamesTheRestoredPreset)
{
    if (! prepareDisplay())
        GTEST_SKIP() << "no display";

    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    // Lead is DefaultPreset with an edit no panel shows: on screen only the bar tells them apart.
    auto lead = pluginStateOf (*plugin);
    ASSERT_NE (lead, nullptr);
    lead->setAttribute ("presetName", "Lead");
    auto* coarse = lead->getChildByAttribute ("id", "MOD2_COARSE");
    ASSERT_NE (coarse, nullptr);
    coarse->setAttribute ("value", 300);

    const auto leadFile = presetFolder().getChildFile ("Lead.preset");
    const juce::ScopeGuard removeLead { [&leadFile] { leadFile.deleteFile(); } };
    ASSERT_TRUE (lead->writeTo (leadFile));
    const auto leadState = withPluginState (*plugin, *lead);

    // A new editor shows the preset of the state in effect, with its entry selected. On screen an
    // entry selected and the same text without one look alike: the pixels tell the name only.
    juce::Image expected;
    {
        const auto reference = HostedPlugin::load();
        ASSERT_NE (reference, nullptr);
        restore (*reference, leadState);
        ASSERT_EQ (pluginStateOf (*reference)->getStringAttribute ("presetName"), "Lead");

        EditorOnScreen screen (*reference);
        expected = screen.shown();
    }

    juce::Image before, after;
    {
        EditorOnScreen screen (*plugin);
        before = screen.shown();
        restore (*plugin, leadState);
        after = screen.shown();
    }

    const auto apart = ScreenPixels::differing (before, expected);
    const auto off = ScreenPixels::differing (after, expected);
    EXPECT_GT (apart, 0) << "the editor before the restore looks like one opened after it: the comparison shows nothing";
    EXPECT_EQ (off, 0) << off << " pixels differ from an editor opened after the restore (images in hosted-editor/ of the test's home)";

    if (apart == 0 || off != 0)
    {
        keep (expected, "restore-expected");
        keep (before, "restore-before");
        keep (after, "restore-after");
    }
}

// A name that no preset file can carry, as a hostile project may hold, names no preset.
TEST (HostedState, ARestoredNameThatNoPresetFileCanCarryNamesNoPresetInTheEditor)
{
    if (! prepareDisplay())
        GTEST_SKIP() << "no display";

    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);

    // A state with a sound of its own, once naming no preset and once named with 100,000 distinct
    // code points that no typeface has, as a hostile project may hold.
    auto unnamed = pluginStateOf (*plugin);
    ASSERT_NE (unnamed, nullptr);
    auto* coarse = unnamed->getChildByAttribute ("id", "MOD2_COARSE");
    ASSERT_NE (coarse, nullptr);
    coarse->setAttribute ("value", 300);
    unnamed->removeAttribute ("presetName");

    auto named = std::make_unique<juce::XmlElement> (*unnamed);
    named->setAttribute ("presetName", DistinctCharacters::from (0x40000, 100000));

    juce::Image expected;
    {
        const auto reference = HostedPlugin::load();
        ASSERT_NE (reference, nullptr);
        restore (*reference, withPluginState (*reference, *unnamed));
        EditorOnScreen screen (*reference);
        expected = screen.shown();
    }

    juce::Image after;
    {
        EditorOnScreen screen (*plugin);
        restore (*plugin, withPluginState (*plugin, *named));
        after = screen.shown();
    }

    const auto restored = pluginStateOf (*plugin);
    ASSERT_NE (restored, nullptr);
    EXPECT_FALSE (restored->hasAttribute ("presetName"));
    ASSERT_NE (restored->getChildByAttribute ("id", "MOD2_COARSE"), nullptr);
    EXPECT_EQ (restored->getChildByAttribute ("id", "MOD2_COARSE")->getDoubleAttribute ("value"), 300.0);

    const auto off = ScreenPixels::differing (after, expected);
    EXPECT_EQ (off, 0) << off << " pixels differ from an editor showing the state without a name (images in hosted-editor/ of the test's home)";

    if (off != 0)
    {
        keep (expected, "long-name-expected");
        keep (after, "long-name-after");
    }
}

// What a host saves after its automation edited the sound, and what a restore brings back.
TEST (HostedState, HostEditMarksTheSavedStateAndARestoreKeepsTheMark)
{
    const auto original = HostedPlugin::load();
    ASSERT_NE (original, nullptr);
    EXPECT_FALSE (pluginStateOf (*original)->hasAttribute ("presetEdited")) << "an instance nothing edited";

    editHiddenParameter (*original);
    const auto saved = pluginStateOf (*original);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetEdited").toStdString(), "1");

    const auto reopened = HostedPlugin::load();
    ASSERT_NE (reopened, nullptr);
    restore (*reopened, withPluginState (*original, *saved));
    EXPECT_EQ (pluginStateOf (*reopened)->getStringAttribute ("presetEdited").toStdString(), "1") << "the mark did not come back with the restore";

    auto unmarked = *saved;
    unmarked.removeAttribute ("presetEdited");
    const auto clean = HostedPlugin::load();
    ASSERT_NE (clean, nullptr);
    restore (*clean, withPluginState (*original, unmarked));
    EXPECT_FALSE (pluginStateOf (*clean)->hasAttribute ("presetEdited")) << "a restore of an unmarked state marked the preset";
}

// A DefaultPreset and a project that hold an attribute in JUCE's binary form: the instance starts
// as it does with a damaged DefaultPreset, and the project's state is ignored.
TEST (HostedState, BinaryAttributeInTheDefaultPresetOrAStateLeavesTheInstanceAsItStarts)
{
    const auto text = binaryAttributes().front().text;
    const auto defaultPreset = presetFolder().getChildFile ("DefaultPreset.preset");
    const juce::ScopeGuard writeTheFactorySoundAgain { [&defaultPreset] { defaultPreset.deleteFile(); } };
    ASSERT_TRUE (presetFolder().createDirectory());
    ASSERT_TRUE (defaultPreset.replaceWithText (text));

    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);
    HostedPlugin::process (*plugin, {});

    const auto values = valuesOf (*plugin);

    for (size_t i = 0; i < Expected::parameters.size(); ++i)
        EXPECT_NEAR (values[i], Expected::parameters[i].defaultValue, 1.0e-6) << Expected::parameters[i].id;

    EXPECT_EQ (defaultPreset.loadFileAsString(), text);

    const auto before = pluginStateOf (*plugin);
    ASSERT_NE (before, nullptr);
    restore (*plugin, withPluginState (*plugin, *juce::parseXML (text)));

    EXPECT_EQ (valuesOf (*plugin), values);
    EXPECT_TRUE (pluginStateOf (*plugin)->isEquivalentTo (before.get(), false));
}

// A project reopened in a fresh instance, and then the editor opened.
TEST (HostedState, RestoredEditMarkShowsWhenTheEditorOpens)
{
    if (! prepareDisplay())
        GTEST_SKIP() << "no display";

    const auto original = HostedPlugin::load();
    ASSERT_NE (original, nullptr);
    editHiddenParameter (*original);

    juce::MemoryBlock edited;
    original->getStateInformation (edited);
    auto unmarkedXml = pluginStateOf (*original);
    ASSERT_NE (unmarkedXml, nullptr);
    unmarkedXml->removeAttribute ("presetEdited");
    const auto unmarked = withPluginState (*original, *unmarkedXml);

    // DefaultPreset as the bar shows it, and marked: the editor of an instance that the host edits
    // while the editor shows.
    juce::Image plain, marked;
    {
        const auto reference = HostedPlugin::load();
        ASSERT_NE (reference, nullptr);
        EditorOnScreen screen (*reference);
        plain = screen.shown();
        editHiddenParameter (*reference);
        marked = screen.shown();
    }

    juce::Image fromEdited, fromUnmarked;

    for (auto [state, shown] : { std::pair<const juce::MemoryBlock*, juce::Image*> { &edited, &fromEdited }, { &unmarked, &fromUnmarked } })
    {
        const auto restored = HostedPlugin::load();
        ASSERT_NE (restored, nullptr);
        restore (*restored, *state);

        EditorOnScreen screen (*restored);
        *shown = screen.shown();
    }

    const auto apart = ScreenPixels::differing (plain, marked);
    const auto markedOff = ScreenPixels::differing (fromEdited, marked);
    const auto plainOff = ScreenPixels::differing (fromUnmarked, plain);
    EXPECT_GT (apart, 0) << "the mark does not show: the comparison shows nothing";
    EXPECT_EQ (markedOff, 0) << markedOff << " pixels differ from the bar marked as edited (images in hosted-editor/ of the test's home)";
    EXPECT_EQ (plainOff, 0) << plainOff << " pixels differ from the bar unmarked (images in hosted-editor/ of the test's home)";

    if (apart == 0 || markedOff != 0 || plainOff != 0)
    {
        keep (plain, "mark-plain");
        keep (marked, "mark-marked");
        keep (fromEdited, "mark-from-edited");
        keep (fromUnmarked, "mark-from-unmarked");
    }
}

TEST (HostedState, SwitchWrittenBetweenOffAndOnReadsBackExactly)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);
    const auto switches = switchesOf (*plugin);
    ASSERT_EQ (switches.size(), 17u);

    const std::pair<float, float> cases[] = { { 0.76f, 1.0f }, { 0.3f, 0.0f }, { 0.5f, 1.0f }, { 0.49f, 0.0f } };

    for (const auto& [written, read] : cases)
    {
        for (auto* parameter : switches)
        {
            SCOPED_TRACE (parameter->getName (64) + " written as " + juce::String (written));

            // JUCE's host keeps what the plug-in reports from its own thread for its controller until
            // its next timer tick; a tick that came after this write would hand the controller the
            // switch's earlier value. A save hands it over now, as it does before every save.
            juce::MemoryBlock saved;
            plugin->getStateInformation (saved);

            parameter->setValueNotifyingHost (written);
            HostedPlugin::process (*plugin, {});

            EXPECT_TRUE (runMessageLoopUntil ([&] { return parameter->getValue() == read; }))
                << "reads " << parameter->getValue();
        }
    }
}

// What a strict validator does: values at random, a save, other values at random, the restore.
TEST (HostedState, RestoreBringsBackEverySwitch)
{
    const auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);
    const auto switches = switchesOf (*plugin);
    juce::Random random (5);

    for (int run = 0; run < 5; ++run)
    {
        std::vector<float> saved;

        for (auto* parameter : switches)
            parameter->setValueNotifyingHost (random.nextFloat());

        HostedPlugin::process (*plugin, {});
        runMessageLoopUntil ([&] { return std::all_of (switches.begin(), switches.end(), [] (auto* p) { return p->getValue() == 0.0f || p->getValue() == 1.0f; }); });

        for (auto* parameter : switches)
            saved.push_back (parameter->getValue());

        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        for (auto* parameter : switches)
            parameter->setValueNotifyingHost (random.nextFloat());

        HostedPlugin::process (*plugin, {});
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        HostedPlugin::process (*plugin, {});

        for (size_t i = 0; i < switches.size(); ++i)
        {
            SCOPED_TRACE (switches[i]->getName (64) + " in run " + juce::String (run));
            EXPECT_TRUE (saved[i] == 0.0f || saved[i] == 1.0f) << saved[i];
            EXPECT_TRUE (runMessageLoopUntil ([&] { return switches[i]->getValue() == saved[i]; }))
                << "reads " << switches[i]->getValue() << ", saved " << saved[i];
        }
    }
}
