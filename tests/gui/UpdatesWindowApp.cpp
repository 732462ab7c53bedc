// The editor in a desktop window, wired to the synthesizer emulator on virtual ports, for a script
// that watches it from outside through screenshots and xdotool:
//   UpdatesWindowApp <folder>
// It writes into <folder>:
//   default.png   a rendering of an editor at the default values (before anything was received)
//   expected.png  a rendering of an editor whose parameters were set directly to the burst's values
//   layout.txt    once the burst is shown: "panels x y w h" (screen area of the section panels),
//                 "knob x y" (screen centre of the filter cutoff knob) and "editor x y" (its top left)
// When the file <folder>/hide appears, it writes received.txt: "changes N" (cutoff value changes made
// in the window), "received M" (messages that reached the emulator after the burst) and one line of
// hex per message; then it hides the window, lets the synthesizer report every linked parameter again
// and a host thread change a few parameters, and shows the window again. It writes
//   expected2.png a rendering of an editor whose parameters were set directly to those values
//   shown.txt     once the window is back: "written N" (values and gestures the host heard) and
//                 "sent M" (messages that reached the emulator) while it came back
// It quits when the file <folder>/quit appears (writing received.txt then, if not yet written), or by
// itself after two minutes.
#include "editor/PluginEditor.h"
#include "link/MidiProcessor.h"
#include "support/SynthEmulator.h"
#include "support/VirtualPorts.h"
#include "WindowApp.h"

#include <thread>

namespace
{
    /** The burst's value of a parameter: away from its default in what every control shows. */
    int burstValue (const TController& row)
    {
        if (row.kind == boolKind)
            return row.defaultValue != 0.0f ? 0 : 1;

        if (row.kind == choiceKind)
            return ((int) row.defaultValue + 1) % row.choices.size();

        const auto low = (int) row.range.start, high = (int) row.range.end;
        return row.defaultValue < (float) (low + high) / 2.0f ? low + (high - low) * 4 / 5 : low + (high - low) / 5;
    }

    /** The second burst's value: away from the first burst's in what every control shows. */
    int secondBurstValue (const TController& row)
    {
        if (row.kind == boolKind || row.kind == choiceKind)
            return (int) row.defaultValue;

        const auto low = (int) row.range.start, high = (int) row.range.end;
        return low + (high - low) / 2;
    }

    /** Renders a new editor of a processor of its own, whose parameters set sets directly. */
    bool renderEditor (const std::function<void (MyPluginAudioProcessor&)>& set, const juce::File& file)
    {
        MyPluginAudioProcessor processor;
        set (processor);

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        return WindowApp::writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), file);
    }

    void setToBurst (MyPluginAudioProcessor& processor)
    {
        for (const auto& address : SynthEmulator::addressTable())
            if (auto* p = processor.apvts.getParameter (address.paramId))
                p->setValueNotifyingHost (p->convertTo0to1 ((float) burstValue (*Controllers.find (address.paramId))));
    }
} // namespace

class UpdatesWindowApp final : public WindowApp::Application,
                               private juce::Timer,
                               private juce::AudioProcessorParameter::Listener
{
public:
    const juce::String getApplicationName() override    { return "ZORV Updates Test"; }

    void initialise (const juce::String& commandLine) override
    {
        useFolderOf (commandLine);
        folder.getChildFile ("quit").deleteFile();

        MyPluginAudioProcessor::overrideStandaloneTest (false);

        ports = std::make_unique<ScopedVirtualPorts>();
        synth = std::make_unique<SynthEmulator> (ports->get());

        if (! renderEditor ([] (MyPluginAudioProcessor&) {}, folder.getChildFile ("default.png"))
            || ! renderEditor (setToBurst, folder.getChildFile ("expected.png")))
        {
            setApplicationReturnValue (1);
            quit();
            return;
        }

        shown = std::make_unique<WindowApp::ShownEditor> ("ZORV Updates Test", 0);
        shown->processor->midiProcessor->openMidiOutput (synth->getOutputIndex());
        shown->processor->midiProcessor->openMidiInput (synth->getInputIndex());
        cutoff = shown->processor->apvts.getParameter ("FLT_CUTOFF");
        startTimer (50);
    }

    void shutdown() override
    {
        stopTimer();

        if (cutoff != nullptr)
            cutoff->removeListener (this);

        if (! receivedWritten)
            writeReceived();

        shown.reset();
        synth.reset();
        ports.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
    }

private:
    void timerCallback() override
    {
        ++ticks;

        if (quitWhenAsked (ticks, 20 * 120))
            return;

        if (burstSent && ! hiddenPhaseRun && folder.getChildFile ("hide").exists())
        {
            hiddenPhaseRun = true;
            writeReceived();
            changeWhileHidden();
            return;
        }

        // Once the window is on screen: the synthesizer reports every linked parameter once.
        if (! burstSent && shown->editor->presetPanel.isShowing() && ticks > 10)
        {
            burstSent = true;

            for (const auto& address : SynthEmulator::addressTable())
                synth->sendParameter (address.paramId, burstValue (*Controllers.find (address.paramId)));

            synth->waitUntilDelivered();

            // Runs after every update the burst posted.
            juce::MessageManager::callAsync ([this]
            {
                synth->clearReceived();
                cutoff->addListener (this);
                writeLayout();
            });
        }
    }

    /** Hides the window, changes parameters from the synthesizer and from a host thread, and
        shows the window again: the controls must catch up without writing or sending anything.
    */
    void changeWhileHidden()
    {
        shown->window->setVisible (false);

        for (const auto& address : SynthEmulator::addressTable())
            synth->sendParameter (address.paramId, secondBurstValue (*Controllers.find (address.paramId)));

        synth->waitUntilDelivered();

        // The two parameters that the synthesizer does not carry, and two that it does.
        std::thread hostThread ([this]
        {
            for (const auto* id : { "AMP_VOLUME", "VIBR_RATE", "LFO_RATE", "OSC2_DETUNE" })
                if (auto* p = shown->processor->apvts.getParameter (id))
                    p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.9f : 0.1f);
        });
        hostThread.join();

        // Let what the changes posted run before the window comes back.
        juce::MessageManager::callAsync ([this]
        {
            juce::MemoryBlock state;
            shown->processor->getStateInformation (state);
            renderEditor ([&state] (MyPluginAudioProcessor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); },
                          folder.getChildFile ("expected2.png"));

            const auto eventsBefore = shown->changes.events.load();
            const auto receivedBefore = synth->getNumReceived();
            shown->window->setVisible (true);

            juce::MessageManager::callAsync ([this, eventsBefore, receivedBefore]
            {
                folder.getChildFile ("shown.txt").replaceWithText ("written " + juce::String (shown->changes.events.load() - eventsBefore) + "\n"
                                                                   + "sent " + juce::String (synth->getNumReceived() - receivedBefore) + "\n",
                                                                   false, false, "\n");
            });
        });
    }

    void writeLayout()
    {
        const auto& editor = *shown->editor;
        juce::Rectangle<int> panels;

        for (auto* panel : std::initializer_list<const juce::Component*> { &editor.vcfPanel, &editor.vcaPanel, &editor.lfoPanel, &editor.oscsPanel,
                                                                            &editor.oscPanels[0], &editor.oscPanels[1], &editor.oscPanels[2], &editor.oscPanels[3],
                                                                            &editor.egPanels[0], &editor.egPanels[1], &editor.modTabs })
            panels = panels.isEmpty() ? panel->getScreenBounds() : panels.getUnion (panel->getScreenBounds());

        const auto knob = editor.vcfPanel.sliders[0].getScreenBounds().getCentre();
        folder.getChildFile ("layout.txt").replaceWithText ("panels " + juce::String (panels.getX()) + " " + juce::String (panels.getY()) + " "
                                                            + juce::String (panels.getWidth()) + " " + juce::String (panels.getHeight()) + "\n"
                                                            + "knob " + juce::String (knob.x) + " " + juce::String (knob.y) + "\n"
                                                            + "editor " + juce::String (editor.getScreenX()) + " " + juce::String (editor.getScreenY()) + "\n",
                                                            false, false, "\n");
    }

    void writeReceived()
    {
        if (synth == nullptr || folder == juce::File())
            return;

        receivedWritten = true;

        juce::String text;
        const auto received = synth->getReceived();
        text << "changes " << cutoffChanges.load() << "\n" << "received " << (int) received.size() << "\n";

        for (const auto& bytes : received)
            text << SynthEmulator::toHex (bytes) << "\n";

        folder.getChildFile ("received.txt").replaceWithText (text, false, false, "\n");
    }

    void parameterValueChanged (int, float) override   { ++cutoffChanges; }
    void parameterGestureChanged (int, bool) override  {}

    std::unique_ptr<ScopedVirtualPorts> ports;
    std::unique_ptr<SynthEmulator> synth;
    std::unique_ptr<WindowApp::ShownEditor> shown;
    juce::RangedAudioParameter* cutoff = nullptr;
    std::atomic<int> cutoffChanges { 0 };
    int ticks = 0;
    bool burstSent = false, hiddenPhaseRun = false, receivedWritten = false;
};

// The shared code is built as a plug-in, so the application macros are spelt out here.
JUCE_CREATE_APPLICATION_DEFINE (UpdatesWindowApp)
JUCE_MAIN_FUNCTION_DEFINITION
