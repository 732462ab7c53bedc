// The editor in a desktop window, wired to the synthesizer emulator on virtual ports, for a script
// that watches it from outside through screenshots and xdotool:
//   UpdatesWindowApp <folder>
// It writes into <folder>:
//   default.png   a rendering of an editor at the default values (before anything was received)
//   expected.png  a rendering of an editor whose parameters were set directly to the burst's values
//   layout.txt    once the burst is shown: "panels x y w h" (screen area of the section panels),
//                 "knob x y" (screen centre of the filter cutoff knob) and "editor x y" (its top left)
// and, when the file <folder>/quit appears, received.txt: "changes N" (cutoff value changes made in
// the window), "received M" (messages that reached the emulator after the burst) and one line of hex
// per message. It quits by itself after two minutes.
#include "editor/PluginEditor.h"
#include "link/MidiProcessor.h"
#include "support/SynthEmulator.h"
#include "support/VirtualPorts.h"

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

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Renders an editor of a processor of its own, at the default values or at the burst's. */
    bool renderEditor (bool atBurstValues, const juce::File& file)
    {
        MyPluginAudioProcessor processor;

        if (atBurstValues)
            for (const auto& address : SynthEmulator::addressTable())
                if (auto* p = processor.apvts.getParameter (address.paramId))
                    p->setValueNotifyingHost (p->convertTo0to1 ((float) burstValue (*Controllers.find (address.paramId))));

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        return writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), file);
    }

    class MainWindow final : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (juce::Component& content)
            : DocumentWindow ("ZORV Updates Test", juce::Colours::black, 0)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&content, true);
            setTopLeftPosition (20, 20);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::quit(); }
    };
} // namespace

class UpdatesWindowApp final : public juce::JUCEApplication,
                               private juce::Timer,
                               private juce::AudioProcessorParameter::Listener
{
public:
    const juce::String getApplicationName() override    { return "ZORV Updates Test"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override
    {
        folder = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.unquoted().trim());
        folder.createDirectory();
        folder.getChildFile ("quit").deleteFile();

        MyPluginAudioProcessor::overrideStandaloneTest (false);

        ports = std::make_unique<ScopedVirtualPorts>();
        synth = std::make_unique<SynthEmulator> (ports->get());

        if (! renderEditor (false, folder.getChildFile ("default.png")) || ! renderEditor (true, folder.getChildFile ("expected.png")))
        {
            setApplicationReturnValue (1);
            quit();
            return;
        }

        processor = std::make_unique<MyPluginAudioProcessor>();
        editor.reset (dynamic_cast<MyPluginAudioProcessorEditor*> (processor->createEditor()));

        // Its tooltip would cover part of the panels in the screenshots.
        processor->tooltipWindow.setMillisecondsBeforeTipAppears (100000000);

        // No pings or device polls: the emulator is to receive nothing but what the knob sends.
        editor->controlPanel.stopTimer();
        processor->midiProcessor->openMidiOutput (synth->getOutputIndex());
        processor->midiProcessor->openMidiInput (synth->getInputIndex());

        window = std::make_unique<MainWindow> (*editor);
        cutoff = processor->apvts.getParameter ("FLT_CUTOFF");
        startTimer (50);
    }

    void shutdown() override
    {
        stopTimer();

        if (cutoff != nullptr)
            cutoff->removeListener (this);

        writeReceived();
        window.reset();
        editor.reset();
        processor.reset();
        synth.reset();
        ports.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override
    {
        ++ticks;

        if (ticks > 20 * 120 || folder.getChildFile ("quit").exists())
        {
            quit();
            return;
        }

        // Once the window is on screen: the synthesizer reports every linked parameter once.
        if (! burstSent && editor->presetPanel.isShowing() && ticks > 10)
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

    void writeLayout()
    {
        juce::Rectangle<int> panels;

        for (auto* panel : std::initializer_list<juce::Component*> { &editor->vcfPanel, &editor->vcaPanel, &editor->lfoPanel, &editor->oscsPanel,
                                                                      &editor->oscPanels[0], &editor->oscPanels[1], &editor->oscPanels[2], &editor->oscPanels[3],
                                                                      &editor->egPanels[0], &editor->egPanels[1], &editor->modTabs })
            panels = panels.isEmpty() ? panel->getScreenBounds() : panels.getUnion (panel->getScreenBounds());

        const auto knob = editor->vcfPanel.sliders[0].getScreenBounds().getCentre();
        folder.getChildFile ("layout.txt").replaceWithText ("panels " + juce::String (panels.getX()) + " " + juce::String (panels.getY()) + " "
                                                            + juce::String (panels.getWidth()) + " " + juce::String (panels.getHeight()) + "\n"
                                                            + "knob " + juce::String (knob.x) + " " + juce::String (knob.y) + "\n"
                                                            + "editor " + juce::String (editor->getScreenX()) + " " + juce::String (editor->getScreenY()) + "\n",
                                                            false, false, "\n");
    }

    void writeReceived()
    {
        if (synth == nullptr || folder == juce::File())
            return;

        juce::String text;
        const auto received = synth->getReceived();
        text << "changes " << cutoffChanges.load() << "\n" << "received " << (int) received.size() << "\n";

        for (const auto& bytes : received)
            text << SynthEmulator::toHex (bytes) << "\n";

        folder.getChildFile ("received.txt").replaceWithText (text, false, false, "\n");
    }

    void parameterValueChanged (int, float) override   { ++cutoffChanges; }
    void parameterGestureChanged (int, bool) override  {}

    juce::File folder;
    std::unique_ptr<ScopedVirtualPorts> ports;
    std::unique_ptr<SynthEmulator> synth;
    std::unique_ptr<MyPluginAudioProcessor> processor;
    std::unique_ptr<MyPluginAudioProcessorEditor> editor;
    std::unique_ptr<MainWindow> window;
    juce::RangedAudioParameter* cutoff = nullptr;
    std::atomic<int> cutoffChanges { 0 };
    int ticks = 0;
    bool burstSent = false;
};

// The shared code is built as a plug-in, so the application macros are spelt out here.
JUCE_CREATE_APPLICATION_DEFINE (UpdatesWindowApp)
JUCE_MAIN_FUNCTION_DEFINITION
