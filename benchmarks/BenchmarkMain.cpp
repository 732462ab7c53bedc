#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "TypefaceBenchmarks.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace
{
    // One eight-byte message takes 2.56 ms on a MIDI cable (80 bits at 31,250 baud); the goal is
    // that producing it costs under 0.1% of that, rounded down to 2.5 microseconds.
    constexpr double wireTimeSeconds = 8.0 * 10.0 / 31250.0;
    constexpr double goalSeconds = 2.5e-6;

    /** The usual console table, then the figures of the benchmarks that send to the synthesizer set
        against the goal. Such a benchmark tells how many messages one iteration sends with its
        "messages" counter; the others are left out of the comparison.
    */
    class GoalReporter final : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                if (run.run_type != Run::RT_Iteration || run.error_occurred)
                    continue;

                if (run.counters.count ("messages") > 0)
                    results.push_back (run);

                if (run.benchmark_name().find ("fallback:") != std::string::npos)
                    fallbackRuns[run.benchmark_name()] = run;
            }
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();

            std::printf ("\nAgainst the goal: one message in under %.1f us (0.1%% of its %.2f ms wire time)\n",
                         goalSeconds * 1.0e6, wireTimeSeconds * 1.0e3);
            std::printf ("%-44s %14s %10s %14s %12s %14s\n", "benchmark", "per iteration", "messages",
                         "per message", "of goal", "of wire time");

            for (const auto& run : results)
            {
                const auto seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
                const auto messages = (double) run.counters.at ("messages");

                // A block that sends nothing is set against the cost allowed for one message.
                const auto perMessage = messages > 0.0 ? seconds / messages : seconds;

                std::printf ("%-44s %11.3f us %10.0f %11.3f us %11.2f%% %13.4f%%\n", run.benchmark_name().c_str(),
                             seconds * 1.0e6, messages, perMessage * 1.0e6, 100.0 * perMessage / goalSeconds,
                             100.0 * perMessage / wireTimeSeconds);
            }

            reportFallback();
            std::fflush (stdout);
        }

    private:
        /** Each benchmark with the typeface fallback set against its run with the embedded
            typefaces alone ("fallback:0"), in time and, where it is measured, resident memory.
        */
        void reportFallback() const
        {
            std::printf ("\nThe typeface fallback against the embedded typefaces alone (goal: a first draw under one frame, %.1f ms)\n",
                         1000.0 / 60.0);
            std::printf ("%-70s %12s %12s %8s %12s %12s %8s\n", "benchmark", "alone", "fallback", "ratio", "alone MB",
                         "fallback MB", "ratio");

            for (const auto& [name, run] : fallbackRuns)
            {
                const auto at = name.find ("fallback:1");

                if (at == std::string::npos)
                    continue;

                auto baselineName = name;
                baselineName.replace (at, 10, "fallback:0");
                const auto baseline = fallbackRuns.find (baselineName);

                if (baseline == fallbackRuns.end())
                    continue;

                const auto milliseconds = [] (const Run& r) { return 1.0e3 * r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (r.time_unit); };
                const auto alone = milliseconds (baseline->second), with = milliseconds (run);
                auto label = baselineName.substr (0, at);

                if (! label.empty() && label.back() == '/')
                    label.pop_back();

                std::printf ("%-70s %9.3f ms %9.3f ms %8.2f", label.c_str(), alone, with, with / alone);

                if (run.counters.count ("resident_MB") > 0 && baseline->second.counters.count ("resident_MB") > 0)
                {
                    const auto aloneMB = (double) baseline->second.counters.at ("resident_MB");
                    const auto withMB = (double) run.counters.at ("resident_MB");
                    std::printf (" %12.1f %12.1f %8.2f", aloneMB, withMB, withMB / aloneMB);
                }

                std::printf ("\n");
            }
        }

        std::vector<Run> results;
        std::map<std::string, Run> fallbackRuns;
    };
} // namespace

int main (int argc, char** argv)
{
    // The processors under test need JUCE's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;

    // A first opening that a benchmark runs in a process of its own.
    if (argc == 3 && std::strcmp (argv[1], "--first-opening") == 0)
        return firstOpening (argv[2]);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
