#include <benchmark/benchmark.h>

#include "editor/PluginEditor.h"
#include "link/MidiPorts.h"
#include "support/MessageLoop.h"
#include "widgets/StyleSheet.h"
#include "widgets/TypefaceFallback.h"
#include "BinaryData.h"

namespace
{
    /** No MIDI devices at all, whatever the machine has: the figures do not depend on it. */
    struct NoDevices final : public MidiPorts::Layer
    {
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override     { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override    { return {}; }

        std::unique_ptr<MidiPorts::InputPort> openInput (const juce::String&, juce::MidiInputCallback&) override    { return {}; }
        std::unique_ptr<MidiPorts::OutputPort> openOutput (const juce::String&) override                           { return {}; }
    };

    /** A processor as the plug-in or the standalone program runs it. */
    struct EditorBench
    {
        explicit EditorBench (bool standalone)
        {
            MidiPorts::installLayer (&ports);
            MyPluginAudioProcessor::overrideStandaloneTest (standalone);
            processor = std::make_unique<MyPluginAudioProcessor>();
        }

        ~EditorBench()
        {
            processor.reset();
            MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
            MidiPorts::installLayer (nullptr);
        }

        std::unique_ptr<juce::AudioProcessorEditor> makeEditor()
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

            // Its timer would ping and poll the ports in the middle of the figures.
            dynamic_cast<MyPluginAudioProcessorEditor&> (*editor).controlPanel.stopTimer();
            return editor;
        }

        NoDevices ports;
        std::unique_ptr<MyPluginAudioProcessor> processor;
    };

    void EditorBuild (benchmark::State& state)
    {
        EditorBench bench (state.range (0) != 0);

        for (auto _ : state)
        {
            auto editor = bench.makeEditor();
            benchmark::DoNotOptimize (editor.get());

            state.PauseTiming();
            editor.reset();
            state.ResumeTiming();
        }
    }

    /** One paint of the whole editor, every panel and control, into an image by JUCE's software renderer. */
    void EditorFullPaint (benchmark::State& state)
    {
        EditorBench bench (state.range (0) != 0);
        auto editor = bench.makeEditor();
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }

        // The goal is a full redraw for every frame at 60 frames a second: at least 60 of these a second.
        state.counters["paints"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }

    /** Shortening a marked name to the preset box's text area, for a name of the given length. */
    void MarkedNameFit (benchmark::State& state)
    {
        const CustomLNF lnf;
        const juce::String mark (" *");
        const auto name = juce::String::repeatedString ("Warm Strings ", (int) state.range (0) / 13 + 1).substring (0, (int) state.range (0));
        const auto text = name + mark;

        for (auto _ : state)
            benchmark::DoNotOptimize (CustomLNF::fitKeepingEnd (lnf.mainFont, text, mark, 110.0f, 0.0f));
    }

    /** One paint of the preset box and of its open pop-up list, which show a name in Latin (0) or
        in Japanese, Chinese and Korean (1), whose characters the embedded typefaces lack.
    */
    void PresetBoxAndListPaint (benchmark::State& state)
    {
        EditorBench bench (false);
        auto& presets = *bench.processor->presetManager;
        const juce::String name (state.range (0) == 0 ? juce::CharPointer_UTF8 ("Warm Strings Piano")
                                                      : juce::CharPointer_UTF8 ("ピアノ 音色 钢琴 피아노"));
        presets.savePreset (name);

        // As the editor shows them, with its look as the default.
        CustomLNF look;
        CustomLNF::setDefault (&look);

        const juce::ScopeGuard cleanUp { [&presets, &name]
        {
            CustomLNF::setDefault (nullptr);
            presets.deletePreset (name);
        } };

        PresetPanel panel (presets);
        panel.setBounds (660, 20, 400, 20);
        auto& box = panel.presetBox;

        juce::Label* label = nullptr;

        for (auto* child : box.getChildren())
            if (auto* field = dynamic_cast<juce::Label*> (child))
                label = field;

        if (label == nullptr)
        {
            state.SkipWithError ("the box has no text field");
            return;
        }

        auto menu = *box.getRootMenu();
        menu.setLookAndFeel (&box.getLookAndFeel());
        juce::Component screen;
        screen.setBounds (0, 0, 1600, 600);

        const juce::ScopeGuard closeTheList { []
        {
            juce::PopupMenu::dismissAllActiveMenus();
            MessageLoop::runPendingMessages();
        } };

        menu.showMenuAsync (box.getLookAndFeel().getOptionsForComboBoxPopupMenu (box, *label)
                                .withParentComponent (&screen)
                                .withTargetScreenArea ({ 100, 100, 150, 20 }));

        // The list is there as soon as it is shown, and is taken before the message loop runs:
        // with no window of the process in front, the loop's next look at the mouse closes it.
        const juce::Component::SafePointer<juce::Component> list (screen.getChildComponent (0));

        if (list == nullptr)
        {
            state.SkipWithError ("the list did not open");
            return;
        }

        juce::Image boxImage (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
        juce::Image listImage (juce::Image::ARGB, juce::jmax (1, list->getWidth()), juce::jmax (1, list->getHeight()), true,
                               juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics boxGraphics (boxImage);
            box.paintEntireComponent (boxGraphics, true);
            juce::Graphics listGraphics (listImage);
            list->paintEntireComponent (listGraphics, true);
        }
    }

    /** The first measure of a text of distinct characters that no typeface has, as a hostile
        project's preset name may be: each is looked for among the installed typefaces once.
    */
    void FirstMeasureOfCharactersNoTypefaceHas (benchmark::State& state)
    {
        juce::String text;

        for (int i = 0; i < state.range (0); ++i)
            text += juce::String::charToString ((juce::juce_wchar) (0xe0200 + i));   // unassigned, in plane 14

        const auto families = juce::Font::findAllTypefaceNames();

        for (auto _ : state)
        {
            // A search and a typeface of their own each time, so that nothing is known yet.
            const auto typeface = TypefaceFallback::withFallback (juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoCondensedRegular_ttf,
                                                                                                         (size_t) BinaryData::RobotoCondensedRegular_ttfSize),
                                                                  TypefaceFallback::ofFamilies (families));
            benchmark::DoNotOptimize (typeface->getStringWidth (text));
        }
    }
} // namespace

// Argument 0: the plug-in's editor (1000 x 670); 1: the standalone program's, with its keyboard (1000 x 770).
BENCHMARK (EditorBuild)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorFullPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Argument: the length of the name; the longest is as long as a restored state may make it.
BENCHMARK (MarkedNameFit)->Arg (36)->Arg (112)->Arg (1 << 20)->Unit (benchmark::kMicrosecond);

// Argument 0: a Latin name; 1: a name of CJK and Hangul characters.
BENCHMARK (PresetBoxAndListPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// Argument: the number of distinct characters.
BENCHMARK (FirstMeasureOfCharactersNoTypefaceHas)->Arg (100)->Arg (10000)->Unit (benchmark::kMillisecond);
