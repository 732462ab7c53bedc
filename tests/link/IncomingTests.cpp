/*
 * Tests how the processor handles messages that arrive from the synthesizer emulator on the link's
 * input. The fixture opens the link's output and input. Each test then sends raw bytes through the
 * emulator, waits for delivery, and checks the parameters, the state tree, the link fields, and
 * that nothing was sent back. Parameter messages are expected to take effect by the time delivery
 * is confirmed. Slot and parameter reports are expected to be posted and written only when this
 * thread runs the message loop, so those tests pump the loop with the helpers here.
 */
#include "support/Fixtures.h"
#include "support/MessageLoop.h"

#include <thread>

namespace
{
    using Bytes = SynthEmulator::Bytes;

    Bytes sysex (juce::uint8 address, juce::uint8 param, juce::uint8 high, juce::uint8 low)
    {
        // Eight bytes: start, maker byte, device byte, address, parameter number, then a 14-bit
        // value split into two 7-bit bytes, so high 0x07 and low 0x7F give 7 * 128 + 127 = 1023.
        return { 0xF0, 0x7D, 0x00, address, param, high, low, 0xF7 };
    }

    /** Runs the message loop until the condition holds; false when it does not within the time. */
    bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000)
    {
        // The condition is tested before each dispatch, so it returns true at once when the
        // condition already holds.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            // With nothing pending the call returns false instead of blocking, and the short sleep
            // keeps the wait from spinning.
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    void runPendingMessages()
    {
        // Drains only what is already queued; a message posted after the queue empties is left for
        // later.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    float topOf (const TController& row)
    {
        // The top plain value of a row: 1023 for continuous parameters, 1 for switches, and the
        // last index for choices.
        return row.kind == floatKind ? 1023.0f : (row.kind == boolKind ? 1.0f : (float) row.choices.size() - 1.0f);
    }
} // namespace

/** The synthesizer's messages arriving on the input, with the output open to it as well. */
class Incoming : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // The output is opened before the input, and both must be up before any test sends bytes.
        openOutput();
        openInput();
        ASSERT_TRUE (link().hasOutput());
        ASSERT_TRUE (link().hasInput());
        // Drops whatever the emulator received while the link opened, so the later counts of
        // messages sent back start at zero.
        synth.clearReceived();
    }

    /** Sends bytes as the synthesizer does and waits until the input callback has handled them. */
    void receive (const Bytes& bytes)
    {
        synth.sendBytes (bytes);
        // Returns only once the input callback has handled the bytes, so synchronous effects can
        // be checked right after.
        ASSERT_TRUE (synth.waitUntilDelivered());
    }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    int property (const char* name)
    {
        // Reads under stateLock; a missing property gives -1.
        const juce::ScopedLock sl (processor->stateLock);
        return (int) processor->apvts.state.getProperty (name, -1);
    }
};

TEST_F (Incoming, ParameterMessagesSetTheParameterAndAreNotSentBack)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* paramId;
        float before, expected;
    };

    // The address picks the section and instance, and the code maps device codes to choice
    // indices. For example, source code 12 becomes choice 0 and destination code 0 becomes choice
    // 1, while 0x2F still reaches FLT_CUTOFF like 0x20.
    const Case cases[] =
    {
        { "cutoff at its top",                sysex (0x20, 0, 0x07, 0x7F),  "FLT_CUTOFF",     5.0f,  1023.0f },
        { "filter instance not examined",     sysex (0x2F, 0, 0x01, 0x00),  "FLT_CUTOFF",     5.0f,  128.0f },
        { "source code 12 is BYPASS",         sysex (0x40, 4, 0x00, 0x0C),  "MOD1_SRC",       5.0f,  0.0f },
        { "source code 2 is VIBRATO",         sysex (0x41, 4, 0x00, 0x02),  "MOD2_SRC",       0.0f,  3.0f },
        { "modulator code 12 is BYPASS",      sysex (0x43, 5, 0x00, 0x0C),  "MOD4_CTRL",      6.0f,  0.0f },
        { "destination code 0 is VCF CUTOFF", sysex (0x42, 6, 0x00, 0x00),  "MOD3_DEST",      0.0f,  1.0f },
        { "destination code 7 is OFF",        sysex (0x43, 6, 0x00, 0x07),  "MOD4_DEST",      3.0f,  0.0f },
        { "common oscillator on 0x13",        sysex (0x13, 0, 0x00, 0x02),  "KBD_MODE",       1.0f,  2.0f },
        { "common oscillator on 0x1F",        sysex (0x1F, 7, 0x00, 0x02),  "OSCS_ENVRETRIG", 0.0f,  2.0f },
        { "oscillator 2 detune",              sysex (0x11, 9, 0x02, 0x05),  "OSC2_DETUNE",    0.0f,  261.0f },
        { "oscillator 4 switch",              sysex (0x13, 13, 0x00, 0x01), "OSC4_RETRIG",    0.0f,  1.0f },
        { "FM depth of oscillator 1",         sysex (0x10, 14, 0x03, 0x00), "OSC1_FMDEPTH",   0.0f,  384.0f },
        { "FM depth of oscillator 3",         sysex (0x12, 14, 0x03, 0x01), "OSC3_FMDEPTH",   0.0f,  385.0f },
        { "level of oscillator 4",            sysex (0x13, 16, 0x01, 0x01), "MIX_LEVEL4",     0.0f,  129.0f },
        { "EG2 release",                      sysex (0x51, 4, 0x04, 0x00),  "EG2_RELEASE",    0.0f,  512.0f },
        { "EG1 cycle switch",                 sysex (0x50, 6, 0x00, 0x01),  "EG1_CYCLE",      0.0f,  1.0f },
        { "LFO rate on 0x60",                 sysex (0x60, 0, 0x02, 0x00),  "LFO_RATE",       0.0f,  256.0f },
        { "LFO rate on 0x61",                 sysex (0x61, 0, 0x02, 0x01),  "LFO_RATE",       0.0f,  257.0f },
        { "LFO sync on",                      sysex (0x60, 5, 0x00, 0x01),  "LFO_SYNC",       0.0f,  1.0f },
        { "LFO sync off",                     sysex (0x60, 5, 0x00, 0x00),  "LFO_SYNC",       1.0f,  0.0f },
        { "filter source as a choice",        sysex (0x20, 2, 0x00, 0x01),  "FLT_EGSOURCE",   0.0f,  1.0f },
        { "amplifier source as a choice",     sysex (0x20, 5, 0x00, 0x01),  "AMP_EGSOURCE",   0.0f,  1.0f },
        // Values beyond the range select its end or the last choice.
        { "continuous above its range",       sysex (0x20, 0, 0x7F, 0x7F),  "FLT_CUTOFF",     5.0f,  1023.0f },
        { "choice above its range",           sysex (0x10, 0, 0x00, 0x09),  "KBD_MODE",       0.0f,  3.0f },
        { "source code above the list",       sysex (0x40, 4, 0x00, 0x20),  "MOD1_SRC",       0.0f,  12.0f },
        { "switch above 1",                   sysex (0x60, 5, 0x00, 0x05),  "LFO_SYNC",       0.0f,  1.0f },
        // What the decoder does not examine.
        { "the device byte",                  { 0xF0, 0x7D, 0x10, 0x20, 0x00, 0x00, 0x05, 0xF7 }, "FLT_CUTOFF", 0.0f, 5.0f },
        { "bytes after byte 7",               { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x00, 0x06, 0x00, 0x12, 0xF7 }, "FLT_CUTOFF", 0.0f, 6.0f },
        { "high bits of the value bytes",     { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x80, 0x80, 0xF7 }, "FLT_CUTOFF", 0.0f, 1023.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts each case from a known value that differs from the expected one in most rows, so
        // the change can be seen.
        setPlainAsHost (c.paramId, c.before);
        // Clears anything sent while setting up the case, so only a reply to this message would be
        // counted.
        synth.clearReceived();

        receive (c.bytes);

        EXPECT_EQ (plainValue (c.paramId), c.expected);
        // Both the parameter's plain value and its raw atomic value must agree with the message.
        EXPECT_EQ (processor->apvts.getRawParameterValue (c.paramId)->load(), c.expected);
        // A value that came from the synthesizer must not be echoed back to it.
        EXPECT_EQ (synth.getNumReceived(), 0) << "sent back: " << SynthEmulator::toHex (synth.getLastReceived());
    }
}

TEST_F (Incoming, EveryLinkedParameterTakesTheSynthesizersValue)
{
    // The emulator's own address table, so that a fault in the decoder cannot agree with itself.
    for (const auto& entry : SynthEmulator::addressTable())
    {
        SCOPED_TRACE (entry.paramId);
        // Dereferences without a check, so every id in the emulator's table is expected to be a
        // row in Controllers.
        const auto& row = *Controllers.find (entry.paramId);
        const auto current = (int) plainValue (entry.paramId);
        const auto top = (int) topOf (row);
        // The wanted value always differs from the current one: continuous parameters alternate
        // between 700 and 300, while others step and wrap, so a switch at 1 goes to (1 + 1) % 2 =
        // 0.
        const auto wanted = row.kind == floatKind ? (current == 700 ? 300 : 700) : (current + 1) % (top + 1);

        ASSERT_TRUE (synth.sendParameter (entry.paramId, wanted));
        ASSERT_TRUE (synth.waitUntilDelivered());

        EXPECT_EQ ((int) plainValue (entry.paramId), wanted);
    }

    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (Incoming, MessagesThatNameNothingChangeNothing)
{
    // Covers unknown addresses and parameter numbers, non-System-Exclusive messages, System
    // Exclusive messages shorter than eight bytes, and other makers' messages.
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] =
    {
        { "FM depth on 0x11",              sysex (0x11, 14, 0x01, 0x00) },
        { "FM depth on 0x13",              sysex (0x13, 14, 0x01, 0x00) },
        { "oscillator instance 4",         sysex (0x14, 8, 0x01, 0x00) },
        { "oscillator param 17",           sysex (0x10, 17, 0x01, 0x00) },
        { "filter param 4",                sysex (0x20, 4, 0x01, 0x00) },
        { "filter param 8",                sysex (0x20, 8, 0x01, 0x00) },
        { "section 3",                     sysex (0x30, 0, 0x01, 0x00) },
        { "modulation instance 4",         sysex (0x44, 0, 0x01, 0x00) },
        { "modulation param 2",            sysex (0x40, 2, 0x00, 0x05) },
        { "modulation param 7",            sysex (0x40, 7, 0x00, 0x05) },
        { "envelope instance 2",           sysex (0x52, 0, 0x01, 0x00) },
        { "envelope param 7",              sysex (0x50, 7, 0x01, 0x00) },
        { "LFO instance 2",                sysex (0x62, 0, 0x01, 0x00) },
        { "LFO param 6",                   sysex (0x60, 6, 0x00, 0x01) },
        { "address 0x70",                  sysex (0x70, 0, 0x01, 0x00) },
        { "address 0x75",                  sysex (0x75, 0, 0x00, 0x00) },
        { "address 0x7F",                  sysex (0x7F, 0, 0x01, 0x00) },
        { "receive request address 0x0D",  sysex (0x0D, 0, 0x00, 0x00) },
        { "system address 0x00",           sysex (0x00, 0, 0x00, 0x01) },
        { "system address 0x03",           sysex (0x03, 0, 0x00, 0x01) },
        { "slot report param 4",           sysex (0x01, 4, 0x00, 0x01) },
        { "parameter report param 5",      sysex (0x02, 5, 0x00, 0x01) },
        { "note-on",                       { 0x90, 0x40, 0x7F } },
        { "controller",                    { 0xB0, 0x07, 0x64 } },
        { "System Exclusive of 6 bytes",   { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0xF7 } },
        { "System Exclusive of 7 bytes",   { 0xF0, 0x7D, 0x00, 0x20, 0x00, 0x07, 0xF7 } },
        { "link answer of 7 bytes",        { 0xF0, 0x7D, 0x00, 0x0F, 0x00, 0x12, 0xF7 } },
        // Other devices' messages on the same cable: each would address a parameter, a report or
        // the link answer if byte 1 were not examined.
        { "time-code full frame (OSC_SLOT 4112)",  { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x10, 0x05, 0x00, 0xF7 } },
        { "universal real-time, link answer",      { 0xF0, 0x7F, 0x00, 0x0F, 0x00, 0x12, 0x34, 0xF7 } },
        { "universal non-real-time, cutoff",       { 0xF0, 0x7E, 0x7F, 0x20, 0x00, 0x07, 0x7F, 0xF7 } },
        { "universal non-real-time, report",       { 0xF0, 0x7E, 0x00, 0x02, 0x04, 0x01, 0x00, 0xF7 } },
        { "three-byte maker, FLT_AMOUNT",          { 0xF0, 0x00, 0x20, 0x20, 0x03, 0x04, 0x00, 0xF7 } },
        { "three-byte maker, long",                { 0xF0, 0x00, 0x01, 0x50, 0x02, 0x01, 0x00, 0x11, 0x22, 0x33, 0xF7 } },
        { "one-byte maker, cutoff",                { 0xF0, 0x41, 0x10, 0x20, 0x00, 0x00, 0x05, 0xF7 } },
        { "one-byte maker, modulation slot",       { 0xF0, 0x43, 0x00, 0x40, 0x04, 0x00, 0x02, 0xF7 } },
        { "maker byte 0x7C",                       { 0xF0, 0x7C, 0x00, 0x60, 0x05, 0x00, 0x01, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Snapshot of the whole state, so that any property or parameter change shows up in the
        // comparison.
        const auto before = saveState();

        receive (c.bytes);
        // Lets any write that was posted to the message thread land before the state is compared.
        runPendingMessages();

        EXPECT_EQ (saveState(), before);
        // The link fields must stay untouched as well, including for the 7-byte link answer.
        EXPECT_FALSE (processor->linkReplyReceived.load());
        EXPECT_EQ (processor->hardwareVersion.load(), 0);
        EXPECT_EQ (synth.getNumReceived(), 0);
    }
}

TEST_F (Incoming, ReportsLandInTheStateOnTheMessageThread)
{
    const struct
    {
        Bytes bytes;
        const char* property;
        int expected;
    } cases[] =
    {
        { sysex (0x01, 0, 0x00, 0x02), "MOD_SLOT",  2 },
        { sysex (0x01, 1, 0x00, 0x03), "OSC_SLOT",  3 },
        { sysex (0x01, 2, 0x00, 0x03), "EG_SLOT",   3 },
        { sysex (0x01, 3, 0x00, 0x07), "LFO_SLOT",  7 },
        { sysex (0x02, 0, 0x00, 0x09), "MOD_PARAM", 9 },
        { sysex (0x02, 1, 0x00, 0x0A), "OSC_PARAM", 10 },
        { sysex (0x02, 2, 0x00, 0x0B), "EG_PARAM",  11 },
        { sysex (0x02, 3, 0x00, 0x0C), "LFO_PARAM", 12 },
        { sysex (0x02, 4, 0x01, 0x00), "FLT_PARAM", 128 },
        { sysex (0x02, 4, 0x7F, 0x7F), "FLT_PARAM", 16383 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property);
        // The value must differ beforehand, or the wait below could succeed without the report
        // being applied.
        const auto before = property (c.property);
        ASSERT_NE (before, c.expected);

        receive (c.bytes);

        // Posted to the message thread, which is this one: nothing is written before the loop runs.
        EXPECT_EQ (property (c.property), before);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return property (c.property) == c.expected; }));
        // The report must be stored as an int property.
        EXPECT_TRUE (processor->apvts.state.getProperty (c.property).isInt());
    }

    EXPECT_EQ (synth.getNumReceived(), 0);
    EXPECT_FALSE (processor->linkReplyReceived.load());
}

TEST_F (Incoming, ReportIsWrittenUnderTheStateLock)
{
    // Records, for each write of EG_SLOT, which thread made it and whether the holder thread had
    // already finished holding the lock.
    struct Watcher final : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property == juce::Identifier ("EG_SLOT"))
            {
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                lockWasReleased = released.load();
                ++writes;
            }
        }

        // Atomic because the holder thread sets it while the message thread reads it in the
        // listener.
        std::atomic<bool> released { false };
        bool onMessageThread = false, lockWasReleased = false;
        int writes = 0;
    };

    Watcher watcher;
    processor->apvts.state.addListener (&watcher);
    std::atomic<bool> held { false };

    // Another thread holds the lock for a while: the posted write has to wait for it.
    std::thread holder ([&]
    {
        // released is set just before this lock goes out of scope, so a write that sees it true
        // came after the lock was given up.
        const juce::ScopedLock sl (processor->stateLock);
        held = true;
        juce::Thread::sleep (300);
        watcher.released = true;
    });

    // Waits until the lock is held, so the report arrives while the holder thread still has it.
    while (! held)
        std::this_thread::yield();

    // Reports EG_SLOT = 3.
    receive (sysex (0x01, 2, 0x00, 0x03));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return watcher.writes > 0; }));
    holder.join();
    // Removed before the watcher goes out of scope at the end of the test.
    processor->apvts.state.removeListener (&watcher);

    EXPECT_TRUE (watcher.onMessageThread);
    EXPECT_TRUE (watcher.lockWasReleased) << "the report was written while another thread held stateLock";
    EXPECT_EQ (property ("EG_SLOT"), 3);
}

TEST_F (Incoming, ReportRecreatesAPropertyTheRestoredStateLacked)
{
    const auto saved = saveState();
    // Restores a state whose XML lacks MOD_SLOT, so the report has no existing property to
    // overwrite.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    xml->removeAttribute ("MOD_SLOT");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_FALSE (processor->apvts.state.hasProperty ("MOD_SLOT"));

    receive (sysex (0x01, 0, 0x00, 0x01));

    EXPECT_TRUE (runMessageLoopUntil ([&] { return property ("MOD_SLOT") == 1; }));
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (Incoming, LinkAnswerFillsTheLinkFieldsAndNothingElse)
{
    const auto before = saveState();

    // Link answer: the version is 0x12 * 128 + 0x34 = 2356.
    receive (sysex (0x0F, 0x00, 0x12, 0x34));

    // The version is expected as soon as delivery is confirmed, without running the message loop.
    EXPECT_EQ (processor->hardwareVersion.load(), 2356);
    EXPECT_TRUE (processor->linkReplyReceived.load());

    // The flag is cleared by hand so that the next answer has to set it again.
    processor->linkReplyReceived = false;
    // A different parameter byte is accepted too, and the version becomes 0x23 * 128 + 0x45 =
    // 4549.
    receive (sysex (0x0F, 0x05, 0x23, 0x45));

    EXPECT_EQ (processor->hardwareVersion.load(), 4549);
    EXPECT_TRUE (processor->linkReplyReceived.load());

    // The version word is in place whenever the flag is seen.
    processor->linkReplyReceived = false;
    synth.sendLinkAnswer (1234);
    ASSERT_TRUE (synth.waitUntilDelivered());
    EXPECT_EQ (processor->hardwareVersion.load(), 1234);

    // Runs any posted messages so that a write caused by the answers would show up in the state
    // comparison.
    runPendingMessages();
    EXPECT_EQ (saveState(), before);
    // No answer to the link answer is expected on the output.
    EXPECT_EQ (synth.getNumReceived(), 0);
}
