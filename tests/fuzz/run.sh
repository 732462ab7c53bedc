#!/bin/bash
# Builds the fuzz targets into BUILD_DIR and runs each for a bounded time on its seed corpus.
# Fails on any crash, leak, sanitizer report or failed check.
#
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -uo pipefail

build=${1:?usage: run.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-60}
source=$(cd "$(dirname "$0")/../.." && pwd)
targets=(StateChunkFuzzer PresetFileFuzzer IncomingMidiFuzzer)

cmake -S "$source" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZORV_SANITIZE=fuzzer-no-link,address,undefined \
    -DZORV_BUILD_FUZZERS=ON -DZORV_BUILD_TESTS=OFF -DZORV_BUILD_BENCHMARKS=OFF || exit 1
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" || exit 1

# New inputs go below a folder of this run's own; each fuzzer gives itself a home folder of its own.
work=$(mktemp -d /tmp/zorv-fuzz.XXXXXX)
# No display either: JUCE falls back to :0 when DISPLAY is empty, and a server that goes away ends the run.
export DISPLAY=:1999
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

status=0

for target in "${targets[@]}"; do
    echo "== $target for ${seconds}s"
    # New inputs go to a scratch corpus; the seeds in the source tree are only read.
    mkdir -p "$work/corpus-$target" "$build/fuzz-artifacts"

    [[ "$target" == IncomingMidiFuzzer ]] && dict=midi.dict || dict=xml.dict
    log="$work/$target.log"

    "$build/tests/fuzz/$target" \
        -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -max_len=65536 \
        -dict="$source/tests/fuzz/$dict" -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
        "$work/corpus-$target" "$source/tests/fuzz/corpus/$target" > "$log" 2>&1
    result=$?

    # Everything but the progress lines.
    grep -v -E '^#[0-9]+' "$log"

    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    echo "== $target: ${runs:-?} inputs, ${rate:-?} inputs a second"

    if [[ "$result" -ne 0 ]]; then
        echo "== $target FAILED (artifacts in $build/fuzz-artifacts)"
        status=1
    fi
done

rm -rf "$work"
exit $status
