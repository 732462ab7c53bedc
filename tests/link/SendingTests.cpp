/*
 * Checks that host-style parameter changes reach an emulated synthesizer as the expected System
 * Exclusive messages, and that the link opens, reuses, replaces and closes its MIDI ports as the
 * tests require. LinkPorts starts with no port open. Sending opens the emulator's output in SetUp,
 * and its sentWhenMovedTo clears the emulator's received list before each change, so each step's
 * bytes are compared alone. The concurrent suites drive changes from other threads, hold a
 * reported write inside the parameter store with HoldingListener, and destroy the processor while
 * the emulator keeps sending.
 */
#include "support/Fixtures.h"

#include "link/SysexProtocol.h"

#include <condition_variable>
#include <set>
#include <thread>

namespace
{
    using Bytes = SynthEmulator::Bytes;

    // Gives the ID that SynthEmulator::findAddress and messageFor look parameters up by.
    juce::String idOf (const juce::AudioProcessorParameter* parameter)
    {
        return dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter)->paramID;
    }

    // Joins the messages as bracketed hex groups for assertion output; each group is followed by a
    // space, so two messages give two groups and a trailing space.
    std::string hexOf (const std::vector<Bytes>& messages)
    {
        std::string text;

        for (const auto& bytes : messages)
            text += "[" + SynthEmulator::toHex (bytes) + "] ";

        return text;
    }

    /** Lets one parameter listener call wait inside the parameter store until the test releases it. */
    class HoldingListener final : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        // Runs on the thread that writes the parameter. It marks entry, wakes waitUntilEntered,
        // then blocks until release, so that write cannot finish until the test lets it.
        void parameterChanged (const juce::String&, float) override
        {
            std::unique_lock<std::mutex> sl (lock);
            entered = true;
            changed.notify_all();
            // The wait gives up the mutex while blocked, so release can take it and set the flag.
            // The predicate also covers spurious wakeups.
            changed.wait (sl, [this] { return released; });
        }

        bool waitUntilEntered()
        {
            std::unique_lock<std::mutex> sl (lock);
            // Returns false after ten seconds, so a listener that is never called fails the test
            // instead of hanging it.
            return changed.wait_for (sl, std::chrono::seconds (10), [this] { return entered; });
        }

        void release()
        {
            // The flag is set under the lock before notifying, so a listener that has not reached
            // its wait yet still sees released as true and passes straight through.
            const std::lock_guard<std::mutex> sl (lock);
            released = true;
            changed.notify_all();
        }

    private:
        std::mutex lock;
        std::condition_variable changed;
        // Both flags only ever go from false to true, so one instance holds a single write; any
        // later call passes without blocking.
        bool entered = false, released = false;
    };
} // namespace

/** The link with no port open; each test opens what it needs. */
class LinkPorts : public ProcessorFixture
{
protected:
    // The first counts every open of the emulator's output so far, the second the handles open
    // now; together they tell a kept port from a reopened one.
    int outputOpens()       { return ports->getNumOutputOpens (synth.getOutputIdentifier()); }
    int openOutputPorts()   { return ports->getNumOpenOutputPorts (synth.getOutputIdentifier()); }

    /** An output device of the same name as the emulator's, whose messages are collected here. */
    juce::String addSecondOutput()
    {
        // Having the same name as the emulator's output, it differs from it only by identifier and
        // list position.
        const auto identifier = ports->addOutput ("ZORV Synth");
        ports->connectOutput (identifier, [this] (const juce::MidiMessage& m)
        {
            // The callback may run on a port thread, so the list is only touched under secondLock.
            const std::lock_guard<std::mutex> sl (secondLock);
            secondReceived.push_back (SynthEmulator::bytesOf (m));
        });
        return identifier;
    }

    size_t numSecondReceived()
    {
        const std::lock_guard<std::mutex> sl (secondLock);
        return secondReceived.size();
    }

    std::mutex secondLock;
    std::vector<Bytes> secondReceived;
};

/** The link with the emulator's output open. */
class Sending : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        openOutput();
        // An ASSERT in SetUp ends the test before its body, so no Sending test runs against a link
        // without an output.
        ASSERT_TRUE (link().hasOutput());
    }

    // The plain value at normalised 1; for example, FLT_CUTOFF gives 1023, as
    // ReportedValueIsNotSentBack checks.
    float highestPlainValue (const juce::String& paramId) { return parameter (paramId).convertFrom0to1 (1.0f); }

    /** Moves a parameter to a plain value as the host does and returns what reached the synthesizer for that step. */
    std::vector<Bytes> sentWhenMovedTo (const juce::String& paramId, float plain)
    {
        // The store only notifies a change, so a parameter that is there already goes somewhere else first.
        if (plainValue (paramId) == plain)
            setPlainAsHost (paramId, plain == 0.0f ? highestPlainValue (paramId) : 0.0f);

        // Cleared after the detour, so the detour's own message is not counted and only the final
        // step's bytes are returned.
        synth.clearReceived();
        setPlainAsHost (paramId, plain);
        return synth.getReceived();
    }
};

//==============================================================================
TEST_F (Sending, EveryLinkedParameterGoesOutAsItsProtocolBytes)
{
    int linked = 0;
    std::vector<juce::String> local;

    for (auto* p : processor->getParameters())
    {
        const auto paramId = idOf (p);
        const auto highest = highestPlainValue (paramId);
        // The set drops repeats: a parameter whose highest value is 1 gives {0, round(0.5) = 1,
        // 1}, which becomes {0, 1}, so each distinct value is sent once.
        const std::set<float> values { 0.0f, std::round (highest / 2.0f), highest };
        // A parameter counts as linked when the emulator's address table knows its ID. All other
        // parameters must send nothing at any value.
        const auto isLinked = SynthEmulator::findAddress (paramId) != nullptr;

        if (isLinked)
            ++linked;
        else
            local.push_back (paramId);

        for (const auto plain : values)
        {
            SCOPED_TRACE (paramId.toStdString() + " at " + std::to_string ((int) plain));
            const auto sent = sentWhenMovedTo (paramId, plain);

            if (! isLinked)
            {
                EXPECT_TRUE (sent.empty()) << hexOf (sent);
                continue;
            }

            // Each linked step must produce exactly one message, equal to the bytes the emulator
            // gives for that plain value.
            const auto expected = SynthEmulator::messageFor (paramId, (int) plain);
            ASSERT_EQ (sent.size(), 1u) << hexOf (sent);
            EXPECT_EQ (sent[0], expected) << SynthEmulator::toHex (sent[0]) << " instead of " << SynthEmulator::toHex (expected);
        }
    }

    // The count equals the emulator's address table size asserted in SysexProtocolTests. The local
    // list shows these two IDs are the only parameters outside it.
    EXPECT_EQ (linked, 93);
    EXPECT_EQ (local, (std::vector<juce::String> { "AMP_VOLUME", "VIBR_RATE" }));
}

TEST_F (Sending, ProtocolExamples)
{
    struct Case
    {
        const char* paramId;
        float plain;
        Bytes bytes;
    };

    // The address byte joins section and instance, so modulation slot 2 is 0x41. The value travels
    // as two seven-bit bytes, high then low: 1023 gives 0x07 0x7F (7 × 128 + 127), 512 gives 0x04
    // 0x00 and 129 gives 0x01 0x01. List parameters send a code instead of their index.
    const Case cases[] =
    {
        { "MOD1_SRC",     0,    { 0xF0, 0x7D, 0x00, 0x40, 0x04, 0x00, 0x0C, 0xF7 } },   // "BYPASS" travels as 12
        { "MOD1_SRC",     3,    { 0xF0, 0x7D, 0x00, 0x40, 0x04, 0x00, 0x02, 0xF7 } },   // "VIBRATO"
        { "MOD2_SRC",     0,    { 0xF0, 0x7D, 0x00, 0x41, 0x04, 0x00, 0x0C, 0xF7 } },
        { "MOD3_CTRL",    12,   { 0xF0, 0x7D, 0x00, 0x42, 0x05, 0x00, 0x0B, 0xF7 } },   // "CV-4"
        { "MOD4_DEST",    0,    { 0xF0, 0x7D, 0x00, 0x43, 0x06, 0x00, 0x07, 0xF7 } },   // "OFF" travels as 7
        { "FLT_CUTOFF",   1023, { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x07, 0x7F, 0xF7 } },
        { "EG2_RELEASE",  512,  { 0xF0, 0x7D, 0x00, 0x51, 0x04, 0x04, 0x00, 0xF7 } },
        { "OSC1_FMDEPTH", 100,  { 0xF0, 0x7D, 0x00, 0x10, 0x0E, 0x00, 0x64, 0xF7 } },
        { "OSC3_FMDEPTH", 100,  { 0xF0, 0x7D, 0x00, 0x12, 0x0E, 0x00, 0x64, 0xF7 } },
        { "MIX_LEVEL4",   129,  { 0xF0, 0x7D, 0x00, 0x13, 0x10, 0x01, 0x01, 0xF7 } },
        { "LFO_SYNC",     1,    { 0xF0, 0x7D, 0x00, 0x60, 0x05, 0x00, 0x01, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.paramId) + " at " + std::to_string ((int) c.plain));
        // The link's output and the emulator's messageFor must both match the listed bytes, which
        // pins the two encodings to the same table.
        EXPECT_EQ (sentWhenMovedTo (c.paramId, c.plain), std::vector<Bytes> { c.bytes });
        EXPECT_EQ (SynthEmulator::messageFor (c.paramId, (int) c.plain), c.bytes);
    }
}

TEST_F (Sending, LocalParametersAreNeverSent)
{
    // Each value goes both through the store and straight into the link's listener, so neither
    // route may reach the output.
    for (const auto* paramId : { "AMP_VOLUME", "VIBR_RATE" })
    {
        for (const auto plain : { 0.0f, 1.0f, 511.0f, 1023.0f })
        {
            SCOPED_TRACE (std::string (paramId) + " at " + std::to_string ((int) plain));
            setPlainAsHost (paramId, plain);
            link().parameterChanged (paramId, plain);   // as send-all passes it on
        }
    }

    EXPECT_EQ (synth.getNumReceived(), 0) << hexOf (synth.getReceived());
}

TEST_F (Sending, ReportedValueIsNotSentBack)
{
    // Normalised values as the synthesizer reports them are written into the store; both must
    // change the plain value without being sent back.
    processor->setParameterValue ("FLT_CUTOFF", 1.0f);
    processor->setParameterValue ("MOD2_DEST", 1.0f);

    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 1023.0f);
    // The last of the eight modulation destinations.
    EXPECT_EQ (plainValue ("MOD2_DEST"), 7.0f);
    EXPECT_EQ (synth.getNumReceived(), 0) << hexOf (synth.getReceived());

    // Once the write is over, the next change on the same thread is sent again.
    EXPECT_EQ (sentWhenMovedTo ("FLT_CUTOFF", 0.0f), std::vector<Bytes> { SynthEmulator::messageFor ("FLT_CUTOFF", 0) });
}

//==============================================================================
TEST_F (LinkPorts, NewLinkSendsNothingUntilAnOutputIsOpened)
{
    // Every parameter is moved both ways and passed to the listener while no output exists. None
    // of this may open a port.
    for (auto* p : processor->getParameters())
    {
        p->setValueNotifyingHost (1.0f);
        p->setValueNotifyingHost (0.0f);
        link().parameterChanged (idOf (p), 1.0f);
    }

    // Address 0x0D with param and value 0 gives the same bytes as Sysex::receiveRequest. The tests
    // below use it as a message that needs an open output.
    link().sendParam (0x00, 0x0D, 0, 0);
    link().sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    EXPECT_FALSE (link().hasOutput());
    EXPECT_EQ (synth.getNumReceived(), 0);
    EXPECT_EQ (outputOpens(), 0);

    openOutput();
    setPlainAsHost ("LFO_RATE", 7.0f);
    // Only the change made after opening arrives, so nothing sent before an output existed was
    // held back and delivered later.
    EXPECT_EQ (synth.getReceived(), std::vector<Bytes> { SynthEmulator::messageFor ("LFO_RATE", 7) });
}

TEST_F (LinkPorts, OutputIndexOutsideTheListLeavesNoOutput)
{
    // With only the emulator's device listed, index 1 is already past the end. Each round reopens
    // the device first, so every bad index starts from an open port.
    for (const auto index : { -1, 1, 99 })
    {
        SCOPED_TRACE (index);
        openOutput();
        ASSERT_TRUE (link().hasOutput());

        link().openMidiOutput (index);

        EXPECT_FALSE (link().hasOutput());
        EXPECT_EQ (openOutputPorts(), 0);
        link().sendParam (0x00, 0x0D, 0, 0);
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

// Unlike a bad index, an empty list leaves nothing to choose, so the open port is kept.
TEST_F (LinkPorts, EmptyOutputListKeepsTheOpenOutput)
{
    openOutput();
    // The pointer is compared afterwards, to show the port object was not replaced.
    const auto* open = link().midiOutput.get();

    synth.unplug();
    ASSERT_TRUE (ports->getAvailableOutputs().isEmpty());
    link().openMidiOutput (0);

    EXPECT_EQ (link().midiOutput.get(), open);
    EXPECT_EQ (openOutputPorts(), 1);
    EXPECT_EQ (outputOpens(), 1);
}

TEST_F (LinkPorts, ChoosingTheOpenOutputAgainKeepsItOpen)
{
    openOutput();
    openOutput();
    openOutput();

    EXPECT_TRUE (link().hasOutput());
    // Choosing the device that is already open reuses the port.
    EXPECT_EQ (outputOpens(), 1);   // never opened a second time
    EXPECT_EQ (openOutputPorts(), 1);

    link().sendParam (0x00, 0x0D, 0, 0);
    EXPECT_EQ (synth.getNumReceived(), 1);
}

TEST_F (LinkPorts, AnotherOutputReplacesTheOpenOne)
{
    const auto second = addSecondOutput();
    openOutput();

    // The second device is chosen by its position in the list; the name would not tell the two
    // apart.
    link().openMidiOutput (ports->indexOfOutput (second));
    link().sendParam (0x00, 0x0D, 0, 0);

    EXPECT_EQ (openOutputPorts(), 0);
    EXPECT_EQ (ports->getNumOpenOutputPorts (second), 1);
    EXPECT_EQ (synth.getNumReceived(), 0);
    EXPECT_EQ (numSecondReceived(), 1u);

    // And back: the first device is opened afresh.
    openOutput();
    // The first device was closed when the second was chosen, so returning to it opens it a second
    // time and releases the second.
    EXPECT_EQ (outputOpens(), 2);
    EXPECT_EQ (ports->getNumOpenOutputPorts (second), 0);
}

TEST_F (LinkPorts, OutputThatFailsToOpenReleasesThePreviousOne)
{
    const auto second = addSecondOutput();
    ports->setOutputFailsToOpen (second, true);
    openOutput();

    // The previous port is let go even though the new one cannot open, so the link is left with no
    // output at all.
    link().openMidiOutput (ports->indexOfOutput (second));

    EXPECT_FALSE (link().hasOutput());
    EXPECT_EQ (openOutputPorts(), 0);
}

TEST_F (LinkPorts, ResetClosesTheOutput)
{
    openOutput();
    link().resetMidiOutput();

    EXPECT_FALSE (link().hasOutput());
    EXPECT_EQ (openOutputPorts(), 0);
    setPlainAsHost ("LFO_RATE", 9.0f);
    EXPECT_EQ (synth.getNumReceived(), 0);

    // The same device chosen after a reset is really opened again.
    openOutput();
    EXPECT_TRUE (link().hasOutput());
    // Reset dropped the port, so choosing the same device counts as a new open.
    EXPECT_EQ (outputOpens(), 2);
}

TEST_F (LinkPorts, SendParamBuildsOneProtocolMessage)
{
    openOutput();

    // The arguments are section, instance, param and value, and the address byte is section |
    // instance: 0x40 and 3 give 0x43. The first call gives the receive-request bytes.
    link().sendParam (0, 13, 0, 0);
    link().sendParam (0x40, 3, 6, 7);
    // 0x4000 + 512 keeps only 512, which gives high byte 0x04 and low byte 0x00.
    link().sendParam (0x50, 1, 4, 0x4000 + 512);   // bits above 13 are lost

    EXPECT_EQ (synth.getReceived(), (std::vector<Bytes> { { 0xF0, 0x7D, 0x00, 0x0D, 0x00, 0x00, 0x00, 0xF7 },
                                                          { 0xF0, 0x7D, 0x00, 0x43, 0x06, 0x00, 0x07, 0xF7 },
                                                          { 0xF0, 0x7D, 0x00, 0x51, 0x04, 0x04, 0x00, 0xF7 } }));
}

//==============================================================================
// Tests with more than one thread: the ports' input threads, automation threads.
class SendingConcurrent : public Sending {};

TEST_F (SendingConcurrent, ChangeFromAnotherThreadIsSentFromThatThread)
{
    std::thread::id sentOn;
    const auto identifier = synth.getOutputIdentifier();
    // The recorded id is that of whichever thread delivers the message. Reading it after join is
    // ordered by the join.
    ports->connectOutput (identifier, [&] (const juce::MidiMessage&) { sentOn = std::this_thread::get_id(); });

    std::thread::id changedOn;
    std::thread automation ([&]
    {
        changedOn = std::this_thread::get_id();
        setPlainAsHost ("LFO_RATE", 3.0f);
    });
    automation.join();

    // Equal ids mean the message was sent during setPlainAsHost on the automation thread, not
    // handed to another thread.
    EXPECT_EQ (sentOn, changedOn);
}

TEST_F (SendingConcurrent, ChangeOnAnotherThreadIsSentWhileAReportedValueIsWritten)
{
    // The reported value's write is held inside the parameter store, on the thread that makes it.
    HoldingListener hold;
    // Registered only for FLT_CUTOFF, so the LFO_RATE change below is never held.
    processor->apvts.addParameterListener ("FLT_CUTOFF", &hold);
    synth.clearReceived();

    // 0.25 of the cutoff range ends at plain 256, as checked below.
    std::thread reporting ([this] { processor->setParameterValue ("FLT_CUTOFF", 0.25f); });
    const auto entered = hold.waitUntilEntered();
    // Read while the write is held, which shows the guard is up for the whole write.
    const auto guardRaised = processor->echoGuard.load();

    // Meanwhile the host automates another parameter.
    setPlainAsHost ("LFO_RATE", 100.0f);
    const auto sentWhileHeld = synth.getReceived();

    // Releasing before join is required, because the reporting thread stays blocked until
    // released. The listener is removed afterwards so the store no longer points at this local
    // object.
    hold.release();
    reporting.join();
    processor->apvts.removeParameterListener ("FLT_CUTOFF", &hold);

    // The assertions come after cleanup, so a failing ASSERT cannot return while the reporting
    // thread is still blocked or unjoined.
    ASSERT_TRUE (entered);
    EXPECT_TRUE (guardRaised);
    EXPECT_EQ (sentWhileHeld, std::vector<Bytes> { SynthEmulator::messageFor ("LFO_RATE", 100) });

    // The reported value itself never went out.
    EXPECT_EQ (synth.getReceived(), sentWhileHeld);
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 256.0f);
    EXPECT_FALSE (processor->echoGuard);
}

class LinkConcurrent : public LinkPorts {};

TEST_F (LinkConcurrent, InputIsStartedAndReplaced)
{
    // Starting an input is checked separately from opening it: one started port for the device.
    openInput();
    const auto first = synth.getInputIdentifier();
    EXPECT_TRUE (link().hasInput());
    EXPECT_EQ (ports->getNumStartedInputPorts (first), 1);

    openInput();   // the same device again is kept, not opened twice
    EXPECT_EQ (ports->getNumInputOpens (first), 1);
    EXPECT_EQ (ports->getNumStartedInputPorts (first), 1);

    const auto second = ports->addInput ("ZORV Synth");
    link().openMidiInput (ports->indexOfInput (second));
    EXPECT_EQ (ports->getNumOpenInputPorts (first), 0);
    EXPECT_EQ (ports->getNumStartedInputPorts (second), 1);

    // As with outputs, an index past the end closes the input and leaves none.
    link().openMidiInput (5);   // outside the list: no input
    EXPECT_FALSE (link().hasInput());
    EXPECT_EQ (ports->getNumOpenInputPorts (second), 0);

    openInput();
    // Removing both devices empties the list, and then index 0 must keep the input opened just
    // before.
    ports->removeInput (first);
    ports->removeInput (second);
    link().openMidiInput (0);   // an empty list changes nothing
    EXPECT_TRUE (link().hasInput());
    EXPECT_EQ (ports->getNumStartedInputPorts (first), 1);
}

TEST_F (LinkConcurrent, PingIsAnsweredOnTheInput)
{
    openOutput();
    openInput();
    // The emulator answers each ping with this value, split into high byte 0x23 and low byte 0x45,
    // since 35 × 128 + 69 = 4549.
    synth.answerPings (4549);

    link().sendMidiMessage (Sysex::linkPing());
    ASSERT_TRUE (synth.waitForMessages (1));
    // The ping must be received before waiting for delivery, so the reply flag and version are
    // read only after the emulator's answer went through.
    ASSERT_TRUE (synth.waitUntilDelivered());

    EXPECT_EQ (synth.getNumPingsAnswered(), 1);
    EXPECT_TRUE (processor->linkReplyReceived);
    EXPECT_EQ (processor->hardwareVersion, 4549);   // hardware 2.3, software 4.5
    // The ping itself is the only thing sent; receiving the answer sends nothing back.
    EXPECT_EQ (synth.getReceived(), std::vector<Bytes> { SynthEmulator::bytesOf (Sysex::linkPing()) });
}

TEST_F (LinkConcurrent, DestroyingTheProcessorWhileTheSynthKeepsSendingLeavesNoCallbackRunning)
{
    openOutput();
    openInput();

    // Set to 1023 so the value starts outside the 200 to 400 window tested below; only applied
    // input can move it there.
    processor->setParameterValue ("FLT_RESONANCE", 1.0f);   // above the range waited for below

    std::atomic<bool> keepSending { true };
    std::thread synthesizer ([&]
    {
        // Cycles FLT_RESONANCE through 0..1023 and MOD1_SRC through its 13 list positions until
        // told to stop.
        for (int value = 0; keepSending; ++value)
        {
            synth.sendParameter ("FLT_RESONANCE", value % 1024);
            synth.sendParameter ("MOD1_SRC", value % 13);

            if (value % 64 == 63)
                synth.waitUntilDelivered();   // keeps the queue short; returns at once once the port is gone
        }
    });

    // Bounded wait until the link has applied a good run of what arrives, so that its input is busy.
    const auto busy = [this] { return juce::isWithin (plainValue ("FLT_RESONANCE"), 300.0f, 100.0f); };
    // Ten-second bound; on timeout applied is false and the test fails rather than hangs.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! busy() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    const auto applied = busy();
    // Destroyed while the emulator is still sending, so any input callback still running would
    // touch a freed processor.
    processor.reset();

    EXPECT_EQ (ports->getNumOpenInputPorts (synth.getInputIdentifier()), 0);
    EXPECT_EQ (ports->getNumOpenOutputPorts (synth.getOutputIdentifier()), 0);

    // The stream stops only after the ports were seen closed, so the closing happened under load.
    keepSending = false;
    synthesizer.join();

    EXPECT_TRUE (applied);
    // Every message the synthesizer sent was applied as a reported value, so none may come back.
    EXPECT_EQ (synth.getNumReceived(), 0);   // nothing the synthesizer reported was echoed
}
