/*
 * Tests the plug-in processor as a host drives it: its reported identity, program and bus layouts,
 * and how a parameter write reaches the host as begin, value and end gesture notifications. The
 * gesture notifications depend on whether the host is playing, whether the id is already listed in
 * gestureParameterIds, and whether the processor runs standalone. processBlock reads the play head
 * into hostIsPlaying, and the later tests rely on that flag. A processed block forwards the
 * block's MIDI events to the synthesizer emulator once the output is open, leaves the host's
 * buffer as it was and clears the audio. The processor, emulator, parameter lookup and recording
 * listener come from ProcessorFixture; the Processor class only adds helpers that run a single
 * block.
 */
#include "support/Fixtures.h"

namespace
{
    using Sequence = std::vector<std::string>;

    /** A host transport that reports what it is told. */
    class TestPlayHead final : public juce::AudioPlayHead
    {
    public:
        // Returns nothing when hasPosition is false, which the processor must treat as stopped.
        // Otherwise the position carries only the playing flag, with recording fixed at true, so
        // isPlaying is the one field that changes between blocks.
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            info.setIsPlaying (playing);
            info.setIsRecording (true);
            return info;
        }

        // Plain fields that a test flips between blocks; getPosition reads them on each call, so a
        // change takes effect at the next processed block.
        bool hasPosition = true;
        bool playing = false;
    };

    // One MIDI event reduced to its sample position and raw bytes, so that a buffer can be
    // compared before and after processing with operator==.
    struct TimedEvent
    {
        int samplePosition;
        SynthEmulator::Bytes bytes;

        bool operator== (const TimedEvent& other) const
        {
            return samplePosition == other.samplePosition && bytes == other.bytes;
        }
    };

    // Copies the events in the buffer's iteration order, which is sorted by sample position.
    // Comparing the result before and after processBlock shows whether the processor left the
    // host's buffer untouched.
    std::vector<TimedEvent> eventsOf (const juce::MidiBuffer& buffer)
    {
        std::vector<TimedEvent> events;

        for (const auto metadata : buffer)
            events.push_back ({ metadata.samplePosition, SynthEmulator::bytesOf (metadata.getMessage()) });

        return events;
    }

    // Wraps the emulator's byte vector in a MidiMessage of exactly that length, so that it can be
    // added to a MidiBuffer next to ordinary messages.
    juce::MidiMessage sysex (const SynthEmulator::Bytes& bytes)
    {
        return juce::MidiMessage (bytes.data(), (int) bytes.size());
    }
} // namespace

class Processor : public ProcessorFixture
{
protected:
    // Runs one processBlock on a new two-channel buffer of numSamples samples. Callers examine
    // only the side effects on MIDI, the emulator and hostIsPlaying, not the audio.
    void processOneBlock (juce::MidiBuffer& midi, int numSamples = 64)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        processor->processBlock (audio, midi);
    }

    // Overload for a block with no MIDI; the empty buffer lives on this frame because processBlock
    // takes it by reference.
    void processOneBlock()
    {
        juce::MidiBuffer none;
        processOneBlock (none);
    }

    // The host-facing index of a parameter, which RecordingProcessorListener uses to key the
    // notifications it records.
    int indexOf (const juce::String& paramId) { return parameter (paramId).getParameterIndex(); }

    // One parameter id shared by the gesture tests, so that the begin, the write, the end and the
    // indexOf lookup all name the same parameter.
    static constexpr const char* gestureParameter = "FLT_CUTOFF";
};

//==============================================================================
TEST_F (Processor, IdentityAsHostsSeeIt)
{
    EXPECT_EQ (processor->getName(), "ZORV Control");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->hasEditor());

    // No input bus and exactly one output bus. ASSERT stops the test there, so getBus is never
    // asked for an output that does not exist.
    EXPECT_EQ (processor->getBusCount (true), 0);
    ASSERT_EQ (processor->getBusCount (false), 1);
    const auto* output = processor->getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());
}

TEST_F (Processor, OneProgramNamedDefault)
{
    // A host lists the program, and a program without a name fails host validation.
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");

    // Selecting the only program is accepted, and renaming it has no effect: the current program
    // stays 0 and the name is unchanged.
    processor->setCurrentProgram (0);
    processor->changeProgramName (0, "Other");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
}

TEST_F (Processor, SupportsMonoAndStereoOutputOnly)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        juce::Array<Set> inputs, outputs;
        bool supported;
    };

    // Only the output bus decides. A mono or stereo output is accepted whatever the inputs hold,
    // even a 5.1 input. A disabled output, a missing output bus, or any other channel set is
    // refused, including two discrete channels, which are not the stereo set.
    const Case cases[] =
    {
        { "mono", {}, { Set::mono() }, true },
        { "stereo", {}, { Set::stereo() }, true },
        { "stereo with an input, which is not examined", { Set::create5point1() }, { Set::stereo() }, true },
        { "disabled output", {}, { Set::disabled() }, false },
        { "no output bus", {}, {}, false },
        { "LCR", {}, { Set::createLCR() }, false },
        { "quadraphonic", {}, { Set::quadraphonic() }, false },
        { "5.1", { Set::stereo() }, { Set::create5point1() }, false },
        { "discrete 2", {}, { Set::discreteChannels (2) }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.supported);
    }
}

//==============================================================================
TEST_F (Processor, PluginWrapsEachWriteInAGesture)
{
    struct Case
    {
        const char* what;
        bool playing;
        int timesListed;
        Sequence expected;
    };

    // timesListed is how many times the id sits in gestureParameterIds before the write. While
    // playing, an open gesture is reused, so only value and end follow. While stopped, an open
    // gesture is closed first and a new one begun. Listing the id twice still gives one end before
    // the begin, and afterwards no copy remains.
    const Case cases[] =
    {
        { "playing, not listed", true,  0, { "begin", "value", "end" } },
        { "playing, listed",     true,  1, { "value", "end" } },          // the open gesture is used and closed
        { "stopped, listed",     false, 1, { "end", "begin", "value", "end" } },
        { "stopped, not listed", false, 0, { "begin", "value", "end" } },
        { "stopped, listed twice", false, 2, { "end", "begin", "value", "end" } },
    };

    const auto index = indexOf (gestureParameter);
    // Grows by 0.1 before each write, so each case writes a value different from the previous
    // case.
    float value = 0.1f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->hostIsPlaying = c.playing;

        // The gestures are opened before the recording listener exists, so their begin
        // notifications are not part of the expected sequence. Extra copies go straight into the
        // list, which makes no further notification.
        if (c.timesListed > 0)
            processor->beginParameterGesture (gestureParameter);

        for (int i = 1; i < c.timesListed; ++i)
            processor->gestureParameterIds.add (gestureParameter);

        RecordingProcessorListener host (*processor);
        value += 0.1f;
        processor->setParameterValue (gestureParameter, value);

        EXPECT_EQ (host.sequenceFor (index), c.expected);
        EXPECT_EQ (host.getEvents().size(), c.expected.size());   // no other parameter heard of it
        // The stored value is the written one scaled to a 0..1023 plain value and rounded, then
        // normalised again. For example, the first case writes 0.2, which gives 0.2 × 1023 = 204.6
        // and rounds to 205.
        EXPECT_FLOAT_EQ (parameter (gestureParameter).getValue(), parameter (gestureParameter).convertTo0to1 (
                                                                      std::round (value * 1023.0f)));
        // Whatever the case, the write leaves the id unlisted and the echo guard lowered.
        EXPECT_FALSE (processor->gestureParameterIds.contains (gestureParameter));
        EXPECT_FALSE (processor->echoGuard);
    }
}

TEST_F (Processor, PluginKeepsOtherOpenGestures)
{
    processor->beginParameterGesture ("LFO_RATE");

    processor->setParameterValue (gestureParameter, 0.25f);

    // The write closes only its own gesture, and the LFO_RATE entry opened earlier is still
    // listed. The test then ends that gesture itself, so no open gesture is left behind.
    EXPECT_EQ (processor->gestureParameterIds, juce::StringArray ("LFO_RATE"));
    processor->endParameterGesture ("LFO_RATE");
}

TEST_F (Processor, StandaloneWritesWithoutGestures)
{
    // In standalone mode a write reaches the host as a value notification alone, playing or
    // stopped. gestureParameterIds is left exactly as it was before the write, even when the id
    // was listed.
    MyPluginAudioProcessor::overrideStandaloneTest (true);
    const auto index = indexOf (gestureParameter);
    float value = 0.1f;

    for (const auto playing : { false, true })
    {
        for (const auto listed : { false, true })
        {
            SCOPED_TRACE (std::string (playing ? "playing" : "stopped") + (listed ? ", listed" : ", not listed"));
            processor->hostIsPlaying = playing;

            if (listed)
                processor->beginParameterGesture (gestureParameter);

            const auto listBefore = processor->gestureParameterIds;
            RecordingProcessorListener host (*processor);
            value += 0.1f;
            processor->setParameterValue (gestureParameter, value);

            EXPECT_EQ (host.sequenceFor (index), Sequence { "value" });
            EXPECT_EQ (processor->gestureParameterIds, listBefore);

            // Closing the gesture here gives the next iteration an empty list again.
            if (listed)
                processor->endParameterGesture (gestureParameter);
        }
    }
}

TEST_F (Processor, UnknownIdChangesNothing)
{
    openOutput();
    std::vector<float> before;

    for (auto* p : processor->getParameters())
        before.push_back (p->getValue());

    RecordingProcessorListener host (*processor);
    // An id the processor does not know is ignored outright. No parameter moves, the host hears
    // nothing, no gesture is listed, the guard stays down, and nothing reaches the emulator even
    // though the output is open.
    processor->setParameterValue ("NO_SUCH_ID", 0.5f);

    std::vector<float> after;

    for (auto* p : processor->getParameters())
        after.push_back (p->getValue());

    EXPECT_EQ (after, before);
    EXPECT_TRUE (host.getEvents().empty());
    EXPECT_TRUE (processor->gestureParameterIds.isEmpty());
    EXPECT_FALSE (processor->echoGuard);
    EXPECT_FALSE (processor->isWritingWithoutEcho());
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (Processor, ValueThatIsNotFiniteChangesNothing)
{
    openOutput();
    // Two parameters are moved first so that a wrongly accepted write would show as a change.
    // clearReceived drops whatever these writes sent.
    setPlainAsHost ("FLT_CUTOFF", 300.0f);
    setPlainAsHost ("LFO_SYNC", 1.0f);
    synth.clearReceived();

    for (const auto standalone : { false, true })
    {
        MyPluginAudioProcessor::overrideStandaloneTest (standalone);

        for (const auto* paramId : { "FLT_CUTOFF", "LFO_SYNC", "KBD_MODE" })
        {
            // Both signs of a quiet NaN and both infinities, written to a float, a bool and a
            // choice parameter, in plug-in and in standalone mode. None of them may move the
            // parameter, notify the host, open a gesture or leave the guard raised.
            for (const auto value : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
            {
                SCOPED_TRACE (juce::String (paramId) + " = " + juce::String (value) + (standalone ? " standalone" : " plug-in"));
                const auto before = processor->apvts.getParameter (paramId)->getValue();
                RecordingProcessorListener host (*processor);

                processor->setParameterValue (paramId, value);

                EXPECT_EQ (processor->apvts.getParameter (paramId)->getValue(), before);
                EXPECT_TRUE (host.getEvents().empty());
                EXPECT_TRUE (processor->gestureParameterIds.isEmpty());
                EXPECT_FALSE (processor->echoGuard);
            }
        }
    }

    // Clears the override before checking that the FLT_CUTOFF value set earlier survived every
    // refused write and that nothing was sent.
    MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
    EXPECT_EQ (plainValue ("FLT_CUTOFF"), 300.0f);
    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (Processor, GuardIsRaisedForTheWriteOnly)
{
    // A tree listener that records, at the moment the new value is announced, whether the
    // processor's echo guard is raised and whether it reports writing without echo.
    struct Probe final : public juce::AudioProcessorValueTreeState::Listener
    {
        explicit Probe (MyPluginAudioProcessor& p) : processor (p) {}

        void parameterChanged (const juce::String&, float) override
        {
            guardDuringWrite = processor.echoGuard;
            writingWithoutEcho = processor.isWritingWithoutEcho();
        }

        MyPluginAudioProcessor& processor;
        bool guardDuringWrite = false, writingWithoutEcho = false;
    };

    Probe probe (*processor);
    // The listener is removed before the probe leaves scope, so the tree keeps no pointer to the
    // stack object.
    processor->apvts.addParameterListener (gestureParameter, &probe);
    processor->setParameterValue (gestureParameter, 0.75f);
    processor->apvts.removeParameterListener (gestureParameter, &probe);

    // Both flags were raised inside the write and are lowered again once setParameterValue
    // returns.
    EXPECT_TRUE (probe.guardDuringWrite);
    EXPECT_TRUE (probe.writingWithoutEcho);
    EXPECT_FALSE (processor->echoGuard);
    EXPECT_FALSE (processor->isWritingWithoutEcho());
}

//==============================================================================
TEST_F (Processor, PlayHeadDecidesHostIsPlaying)
{
    // A stack play head; the test detaches it before the head goes out of scope.
    TestPlayHead head;
    processor->setPlayHead (&head);

    head.playing = true;
    // hostIsPlaying is refreshed during processBlock, so each change to the head is followed by
    // one block before the flag is read.
    processOneBlock();
    EXPECT_TRUE (processor->hostIsPlaying);

    // A playing host uses the open gesture and closes it: no new begin.
    processor->beginParameterGesture (gestureParameter);
    RecordingProcessorListener host (*processor);
    processor->setParameterValue (gestureParameter, 0.3f);
    EXPECT_EQ (host.sequenceFor (indexOf (gestureParameter)), (Sequence { "value", "end" }));

    head.playing = false;
    processOneBlock();
    EXPECT_FALSE (processor->hostIsPlaying);

    head.playing = true;
    head.hasPosition = false;   // a play head without a position counts as stopped
    processOneBlock();
    EXPECT_FALSE (processor->hostIsPlaying);

    // Playing with a position sets the flag to true. The following block, with no play head at
    // all, leaves it at true.
    head.hasPosition = true;
    processOneBlock();
    processor->setPlayHead (nullptr);   // without a play head the flag keeps its value
    processOneBlock();
    EXPECT_TRUE (processor->hostIsPlaying);
}

TEST_F (Processor, StandaloneIgnoresThePlayHead)
{
    MyPluginAudioProcessor::overrideStandaloneTest (true);
    TestPlayHead head;
    head.playing = true;
    processor->setPlayHead (&head);

    // The head reports playing, yet in standalone mode the block leaves the flag false.
    processOneBlock();

    EXPECT_FALSE (processor->hostIsPlaying);
    processor->setPlayHead (nullptr);
}

//==============================================================================
TEST_F (Processor, OutputIsSilent)
{
    // Filled with 0.5 so that a block that left the audio alone would fail the check. The note-on
    // shows that MIDI input produces no sound.
    juce::AudioBuffer<float> audio (2, 128);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.5f, audio.getNumSamples());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    processor->processBlock (audio, midi);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        EXPECT_EQ (audio.findMinMax (channel, 0, audio.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
}

TEST_F (Processor, ForwardsEventsInBufferOrderWhileTheBlockIsProcessed)
{
    openOutput();

    const auto sysexBytes = SynthEmulator::message (0x20, 0, 1023);
    const auto noteOn = juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90);

    juce::MidiBuffer midi;
    // Added out of order: the note-on at sample 17 goes in before the sysex at sample 3.
    midi.addEvent (noteOn, 17);
    midi.addEvent (sysex (sysexBytes), 3);
    const auto before = eventsOf (midi);

    processOneBlock (midi);

    // Both have arrived by the time the block returns, in buffer order rather than the order added.
    const auto received = synth.getReceived();
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0], sysexBytes);
    EXPECT_EQ (received[1], SynthEmulator::bytesOf (noteOn));

    // The processor forwards without consuming: the host's buffer still holds both events at their
    // own positions.
    EXPECT_EQ (eventsOf (midi), before);
    ASSERT_EQ (before.size(), 2u);
    EXPECT_EQ (before[0].samplePosition, 3);
    EXPECT_EQ (before[1].samplePosition, 17);
}

TEST_F (Processor, ForwardsEveryKindAndLength)
{
    openOutput();

    const SynthEmulator::Bytes longSysex { 0xF0, 0x7D, 0x00, 0x0D, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF7 };
    // One message of each kind, on different channels and of different lengths, so that a cut,
    // merged or reordered message would show.
    const juce::MidiMessage messages[] = { juce::MidiMessage::controllerEvent (3, 7, 100),
                                           sysex (longSysex),
                                           juce::MidiMessage::pitchWheel (2, 9000),
                                           juce::MidiMessage::noteOff (1, 64),
                                           juce::MidiMessage::programChange (16, 5) };
    juce::MidiBuffer midi;

    for (const auto& message : messages)
        midi.addEvent (message, 10);   // one sample position: the buffer keeps the order of adding

    const auto before = eventsOf (midi);
    processOneBlock (midi);

    const auto received = synth.getReceived();
    // Each message arrives whole and in the order added, byte for byte.
    ASSERT_EQ (received.size(), std::size (messages));

    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ (received[i], SynthEmulator::bytesOf (messages[i])) << "event " << i;

    EXPECT_EQ (eventsOf (midi), before);
}

TEST_F (Processor, BlockWithoutEventsSendsNothing)
{
    openOutput();

    // Two blocks with no events; the emulator must receive nothing, so forwarding sends only what
    // a buffer holds.
    processOneBlock();
    processOneBlock();

    EXPECT_EQ (synth.getNumReceived(), 0);
}

TEST_F (Processor, WithoutOutputEventsOnlyPassThrough)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (sysex (SynthEmulator::message (0x40, 4, 12)), 31);
    const auto before = eventsOf (midi);

    // The output is never opened here, so nothing reaches the emulator, and the events still pass
    // through the buffer unchanged.
    processOneBlock (midi);

    EXPECT_EQ (eventsOf (midi), before);
    EXPECT_EQ (synth.getNumReceived(), 0);
}
