#include <benchmark/benchmark.h>

#include "EditorBench.h"
#include "TypefaceBenchmarks.h"
#include "support/DistinctCharacters.h"
#include "support/MessageLoop.h"
#include "widgets/StyleSheet.h"
#include "widgets/TypefaceFallback.h"
#include "BinaryData.h"

#include <cstdio>
#include <unistd.h>

/*  The typeface fallback's costs, each beside the same work with the embedded typefaces alone
    (argument "fallback" 0), which the report sets them against. The first openings run in a
    process of their own each time, so that nothing is known or open yet; their baseline is a
    process for which neither JUCE nor fontconfig finds any typeface: the embedded ones alone.
*/
namespace
{
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    /** Distinct ideographs, three bytes each. */
    juce::String ideographs (int count, int first = 0)
    {
        juce::String text;

        for (int i = first; i < first + count; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (0x4e00 + (i * 37) % 0x5000));

        return text;
    }

    /** The longest name that a preset file can carry (235 bytes): Latin, CJK, or characters that
        no typeface has (unassigned, in plane 14, four bytes each).
    */
    juce::String longestName (int script)
    {
        if (script == 0)
            return juce::String::repeatedString ("Warm Strings ", 19).substring (0, 235);

        if (script == 1)
            return ideographs (78) + "A";

        return DistinctCharacters::from (0xe0200, 58) + "abc";
    }

    long residentKilobytes()
    {
        long pages = 0, resident = 0;

        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;

            std::fclose (statm);
        }

        return resident * sysconf (_SC_PAGESIZE) / 1024;
    }

    /** The first draw of the longest name, in a typeface that has drawn nothing yet; the
        fallback, where there is one, has started (fontconfig has sorted its fonts) but opened
        nothing.
    */
    void FirstDrawOfTheLongestName (benchmark::State& state, int script)
    {
        const auto name = longestName (script);
        const auto withFallback = state.range (0) != 0;
        juce::Image image (juce::Image::ARGB, 2000, 24, true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            state.PauseTiming();
            juce::Typeface::clearTypefaceCache();
            const auto* data = BinaryData::RobotoCondensedRegular_ttf;
            const auto size = (size_t) BinaryData::RobotoCondensedRegular_ttfSize;
            juce::Typeface::Ptr typeface;

            if (withFallback)
            {
                const auto fallback = TypefaceFallback::configured();
                fallback->findTypefaceFor (0xe0200, "Roboto Condensed", "Regular");
                typeface = TypefaceFallback::withFallback (data, size, fallback);
            }
            else
            {
                typeface = juce::Typeface::createSystemTypefaceFor (data, size);
            }

            const auto font = juce::Font (typeface).withHeight (12.0f);
            image.clear (image.getBounds());
            state.ResumeTiming();

            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, name, 2.0f, 17.0f);
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            glyphs.draw (g);
        }
    }

    /** The first measure of a text of distinct characters that no typeface has, as a hostile
        state's preset name may be, in a typeface and fallback that have seen none of them: each
        is looked up once, and none adds a glyph to the embedded typeface.
    */
    void FirstMeasureOfCharactersNoTypefaceHas (benchmark::State& state)
    {
        const auto text = DistinctCharacters::from (0xe0200, (int) state.range (0));   // unassigned, in plane 14

        for (auto _ : state)
        {
            state.PauseTiming();
            const auto typeface = TypefaceFallback::withFallback (BinaryData::RobotoCondensedRegular_ttf,
                                                                  (size_t) BinaryData::RobotoCondensedRegular_ttfSize,
                                                                  TypefaceFallback::configured());
            state.ResumeTiming();

            benchmark::DoNotOptimize (typeface->getStringWidth (text));
        }
    }

    /** A first opening in a process of its own (see firstOpening): its seconds and resident memory. */
    void FirstOpening (benchmark::State& state, const char* what)
    {
        const auto withFallback = state.range (0) != 0;
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

        // For the baseline, JUCE's font folder and fontconfig's are empty: nothing lends.
        const juce::TemporaryFile conf (".conf");
        const juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        conf.getFile().replaceWithText ("<?xml version=\"1.0\"?>\n<fontconfig><dir>" + folder.getFile().getFullPathName()
                                        + "</dir><cachedir>" + folder.getFile().getFullPathName() + "</cachedir></fontconfig>\n");

        double kilobytes = 0.0;

        for (auto _ : state)
        {
            if (! withFallback)
            {
                setenv ("FONTCONFIG_FILE", conf.getFile().getFullPathName().toRawUTF8(), 1);
                setenv ("JUCE_FONT_PATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
            }

            juce::ChildProcess child;
            const auto started = child.start (juce::StringArray { program, "--first-opening", what });
            unsetenv ("FONTCONFIG_FILE");
            unsetenv ("JUCE_FONT_PATH");

            const auto output = started ? child.readAllProcessOutput() : juce::String();
            const auto fields = juce::StringArray::fromTokens (output.fromLastOccurrenceOf ("first opening:", false, false).trim(), false);

            if (fields.size() < 2)
            {
                state.SkipWithError (("the first opening gave no figures: " + output).toRawUTF8());
                return;
            }

            state.SetIterationTime (fields[0].getDoubleValue());
            kilobytes = fields[1].getDoubleValue();
        }

        state.counters["resident_MB"] = kilobytes / 1024.0;
    }

    void FirstOpeningOfTheEditorWithACjkNameCurrent (benchmark::State& state)    { FirstOpening (state, "editor"); }
    void FirstOpeningOfAListOf300PresetsNamedInCjk (benchmark::State& state)     { FirstOpening (state, "list"); }
} // namespace

int firstOpening (const juce::String& what)
{
    BenchmarkSupport::EditorBench bench (false);
    auto& presets = *bench.processor->presetManager;
    const auto current = utf8 ("ピアノ 音色 钢琴 피아노");

    if (what == "list")
        for (int i = 0; i < 300; ++i)
            presets.savePreset (ideographs (4, 4 * i) + " " + juce::String (i));

    presets.savePreset (current);

    juce::Image image (juce::Image::ARGB, 1000, 770, true, juce::SoftwareImageType());
    double seconds = 0.0;

    const auto timed = [&seconds] (auto&& work)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        work();
        seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    };

    // The editor shown once, with its first paint.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const auto openEditor = [&]
    {
        editor = bench.makeEditor();
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    };

    if (what == "editor")
    {
        timed (openEditor);
    }
    else
    {
        openEditor();
        auto& box = dynamic_cast<MyPluginAudioProcessorEditor&> (*editor).presetPanel.presetBox;
        juce::Component screen;
        screen.setBounds (0, 0, 1600, 6000);

        timed ([&]
        {
            if (auto* list = BenchmarkSupport::openPresetList (box, screen))
            {
                juce::Image listImage (juce::Image::ARGB, juce::jmax (1, list->getWidth()), juce::jmax (1, list->getHeight()), true,
                                       juce::SoftwareImageType());
                juce::Graphics g (listImage);
                list->paintEntireComponent (g, true);
            }
            else
            {
                seconds = -1.0e9;
            }
        });

        juce::PopupMenu::dismissAllActiveMenus();
        MessageLoop::runPendingMessages();
    }

    editor.reset();

    if (seconds < 0.0)
        return 1;

    std::printf ("first opening: %.6f %ld\n", seconds, residentKilobytes());
    return 0;
}

BENCHMARK_CAPTURE (FirstDrawOfTheLongestName, InLatin, 0)->ArgName ("fallback")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FirstDrawOfTheLongestName, InCjk, 1)->ArgName ("fallback")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (FirstDrawOfTheLongestName, InCharactersNoTypefaceHas, 2)->ArgName ("fallback")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Argument: the number of distinct characters.
BENCHMARK (FirstMeasureOfCharactersNoTypefaceHas)->Arg (100)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond);

BENCHMARK (FirstOpeningOfTheEditorWithACjkNameCurrent)->ArgName ("fallback")->Arg (0)->Arg (1)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
BENCHMARK (FirstOpeningOfAListOf300PresetsNamedInCjk)->ArgName ("fallback")->Arg (0)->Arg (1)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
