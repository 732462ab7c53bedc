#include <benchmark/benchmark.h>

#include "EditorBench.h"
#include "support/MessageLoop.h"
#include "widgets/StyleSheet.h"

namespace
{
    using BenchmarkSupport::EditorBench;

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
        juce::Component screen;
        screen.setBounds (0, 0, 1600, 600);

        const juce::ScopeGuard closeTheList { []
        {
            juce::PopupMenu::dismissAllActiveMenus();
            MessageLoop::runPendingMessages();
        } };

        const juce::Component::SafePointer<juce::Component> list (BenchmarkSupport::openPresetList (box, screen));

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
} // namespace

// Argument 0: the plug-in's editor (1000 x 670); 1: the standalone program's, with its keyboard (1000 x 770).
BENCHMARK (EditorBuild)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorFullPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Argument: the length of the name; the longest is as long as a restored state may make it.
BENCHMARK (MarkedNameFit)->Arg (36)->Arg (112)->Arg (1 << 20)->Unit (benchmark::kMicrosecond);

// Argument 0: a Latin name; 1: a name of CJK and Hangul characters.
BENCHMARK (PresetBoxAndListPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
