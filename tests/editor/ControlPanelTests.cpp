/*
 * Drives the control strip against a synthesizer emulator on virtual MIDI ports, with the panel's
 * timer stopped and each tick run by hand through the fixture. A tick sends a link ping, and the
 * label shows linked only at the tick after an answer has arrived, so most tests tick twice before
 * checking the link. The tests cover which devices are opened and remembered as ports come and go,
 * the version text, the send and receive buttons, the channel box, the layout and the rendered
 * colours. Every asynchronous step is followed by runPendingMessages, because selections and port
 * changes take effect only once the message queue is pumped.
 */
#include <gtest/gtest.h>

#include "editor/ControlPanel.h"
#include "link/MidiProcessor.h"
#include "support/MessageLoop.h"
#include "support/PngFile.h"
#include "support/SynthEmulator.h"
#include "support/VirtualPorts.h"

namespace
{
    using MessageLoop::runPendingMessages;

    using Bytes = SynthEmulator::Bytes;

    // These are what the emulator must receive for a ping and for a press of the receive button;
    // tests compare whole messages byte for byte.
    const Bytes linkPing { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xF7 };
    const Bytes receiveRequest { 0xF0, 0x7D, 0x00, 0x0D, 0x00, 0x00, 0x00, 0xF7 };

    // The answer bytes 0x23 0x45 as one 14-bit word.
    constexpr juce::uint16 version2345 = (0x23 << 7) | 0x45;

    /** A processor on virtual ports, and the control panel that the editor would build for it. */
    class ControlStrip : public ::testing::Test
    {
    protected:
        // The panel goes first because it was built on the processor, and messages still queued
        // are run while the emulator and processor still exist; the emulator is then dropped
        // before the processor.
        void TearDown() override
        {
            panel.reset();
            runPendingMessages();
            synth.reset();
            processor.reset();
        }

        ControlPanel& openPanel()
        {
            // Assigning replaces any earlier panel, so a test can open a second panel on the same
            // processor; these bounds give the layout that ControlsSitAtTheirRectangles checks.
            panel = std::make_unique<ControlPanel> (*processor);
            panel->setBounds (0, 20, 650, 20);

            // Ticks are run by hand; the real timer must not tick while messages are pumped.
            EXPECT_EQ (panel->getTimerInterval(), ControlPanel::firstTickMs);
            panel->stopTimer();

            // Device selection is posted as a message, so the first devices are opened here and
            // not in the constructor.
            runPendingMessages();
            return *panel;
        }

        /** One timer tick, then everything it set going: the async selection, the answer to the ping. */
        void tick()
        {
            // Calling the callback directly switches the timer to the ping period; it is stopped
            // again so that only hand-run ticks happen.
            panel->timerCallback();
            EXPECT_EQ (panel->getTimerInterval(), ControlPanel::pingPeriodMs);
            panel->stopTimer();

            runPendingMessages();

            if (synth != nullptr)
            {
                // The wait makes sure the emulator's answer has come back through the virtual
                // ports before the next tick reads it; the ASSERT returns only from this helper,
                // so the caller carries on after a failed wait.
                ASSERT_TRUE (synth->waitUntilDelivered());
            }
        }

        SynthEmulator& plugInSynth()
        {
            // The emulator adds its ports as devices named ZORV Synth; plugging it in before other
            // ports puts it first in both lists.
            synth = std::make_unique<SynthEmulator> (ports.get());
            return *synth;
        }

        bool isLinkedDisplay (const juce::String& text)
        {
            const auto& label = panel->linkStatusLabel;
            // Every part of the display must agree: the text, its colour, the processor's flag,
            // and both buttons' enabled and toggle states. A strip that is only half updated
            // fails.
            const auto colour = text == "Unlinked" ? panel->lnf.unlinkedColour : panel->lnf.linkedColour;
            const auto linked = text != "Unlinked";

            return label.getText() == text
                && label.findColour (juce::Label::textColourId) == colour
                && processor->isLinked == linked
                && panel->sendButton.isEnabled() == linked
                && panel->receiveButton.isEnabled() == linked
                && panel->sendButton.getToggleState() == linked
                && panel->receiveButton.getToggleState() == linked;
        }

        static juce::StringArray itemTexts (const juce::ComboBox& box)
        {
            juce::StringArray texts;

            // Items are taken in list order, so a comparison also checks the order of the devices.
            for (int i = 0; i < box.getNumItems(); ++i)
                texts.add (box.getItemText (i));

            return texts;
        }

        /** Brings the link up: ports open, pings answered, the label linked. */
        void link (juce::uint16 versionWord = version2345)
        {
            // Answers are set up before the panel opens; the first tick sends the ping and the
            // second reads its answer and shows the version.
            plugInSynth().answerPings (versionWord);
            openPanel();
            tick();
            tick();
            ASSERT_TRUE (isLinkedDisplay (ControlPanel::linkedText (versionWord)));
        }

        ScopedVirtualPorts ports;
        // Made with the fixture so that every test has a processor; a test replaces it only while
        // no panel is built on it.
        std::unique_ptr<MyPluginAudioProcessor> processor = std::make_unique<MyPluginAudioProcessor>();
        std::unique_ptr<SynthEmulator> synth;
        std::unique_ptr<ControlPanel> panel;
    };
} // namespace

//==============================================================================
TEST_F (ControlStrip, FirstStartOpensTheFirstDevicesAndPingsAfterOneSecond)
{
    // The emulator is plugged in before the second ports, so it is the first item in both boxes
    // and the one a first start chooses.
    auto& emulator = plugInSynth();
    ports->addOutput ("Second Out");
    ports->addInput ("Second In");

    panel = std::make_unique<ControlPanel> (*processor);
    EXPECT_EQ (panel->getTimerInterval(), 1000);
    panel->stopTimer();

    EXPECT_EQ (itemTexts (panel->midiOutputBox), juce::StringArray ("ZORV Synth", "Second Out"));
    EXPECT_EQ (itemTexts (panel->midiInputBox), juce::StringArray ("ZORV Synth", "Second In"));
    EXPECT_EQ (ports->getNumOpenOutputPorts (emulator.getOutputIdentifier()), 0) << "opened before the notification";

    runPendingMessages();
    EXPECT_EQ (panel->midiOutputBox.getSelectedId(), 1);
    EXPECT_EQ (panel->midiInputBox.getSelectedId(), 1);
    EXPECT_EQ (ports->getNumOpenOutputPorts (emulator.getOutputIdentifier()), 1);
    EXPECT_EQ (ports->getNumStartedInputPorts (emulator.getInputIdentifier()), 1);
    EXPECT_EQ (processor->midiOutputName, "ZORV Synth");
    EXPECT_EQ (processor->midiInputName, "ZORV Synth");
    EXPECT_EQ (processor->midiOutputIndex, 1);
    EXPECT_EQ (processor->midiInputIndex, 1);
    EXPECT_EQ (emulator.getNumReceived(), 0) << "a ping went out before the first tick";

    emulator.answerPings (version2345);

    // The ping goes out at this tick and its answer arrives, yet the label stays unlinked until
    // the next tick reads that answer.
    tick();
    EXPECT_EQ (emulator.getReceived(), std::vector<Bytes> { linkPing });
    EXPECT_TRUE (isLinkedDisplay ("Unlinked")) << "linked before the tick after the first answer";

    // From here on pings go unanswered, so the answer already received is the last one.
    emulator.answerPings (std::nullopt);
    tick();
    EXPECT_EQ (emulator.getNumReceived(), 2);
    EXPECT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));

    // The second ping went unanswered: one tick later the link is gone.
    tick();
    EXPECT_TRUE (isLinkedDisplay ("Unlinked"));
    EXPECT_EQ (emulator.getNumReceived(), 3);
}

TEST_F (ControlStrip, TheTimerTicksAfterOneSecondThenEvery300Milliseconds)
{
    openPanel();

    // Updating the devices keeps the first-tick interval of 1000 ms and the timer running; only
    // checkLinkStatus moves it to the 300 ms ping period, which later callbacks keep.
    panel->updateMidiDevices();
    EXPECT_EQ (panel->getTimerInterval(), 1000);
    EXPECT_TRUE (panel->isTimerRunning());

    panel->checkLinkStatus();
    EXPECT_EQ (panel->getTimerInterval(), 300);

    for (int i = 0; i < 3; ++i)
    {
        panel->timerCallback();
        EXPECT_EQ (panel->getTimerInterval(), 300);
    }

    // Stopped so that no real tick fires while TearDown pumps messages.
    panel->stopTimer();
}

TEST_F (ControlStrip, TheRememberedDeviceIsChosenAgainAndTheLaterOfTwoEqualNames)
{
    // Outputs and inputs are each listed as Other, ZORV, ZORV, so ids 1 to 3 in each box follow
    // that order.
    const auto firstOut = ports->addOutput ("Other");
    ports->addOutput ("ZORV");
    const auto laterOut = ports->addOutput ("ZORV");
    const auto firstIn = ports->addInput ("Other");
    ports->addInput ("ZORV");
    const auto laterIn = ports->addInput ("ZORV");

    // A remembered ZORV picks id 3, the later of the two equal names; a missing or empty name
    // falls back to id 1, the first device.
    const struct
    {
        const char* remembered;
        juce::String output, input;
        int id;
    } cases[] = {
        { "ZORV",    laterOut, laterIn, 3 },
        { "Missing", firstOut, firstIn, 1 },
        { "",        firstOut, firstIn, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.remembered);
        // A fresh processor on each pass carries the remembered names into the panel's
        // constructor.
        processor = std::make_unique<MyPluginAudioProcessor>();
        processor->midiOutputName = c.remembered;
        processor->midiInputName = c.remembered;

        openPanel();
        EXPECT_EQ (panel->midiOutputBox.getSelectedId(), c.id);
        EXPECT_EQ (panel->midiInputBox.getSelectedId(), c.id);
        EXPECT_EQ (ports->getNumOpenOutputPorts (c.output), 1);
        EXPECT_EQ (ports->getNumStartedInputPorts (c.input), 1);
        EXPECT_EQ (processor->midiOutputIndex, c.id);
        EXPECT_EQ (processor->midiInputIndex, c.id);

        // The panel goes before the next pass replaces the processor it was built on.
        panel.reset();
    }
}

TEST_F (ControlStrip, ADeviceThatDisappearsIsClosedAndReopenedWhenItComesBack)
{
    // The count of opens so far is the base for the count after the device is plugged in again.
    link();
    const auto opensBefore = ports->getNumOutputOpens (synth->getOutputIdentifier());

    synth->unplug();
    // One tick after the unplug empties both boxes and closes output and input, yet the remembered
    // name is kept for when the device returns.
    tick();
    EXPECT_EQ (panel->midiOutputBox.getNumItems(), 0);
    EXPECT_EQ (panel->midiInputBox.getNumItems(), 0);
    EXPECT_EQ (panel->midiOutputBox.getText(), "");
    EXPECT_FALSE (processor->midiProcessor->hasOutput());
    EXPECT_FALSE (processor->midiProcessor->hasInput()) << "the input stayed open with no device left";
    EXPECT_EQ (ports->getNumOpenInputPorts (synth->getInputIdentifier()), 0);
    EXPECT_EQ (processor->midiOutputName, "ZORV Synth") << "the remembered name was lost";

    // The answer to the ping before the unplug still counts; the next tick has none.
    EXPECT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));
    tick();
    EXPECT_TRUE (isLinkedDisplay ("Unlinked"));

    synth->clearReceived();
    synth->plugIn();
    // A single tick lists the device again and opens its output exactly once more.
    tick();
    EXPECT_EQ (itemTexts (panel->midiOutputBox), juce::StringArray ("ZORV Synth"));
    EXPECT_EQ (itemTexts (panel->midiInputBox), juce::StringArray ("ZORV Synth"));
    EXPECT_EQ (ports->getNumOutputOpens (synth->getOutputIdentifier()), opensBefore + 1);
    EXPECT_EQ (ports->getNumStartedInputPorts (synth->getInputIdentifier()), 1);

    // Relinking takes two ticks again: one to ping and one to read the answer.
    tick();
    tick();
    EXPECT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));
}

TEST_F (ControlStrip, AnotherDeviceFillingTheGapDoesNotBecomeTheRememberedOne)
{
    // Listed first, so it is what the panel falls back on while the chosen synthesizer is away.
    SynthEmulator other (ports.get(), "Other Synth");
    // Plugged in after Other Synth, so the emulator is id 2 in both boxes.
    auto& chosen = plugInSynth();
    chosen.answerPings (version2345);

    openPanel();
    ASSERT_EQ (processor->midiOutputName, "Other Synth") << "the first start remembers the first devices";

    // The user chooses the synthesizer in both boxes.
    panel->midiOutputBox.setSelectedId (2, juce::sendNotification);
    panel->midiInputBox.setSelectedId (2, juce::sendNotification);
    runPendingMessages();
    ASSERT_EQ (processor->midiOutputName, "ZORV Synth");
    ASSERT_EQ (processor->midiInputName, "ZORV Synth");
    tick();
    tick();
    ASSERT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));

    // Away: the panel opens what remains, and still remembers the user's choice.
    chosen.unplug();
    tick();
    EXPECT_EQ (itemTexts (panel->midiOutputBox), juce::StringArray ("Other Synth"));
    EXPECT_EQ (ports->getNumOpenOutputPorts (other.getOutputIdentifier()), 1);
    EXPECT_EQ (ports->getNumStartedInputPorts (other.getInputIdentifier()), 1);
    EXPECT_EQ (processor->midiOutputName, "ZORV Synth");
    EXPECT_EQ (processor->midiInputName, "ZORV Synth");

    // Back: the link returns to it in both directions at the next tick.
    chosen.plugIn();
    // One tick is enough to switch both boxes back to id 2 and to close the other device's ports.
    tick();
    EXPECT_EQ (panel->midiOutputBox.getSelectedId(), 2);
    EXPECT_EQ (panel->midiInputBox.getSelectedId(), 2);
    EXPECT_EQ (ports->getNumOpenOutputPorts (chosen.getOutputIdentifier()), 1);
    EXPECT_EQ (ports->getNumStartedInputPorts (chosen.getInputIdentifier()), 1);
    EXPECT_EQ (ports->getNumOpenOutputPorts (other.getOutputIdentifier()), 0);
    EXPECT_EQ (ports->getNumStartedInputPorts (other.getInputIdentifier()), 0);

    // Cleared so that the counts below hold only the pings of the next two ticks.
    other.clearReceived();
    chosen.clearReceived();
    tick();
    tick();
    EXPECT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));
    EXPECT_EQ (chosen.getReceived(), (std::vector<Bytes> { linkPing, linkPing }));
    EXPECT_EQ (other.getNumReceived(), 0) << "the other device still hears the link";

    // Only the chosen synthesizer is heard.
    other.sendParameter ("FLT_CUTOFF", 100);
    ASSERT_TRUE (other.waitUntilDelivered());
    chosen.sendParameter ("FLT_RESONANCE", 700);
    ASSERT_TRUE (chosen.waitUntilDelivered());
    runPendingMessages();
    EXPECT_NE (processor->apvts.getRawParameterValue ("FLT_CUTOFF")->load(), 100.0f);
    EXPECT_EQ (processor->apvts.getRawParameterValue ("FLT_RESONANCE")->load(), 700.0f);
}

TEST_F (ControlStrip, ADeviceReplacedByAnotherLeavesTheBoxesAsTheyWere)
{
    const auto oldOut = ports->addOutput ("Old Out");
    ports->addInput ("Some In");
    openPanel();
    ASSERT_EQ (ports->getNumOpenOutputPorts (oldOut), 1);

    // One output is removed and another added before the tick. Afterwards the box still lists and
    // selects the old name, and the new output has never been opened.
    ports->removeOutput (oldOut);
    const auto newOut = ports->addOutput ("New Out");
    tick();

    EXPECT_EQ (itemTexts (panel->midiOutputBox), juce::StringArray ("Old Out"));
    EXPECT_EQ (panel->midiOutputBox.getSelectedId(), 1);
    EXPECT_EQ (ports->getNumOutputOpens (newOut), 0);
}

TEST_F (ControlStrip, ASecondPanelReopensNothingAndShowsTheRememberedChoices)
{
    ports->addOutput ("First Out");
    const auto chosen = ports->addOutput ("Chosen Out");
    ports->addInput ("Some In");

    openPanel();
    // The choice of id 2 is stored in the processor as index 2 before the first panel is
    // destroyed.
    panel->midiOutputBox.setSelectedId (2, juce::sendNotification);
    runPendingMessages();
    ASSERT_EQ (ports->getNumOpenOutputPorts (chosen), 1);
    ASSERT_EQ (processor->midiOutputIndex, 2);
    panel.reset();

    // The second panel takes id 2 from the processor and finds the port already open, so the count
    // of opens stays at 1 and the port stays open.
    openPanel();
    tick();
    EXPECT_EQ (panel->midiOutputBox.getSelectedId(), 2);
    EXPECT_EQ (ports->getNumOutputOpens (chosen), 1);
    EXPECT_EQ (ports->getNumOpenOutputPorts (chosen), 1);
}

TEST_F (ControlStrip, APanelOpenedWhileLinkedEnablesItsButtonsAtOnce)
{
    for (const bool linked : { true, false })
    {
        SCOPED_TRACE (linked ? "linked" : "unlinked");
        // The processor's state is set before the panel opens, so the constructor alone, with no
        // tick, must bring the label, the buttons and the send button's cursor in line with it.
        processor->isLinked = linked;
        processor->hardwareVersion = version2345;

        openPanel();
        EXPECT_TRUE (isLinkedDisplay (linked ? "Linked (HW:2.3 SW:4.5)" : "Unlinked"));
        EXPECT_EQ (panel->sendButton.getMouseCursor(), juce::MouseCursor (linked ? juce::MouseCursor::PointingHandCursor
                                                                                 : juce::MouseCursor::NormalCursor));
    }
}

TEST_F (ControlStrip, ANewVersionWhileLinkedRenewsTheText)
{
    link();

    // The word is 2048 + 1152 + 112 + 15 = 3327, with fields 1, 9, 7 and 15. The first tick still
    // reads the old answer and pings; the second reads the new one.
    synth->answerPings ((1 << 11) | (9 << 7) | (7 << 4) | 15);
    tick();
    tick();
    EXPECT_TRUE (isLinkedDisplay ("Linked (HW:1.9 SW:7.15)"));
}

TEST_F (ControlStrip, LinkedTextShowsTheFourVersionFields)
{
    // The expected texts fit a word cut into fields of three, four, three and four bits, from bit
    // 13 down. version2345 gives 2, 3, 4 and 5, and 0x3FFF fills every field to 7 or 15. 0xFFFF
    // shows the same text, so bits above 13 are not read.
    const struct
    {
        juce::uint16 word;
        const char* text;
    } cases[] = {
        { 0,            "Linked (HW:0.0 SW:0.0)" },
        { version2345,  "Linked (HW:2.3 SW:4.5)" },
        { 0x3FFF,       "Linked (HW:7.15 SW:7.15)" },
        { 0xFFFF,       "Linked (HW:7.15 SW:7.15)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ControlPanel::linkedText (c.word), c.text);
    }
}

TEST_F (ControlStrip, TheButtonsSendOnlyWhileLinked)
{
    auto& emulator = plugInSynth();
    openPanel();

    // While unlinked, both buttons are disabled, so these clicks must reach neither the processor
    // nor the ports.
    emulator.clearReceived();
    panel->receiveButton.triggerClick();
    panel->sendButton.triggerClick();
    runPendingMessages();
    EXPECT_EQ (emulator.getNumReceived(), 0) << "a disabled button sent";

    emulator.answerPings (version2345);
    tick();
    tick();
    ASSERT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));

    synth->clearReceived();
    panel->receiveButton.triggerClick();
    runPendingMessages();
    EXPECT_EQ (synth->getReceived(), std::vector<Bytes> { receiveRequest });

    // Every linked parameter at its current value, in the state's order.
    std::vector<Bytes> expected;

    // The expected list is built from the state tree in its own order. messageFor gives an empty
    // message for a parameter the link does not carry, and those are skipped.
    for (const auto& child : processor->apvts.state)
    {
        const auto id = child.getProperty ("id").toString();
        const auto message = SynthEmulator::messageFor (id, (int) processor->apvts.getRawParameterValue (id)->load());

        if (! message.empty())
            expected.push_back (message);
    }

    // Checking the count of 93 first keeps the comparison below from passing on an empty list.
    ASSERT_EQ (expected.size(), 93u);

    synth->clearReceived();
    panel->sendButton.triggerClick();
    runPendingMessages();
    EXPECT_EQ (synth->getReceived(), expected);

    // With the output gone but the label not yet updated, a press sends nothing and fails nothing.
    processor->midiProcessor->resetMidiOutput();
    synth->clearReceived();
    panel->receiveButton.triggerClick();
    panel->sendButton.triggerClick();
    runPendingMessages();
    EXPECT_EQ (synth->getNumReceived(), 0);
}

TEST_F (ControlStrip, SendAllSendsAParameterOnceWhateverOtherChildrenNameIt)
{
    auto& emulator = plugInSynth();
    openPanel();
    emulator.answerPings (version2345);
    tick();
    tick();
    ASSERT_TRUE (isLinkedDisplay ("Linked (HW:2.3 SW:4.5)"));

    // A restored state keeps a child of another type that names a parameter.
    juce::MemoryBlock chunk;
    // The state is saved, edited as XML and loaded back, so the extra child goes through the
    // processor's own restore path.
    processor->getStateInformation (chunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    auto* other = xml->createNewChildElement ("FOO");
    other->setAttribute ("id", "LFO_RATE");
    other->setAttribute ("value", 100.0);
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    runPendingMessages();

    synth->clearReceived();
    panel->sendButton.triggerClick();
    runPendingMessages();

    // The expected message uses the parameter's live value, not the FOO child's 100; the total
    // stays 93 and LFO_RATE appears once.
    const auto lfoRate = SynthEmulator::messageFor ("LFO_RATE", (int) processor->apvts.getRawParameterValue ("LFO_RATE")->load());
    const auto& received = synth->getReceived();
    EXPECT_EQ (received.size(), 93u);
    EXPECT_EQ (std::count (received.begin(), received.end(), lfoRate), 1);
}

TEST_F (ControlStrip, TheChannelChoiceIsTheProcessorsChannel)
{
    // Channel 5 is set before the panel opens, so the box must show it from the constructor; item
    // ids run from 1 to 16 and equal the channel number.
    processor->midiChannel = 5;
    openPanel();

    EXPECT_EQ (panel->midiChannelBox.getNumItems(), 16);
    EXPECT_EQ (panel->midiChannelBox.getItemText (0), "1");
    EXPECT_EQ (panel->midiChannelBox.getItemText (15), "16");
    EXPECT_EQ (panel->midiChannelBox.getSelectedId(), 5);

    for (const int channel : { 16, 1 })
    {
        // Both ends of the range are tried, and each reaches the processor only after the pump.
        panel->midiChannelBox.setSelectedId (channel, juce::sendNotification);
        runPendingMessages();
        EXPECT_EQ (processor->midiChannel, channel);
    }
}

TEST_F (ControlStrip, NoDevicesShowTheEmptyTextsAndSendNothing)
{
    // With no devices even after a tick, the boxes show their no-choice texts, no output is open
    // and the strip stays unlinked.
    openPanel();
    tick();

    EXPECT_EQ (panel->midiOutputBox.getNumItems(), 0);
    EXPECT_EQ (panel->midiInputBox.getNumItems(), 0);
    EXPECT_EQ (panel->midiOutputBox.getTextWhenNoChoicesAvailable(), "No MIDI Outputs Enabled");
    EXPECT_EQ (panel->midiInputBox.getTextWhenNoChoicesAvailable(), "No MIDI Inputs Enabled");
    EXPECT_FALSE (processor->midiProcessor->hasOutput());
    EXPECT_TRUE (isLinkedDisplay ("Unlinked"));
}

TEST_F (ControlStrip, ControlsSitAtTheirRectangles)
{
    openPanel();

    // The rectangles are relative to the panel, which openPanel places at 0,20. They run left to
    // right with gaps of 15, 20, 10 and 10 pixels between the groups.
    const struct
    {
        const char* name;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "input label",   panel->midiInputLabel,   {  20, 0,  55, 20 } },
        { "input box",     panel->midiInputBox,     {  75, 0, 100, 20 } },
        { "output label",  panel->midiOutputLabel,  { 190, 0,  60, 20 } },
        { "output box",    panel->midiOutputBox,    { 250, 0, 100, 20 } },
        { "channel label", panel->midiChannelLabel, { 370, 0,  50, 20 } },
        { "channel box",   panel->midiChannelBox,   { 420, 0,  50, 20 } },
        { "link label",    panel->linkStatusLabel,  { 480, 0, 100, 20 } },
        { "send",          panel->sendButton,       { 590, 0,  25, 20 } },
        { "receive",       panel->receiveButton,    { 615, 0,  40, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.component.getBounds(), c.bounds);
        EXPECT_TRUE (c.component.isVisible());
        EXPECT_EQ (c.component.getParentComponent(), panel.get());
    }

    const struct
    {
        juce::Label& label;
        const char* text;
    } labels[] = {
        { panel->midiInputLabel,   "Midi Input:" },
        { panel->midiOutputLabel,  "Midi Output:" },
        { panel->midiChannelLabel, "Channel:" },
    };

    for (const auto& l : labels)
        EXPECT_EQ (l.label.getText(), l.text);

    for (auto* box : { &panel->midiInputBox, &panel->midiOutputBox, &panel->midiChannelBox })
    {
        EXPECT_FALSE (box->getWantsKeyboardFocus());
        EXPECT_EQ (box->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    // Each button draws through a look-and-feel of its own that holds the panel's parsed icon, and
    // neither button has text.
    EXPECT_EQ (&panel->sendButton.getLookAndFeel(), &panel->sendButtonStyle);
    EXPECT_EQ (&panel->receiveButton.getLookAndFeel(), &panel->receiveButtonStyle);
    EXPECT_EQ (panel->sendButtonStyle.svg, panel->sendIcon.get());
    EXPECT_EQ (panel->receiveButtonStyle.svg, panel->receiveIcon.get());
    EXPECT_NE (panel->sendIcon, nullptr);
    EXPECT_NE (panel->receiveIcon, nullptr);
    EXPECT_TRUE (panel->sendButton.getButtonText().isEmpty());
    EXPECT_TRUE (panel->receiveButton.getButtonText().isEmpty());
}

TEST_F (ControlStrip, RendersTheLinkStateInItsColour)
{
    // The panel's look-and-feel is made the default only for this test and reset at its end, so
    // later tests draw with JUCE's default.
    struct ScopedDefaultLook
    {
        ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lnf); }
        ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        CustomLNF lnf;
    } look;

    plugInSynth();
    ports->addOutput ("Second Out");

    const auto render = [this] (const juce::String& fileName)
    {
        // The image is the panel's own size, so label coordinates index it directly; it starts
        // transparent and is filled dark grey before the panel is painted.
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff303030));
            panel->paintEntireComponent (g, true);
        }

        // Each render is also written as a PNG under a snapshots folder in the home directory, and
        // the write must succeed.
        EXPECT_TRUE (TestImages::writePng (image, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("snapshots").getChildFile (fileName)));
        return image;
    };

    // Share of the label's pixels that are close to a colour.
    const auto pixelsNear = [this] (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;
        const auto area = panel->linkStatusLabel.getBounds();

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                // A pixel counts when its red, green and blue each lie within 40 of the colour's;
                // only the label's rectangle is scanned.
                if (std::abs (p.getRed() - colour.getRed()) < 40 && std::abs (p.getGreen() - colour.getGreen()) < 40
                    && std::abs (p.getBlue() - colour.getBlue()) < 40)
                    ++count;
            }

        return count;
    };

    openPanel();
    const auto unlinked = render ("ControlPanel-unlinked.png");
    // While unlinked, more than five label pixels must be near the unlinked colour and none near
    // the linked one; the linked render is checked the other way round.
    EXPECT_GT (pixelsNear (unlinked, panel->lnf.unlinkedColour), 5);
    EXPECT_EQ (pixelsNear (unlinked, panel->lnf.linkedColour), 0);

    synth->answerPings (version2345);
    // Two ticks: one sends the ping and the next reads its answer, so the label is linked before
    // the second render.
    tick();
    tick();
    ASSERT_EQ (panel->linkStatusLabel.getText(), "Linked (HW:2.3 SW:4.5)");
    const auto linked = render ("ControlPanel-linked.png");
    EXPECT_GT (pixelsNear (linked, panel->lnf.linkedColour), 5);
    EXPECT_EQ (pixelsNear (linked, panel->lnf.unlinkedColour), 0);
}
