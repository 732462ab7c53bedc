#include "support/Fixtures.h"

#include "core/PresetManager.h"
#include "editor/PresetPanel.h"
#include "support/MessageLoop.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace
{
    using Values = std::map<juce::String, float>;

    using MessageLoop::runPendingMessages;

    /** A plain value of the row's range that tells its writer: continuous values are 4k + mark. */
    float markedValue (const TController& row, juce::Random& random, int mark)
    {
        switch (row.kind)
        {
            case floatKind:     return (float) (4 * random.nextInt (256) + mark);
            case choiceKind:    return (float) random.nextInt (row.choices.size());
            case boolKind:      return (float) random.nextInt (2);
        }

        return 0.0f;
    }

    Values valuesInChunk (const juce::MemoryBlock& chunk)
    {
        Values values;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
            for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
                values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");

        return values;
    }

    const char* const reportProperties[2][5] = { { "MOD_SLOT", "OSC_SLOT", "EG_SLOT", "LFO_SLOT", nullptr },
                                                 { "MOD_PARAM", "OSC_PARAM", "EG_PARAM", "LFO_PARAM", "FLT_PARAM" } };

    /** Ends the process when the threads do not finish, saying how far each one got: a deadlock
        must not hang the suite.
    */
    class Watchdog
    {
    public:
        Watchdog (int seconds, std::function<std::string()> describeProgress)
            : thread ([this, seconds, describe = std::move (describeProgress)]
              {
                  std::unique_lock<std::mutex> sl (lock);

                  if (! finished.wait_for (sl, std::chrono::seconds (seconds), [this] { return done; }))
                  {
                      std::fprintf (stderr, "ConcurrentStress: the threads did not finish within %d s (deadlock?): %s\n",
                                    seconds, describe().c_str());
                      std::abort();
                  }
              })
        {
        }

        ~Watchdog()
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                done = true;
            }

            finished.notify_all();
            thread.join();
        }

    private:
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::thread thread;
    };

    /** Waits until the message thread has run everything posted to it before the call. */
    bool waitForMessageThread (int timeoutMilliseconds = 10000)
    {
        struct Marker
        {
            std::mutex lock;
            std::condition_variable reached;
            bool ran = false;
        };

        const auto marker = std::make_shared<Marker>();

        juce::MessageManager::callAsync ([marker]
        {
            const std::lock_guard<std::mutex> sl (marker->lock);
            marker->ran = true;
            marker->reached.notify_all();
        });

        std::unique_lock<std::mutex> sl (marker->lock);
        return marker->reached.wait_for (sl, std::chrono::milliseconds (timeoutMilliseconds), [&] { return marker->ran; });
    }
} // namespace

/** The synthesizer floods the input while the message thread loads presets and a host thread
    automates parameters and saves and restores the state.
*/
class ConcurrentStress : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        openOutput();
        openInput();
        ASSERT_TRUE (link().hasOutput());
        ASSERT_TRUE (link().hasInput());

        // Preset files whose continuous values all end in 3 (mod 4).
        juce::Random random (3);

        for (int i = 0; i < numPresets; ++i)
        {
            juce::XmlElement root ("Parameters");
            Values values;

            for (const auto& row : Controllers)
            {
                values[row.paramId] = markedValue (row, random, 3);
                auto* child = root.createNewChildElement ("PARAM");
                child->setAttribute ("id", row.paramId);
                child->setAttribute ("value", values[row.paramId]);
            }

            const auto name = "Stress" + juce::String (i);
            ASSERT_TRUE (root.writeTo (PresetManager::defaultDirectory.getChildFile (name + ".preset")));
            presetValues.push_back (values);
        }
    }

    void TearDown() override
    {
        for (int i = 0; i < numPresets; ++i)
            PresetManager::defaultDirectory.getChildFile ("Stress" + juce::String (i) + ".preset").deleteFile();

        ProcessorFixture::TearDown();
    }

    static constexpr int numPresets = 4;
    std::vector<Values> presetValues;
};

TEST_F (ConcurrentStress, InputPresetsAutomationAndStateTogether)
{
    // Each thread does at least this much, and goes on while the others are still busy.
    constexpr int minIncoming = 6000, minAutomation = 1500, minLoads = 40, stateEvery = 50;
    std::atomic<int> writersRunning { 2 }, numIncoming { 0 }, numAutomation { 0 }, numLoads { 0 };
    std::atomic<bool> stop { false }, draining { false };

    const Watchdog watchdog (300, [&]
    {
        return std::to_string (numIncoming) + " incoming, " + std::to_string (numAutomation) + " automation, "
             + std::to_string (numLoads) + " loads, " + std::to_string (writersRunning) + " writers running"
             + (stop ? ", stopping" : "") + (draining ? ", the message thread running its messages" : "");
    });

    // What each writer wrote last, read once the writers have finished.
    Values incomingLast, automationLast;
    std::map<juce::String, int> reportedLast;
    juce::MemoryBlock lastRestored;
    int lastLoaded = -1;

    // Loads and restores take turns under the state lock, and count 2k + 1 while the k-th one
    // applies and 2k + 2 once it is done. Edits note the count when they begin and once they are
    // over, so that the end tells whether an edit came after the last apply, or none overlapped it.
    std::atomic<int> applies { 0 }, latestEditStart { -1 }, latestEditEnd { -1 };
    juce::String lastAppliedName;
    bool lastAppliedMarked = false;

    const auto apply = [&] (const std::function<void()>& replace, const juce::String& name, bool marked)
    {
        const juce::ScopedLock sl (processor->stateLock);
        ++applies;
        replace();
        lastAppliedName = name;
        lastAppliedMarked = marked;
        ++applies;
    };

    const auto noteEdit = [] (std::atomic<int>& latest, int count)
    {
        for (auto seen = latest.load(); seen < count && ! latest.compare_exchange_weak (seen, count);) {}
    };

    // The synthesizer: parameter messages with continuous values ending in 1, and reports.
    std::thread synthesizer ([&]
    {
        juce::Random random (1);
        const auto& table = SynthEmulator::addressTable();

        // Whether a message changes a value is not known here: a batch only counts as overlapping
        // until the input thread has applied all of it.

        for (int i = 0; i < minIncoming || ! stop; ++i, ++numIncoming)
        {
            // A flood, but one that the input thread and the message thread keep up with while the
            // others run: the message thread runs its messages until none is left, and the reports
            // post one each, so a flood it never caught up with would keep it from ever stopping.
            if (i % 500 == 499)
            {
                synth.waitUntilDelivered();
                noteEdit (latestEditEnd, applies.load());
                waitForMessageThread();
            }

            if (i % 10 == 9)
            {
                const auto kind = random.nextInt (2);
                const auto param = random.nextInt (kind == 0 ? 4 : 5);
                const auto number = random.nextInt (128);

                if (kind == 0)
                    synth.sendSlotReport (param, number);
                else
                    synth.sendParameterReport (param, number);

                reportedLast[reportProperties[kind][param]] = number;
                continue;
            }

            const auto& entry = table[(size_t) random.nextInt ((int) table.size())];
            const auto value = markedValue (*Controllers.find (entry.paramId), random, 1);
            synth.sendParameter (entry.paramId, (int) value);
            incomingLast[entry.paramId] = value;
        }

        synth.waitUntilDelivered();
        noteEdit (latestEditEnd, applies.load());
        --writersRunning;
    });

    // The host: automation with continuous values ending in 2, and saved states restored later.
    std::thread host ([&]
    {
        juce::Random random (2);
        juce::MemoryBlock saved;

        for (int i = 0; i < minAutomation || ! stop; ++i, ++numAutomation)
        {
            if (i % stateEvery == 0)
                processor->getStateInformation (saved);

            if (i % stateEvery == stateEvery / 2)
            {
                const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
                apply ([&] { processor->setStateInformation (saved.getData(), (int) saved.getSize()); },
                       xml->getStringAttribute ("presetName"), xml->getStringAttribute ("presetEdited") == "1");
                lastRestored = saved;
            }

            const auto& row = Controllers[random.nextInt (TControllers::numRows)];
            const auto value = markedValue (row, random, 2);
            auto* parameter = processor->apvts.getParameter (row.paramId);
            const auto start = applies.load();

            // A continuous value of the host's differs from every other writer's, so it changes the
            // parameter unless the host wrote that value there itself.
            const auto changes = row.kind == floatKind && processor->apvts.getRawParameterValue (row.paramId)->load() != value;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            noteEdit (latestEditEnd, applies.load());

            if (changes)
                noteEdit (latestEditStart, start);

            automationLast[row.paramId] = value;
        }

        --writersRunning;
    });

    // The message thread: preset loads, and the posted report writes, bar updates and timers in between.
    PresetPanel bar (*processor->presetManager);

    while (writersRunning > 0)
    {
        lastLoaded = numLoads % numPresets;
        const auto name = "Stress" + juce::String (lastLoaded);
        apply ([&] { processor->presetManager->loadPreset (name); }, name, false);
        ++numLoads;
        draining = true;
        runPendingMessages();
        draining = false;

        if (numLoads >= minLoads && numIncoming >= minIncoming && numAutomation >= minAutomation)
            stop = true;
    }

    synthesizer.join();
    host.join();
    ASSERT_TRUE (synth.waitUntilDelivered());
    runPendingMessages();

    // The bar names what the threads did: the preset of the last load or restore, marked when that
    // state was or an edit came after it, unmarked when no edit overlapped or followed it.
    const auto expectBarShowsWhatTheThreadsDid = [&] (const char* when)
    {
        runPendingMessages();
        const auto last = applies.load();
        const auto editAfter = latestEditStart >= last;
        const auto noEditSince = latestEditEnd <= last - 2;
        const auto shown = bar.presetBox.getText();
        SCOPED_TRACE (when + (", the last apply " + lastAppliedName.toStdString()) + (lastAppliedMarked ? ", marked" : "")
                      + (editAfter ? ", an edit after it" : noEditSince ? ", no edit since" : ", edits overlapping it"));

        if (lastAppliedMarked || editAfter)
            EXPECT_EQ (shown, lastAppliedName + " *");
        else if (noEditSince)
            EXPECT_EQ (shown, lastAppliedName);
        else
            EXPECT_TRUE (shown == lastAppliedName || shown == lastAppliedName + " *") << shown;

        EXPECT_EQ (processor->presetManager->getCurrentPreset(), lastAppliedName);
    };

    expectBarShowsWhatTheThreadsDid ("after the run");

    // Then one load with no writer left, and one edit of a host thread after it.
    lastLoaded = 1;
    apply ([&] { processor->presetManager->loadPreset ("Stress1"); }, "Stress1", false);
    expectBarShowsWhatTheThreadsDid ("after a quiet load");
    ASSERT_EQ (bar.presetBox.getText(), "Stress1");

    std::thread ([&]
    {
        const auto start = applies.load();
        auto* parameter = processor->apvts.getParameter ("FLT_CUTOFF");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
        automationLast["FLT_CUTOFF"] = 2.0f;
        noteEdit (latestEditStart, start);
        noteEdit (latestEditEnd, applies.load());
    }).join();

    expectBarShowsWhatTheThreadsDid ("after an edit on a host thread");
    ASSERT_EQ (bar.presetBox.getText(), "Stress1 *");

    // Every parameter holds what one of the writers wrote last, and the store agrees with it.
    const auto restoredValues = valuesInChunk (lastRestored);

    for (const auto& row : Controllers)
    {
        SCOPED_TRACE (row.paramId);
        const auto value = processor->apvts.getRawParameterValue (row.paramId)->load();

        EXPECT_EQ (value, plainValue (row.paramId));

        std::vector<float> candidates { presetValues[(size_t) lastLoaded].at (row.paramId) };

        for (const auto* last : std::initializer_list<const Values*> { &incomingLast, &automationLast, &restoredValues })
            if (const auto found = last->find (row.paramId); found != last->end())
                candidates.push_back (found->second);

        EXPECT_NE (std::find (candidates.begin(), candidates.end(), value), candidates.end())
            << "holds " << value << ", which no writer wrote last";
    }

    // The reports: the last one, or what the last restored state held.
    const auto restoredXml = juce::AudioProcessor::getXmlFromBinary (lastRestored.getData(), (int) lastRestored.getSize());
    ASSERT_NE (restoredXml, nullptr);

    for (const auto& [property, number] : reportedLast)
    {
        SCOPED_TRACE (property);
        const auto value = (int) processor->apvts.state.getProperty (juce::Identifier (property));
        EXPECT_TRUE (value == number || value == restoredXml->getIntAttribute (property)) << "holds " << value;
    }

    // A send-all gives one message per linked parameter, each holding the parameter's value.
    synth.clearReceived();
    std::vector<SynthEmulator::Bytes> expected;

    for (const auto& child : processor->apvts.state)
    {
        const auto paramId = child.getProperty ("id").toString();

        if (auto* value = processor->apvts.getRawParameterValue (paramId))
        {
            link().parameterChanged (paramId, value->load());

            if (const auto message = SynthEmulator::messageFor (paramId, (int) value->load()); ! message.empty())
                expected.push_back (message);
        }
    }

    EXPECT_EQ (expected.size(), 93u);
    EXPECT_EQ (synth.getReceived(), expected);
}
