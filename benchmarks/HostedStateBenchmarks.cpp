#include <benchmark/benchmark.h>

#include "HostedPlugin.h"
#include "StateTrailer.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** The instance's VST3 component, which the host hands the state. */
    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override   { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    /** The component's restore of one chunk, as a host hands it over in a stream of its own. */
    double secondsToRestore (Steinberg::Vst::IComponent& component, juce::MemoryBlock& chunk)
    {
        Steinberg::MemoryStream stream (chunk.getData(), (Steinberg::TSize) chunk.getSize());

        const auto start = Clock::now();
        const auto result = component.setState (&stream);
        const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();

        benchmark::DoNotOptimize (result);
        return seconds;
    }
} // namespace

// A state whose trailer holds 10 MB of distinct properties, beside the same state without a
// trailer: JUCE's VST3 wrapper takes both apart and hands the plug-in its part.
static void BM_HostedStateWithTenMegabytesOfPrivateData (benchmark::State& state)
{
    const auto instance = HostedPlugin::load();
    ComponentOf visitor;

    if (instance != nullptr)
        instance->getExtensions (visitor);

    auto* component = visitor.component;

    if (component == nullptr)
    {
        state.SkipWithError ("the bundle did not load");
        return;
    }

    instance->getParameters()[66]->setValueNotifyingHost (100.0f / 1023);   // FLT_CUTOFF
    HostedPlugin::process (*instance, {});

    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    auto plain = StateTrailer::partsOf (HostedPlugin::componentChunk (hostState)).plugins;
    const auto privateData = StateTrailer::distinctProperties (10000000 / 7);   // 7 bytes a property
    auto withPrivateData = StateTrailer::withTrailer (plain, privateData, privateData.getSize());

    // The process's first block of 10 MB costs tens of milliseconds in fresh pages, whoever asks for
    // it: one restore of each before timing, so that both are timed as every later one runs.
    secondsToRestore (*component, plain);
    secondsToRestore (*component, withPrivateData);

    double plainSeconds = 0.0, withPrivateDataSeconds = 0.0, copySeconds = 0.0;

    for (auto _ : state)
    {
        plainSeconds += secondsToRestore (*component, plain);
        withPrivateDataSeconds += secondsToRestore (*component, withPrivateData);

        // What reading the chunk's bytes takes at the least: one copy into a new block.
        const auto start = Clock::now();
        juce::MemoryBlock copied (withPrivateData.getData(), withPrivateData.getSize());
        benchmark::DoNotOptimize (copied.getData());
        copySeconds += std::chrono::duration<double> (Clock::now() - start).count();
    }

    const auto iterations = (double) state.iterations();
    state.counters["plain_ms"] = 1.0e3 * plainSeconds / iterations;
    state.counters["private_data_ms"] = 1.0e3 * withPrivateDataSeconds / iterations;
    state.counters["copy_ms"] = 1.0e3 * copySeconds / iterations;
    state.counters["private_data_MB"] = (double) privateData.getSize() / 1.0e6;
    state.counters["ratio"] = withPrivateDataSeconds / plainSeconds;
}
BENCHMARK (BM_HostedStateWithTenMegabytesOfPrivateData)->UseRealTime()->Unit (benchmark::kMillisecond);
