#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. Release: unit tests, VST3 host test and standalone test (CTest), then the benchmarks (the
#      VST3 bundle's among them, in its host);
#   2. Debug with AddressSanitizer and UndefinedBehaviorSanitizer: the whole unit test suite, and the
#      VST3 test host loading the bundle built the same way, for the restores of hostile state chunks;
#   3. Debug with ThreadSanitizer: the concurrent tests;
#   4. the fuzzers, for a bounded time each.
# Any failing step, and any sanitizer report, fails the run. Builds go to build/<kind>/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
suppressions="$root/tests/sanitizers"
fuzzSeconds="${ZORV_FUZZ_SECONDS:-60}"
testTimeout=1200   # seconds for one test process: a hang fails the run instead of using up its time

timings=()
xvfbPid=""
tempHome=""

step()
{
    local name="$1"
    shift
    local start=$SECONDS
    echo
    echo "==== $name"
    "$@"
    timings+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
    echo "==== $name: done in $((SECONDS - start)) s"
}

finish()
{
    local status=$?
    if [[ -n "$xvfbPid" ]]; then kill "$xvfbPid" 2> /dev/null || true; wait "$xvfbPid" 2> /dev/null || true; fi
    [[ -n "$tempHome" ]] && rm -rf "$tempHome"
    echo
    echo "==== timings"
    printf '%s\n' "${timings[@]}"
    printf '%6d s  total\n' "$SECONDS"
    [[ $status -eq 0 ]] && echo "==== all steps passed" || echo "==== FAILED (exit code $status)"
}
trap finish EXIT

# A run that printed a sanitizer report fails, whatever its exit code.
checkLog()
{
    if grep -E -n "ERROR: (AddressSanitizer|LeakSanitizer)|WARNING: ThreadSanitizer|runtime error:" "$1"; then
        echo "sanitizer report in $1" >&2
        return 1
    fi
}

startDisplay()
{
    local displayFile="$root/build/xvfb.display"
    rm -f "$displayFile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$displayFile" 2> "$root/build/xvfb.log" &
    xvfbPid=$!

    for _ in $(seq 1 100); do
        [[ -s "$displayFile" ]] && break
        sleep 0.1
    done

    [[ -s "$displayFile" ]] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' < "$displayFile")"
    echo "DISPLAY=$DISPLAY"
}

releaseBuild()
{
    cmake -S "$root" -B build/release -DCMAKE_BUILD_TYPE=Release -DZORV_BUILD_BENCHMARKS=ON
    cmake --build build/release -j "$jobs"
}

releaseTests()
{
    ctest --test-dir build/release --output-on-failure --timeout "$testTimeout"
}

benchmarks()
{
    build/release/benchmarks/ZorvBenchmarks --benchmark_min_time=0.05 --benchmark_color=false
    # The VST3 bundle in JUCE's VST3 host: its restore of a state with 10 MB of private data.
    build/release/benchmarks/ZorvHostBenchmarks_artefacts/Release/ZorvHostBenchmarks --benchmark_min_time=0.05 --benchmark_color=false
}

sanitizerBuild() # <dir> <sanitizers> <build the plug-in: ON or OFF> <target>...
{
    local dir="$1" sanitizers="$2" plugin="$3"
    shift 3
    cmake -S "$root" -B "build/$dir" -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE="$sanitizers" \
          -DZORV_BUILD_PLUGIN="$plugin" -DZORV_BUILD_BENCHMARKS=OFF
    cmake --build "build/$dir" --target "$@" -j "$jobs"
}

addressSanitizerTests()
{
    local log="$root/build/asan/ZorvTests.log"
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1:suppressions=$suppressions/asan.supp" \
    LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp" \
        timeout -k 10 "$testTimeout" build/asan/tests/ZorvTests 2>&1 | tee "$log"
    checkLog "$log"
}

# The sanitized VST3 bundle loaded by the sanitized test host: the host's restores of hostile chunks.
hostedSanitizerTests()
{
    local log="$root/build/asan/ZorvHostTests.log"
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:suppressions=$suppressions/asan.supp" \
    LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp" \
        timeout -k 10 "$testTimeout" build/asan/tests/host/ZorvHostTests_artefacts/Debug/ZorvHostTests --gtest_filter='HostedStateTrailer.*' 2>&1 | tee "$log"
    checkLog "$log"
}

threadSanitizerTests()
{
    local log="$root/build/tsan/ZorvTests.log"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp" \
        timeout -k 10 "$testTimeout" build/tsan/tests/ZorvTests --gtest_filter='*Concurrent*' 2>&1 | tee "$log"
    checkLog "$log"
}

mkdir -p build

# Every test process gets a home folder of its own; the tests that need one more give it themselves.
tempHome="$(mktemp -d "$root/build/home.XXXXXX")"
export HOME="$tempHome"

step "install missing packages" bash tools/install-deps.sh
step "start Xvfb" startDisplay
step "release build" releaseBuild
step "release tests" releaseTests
step "benchmarks" benchmarks
step "address and undefined-behaviour sanitizer build" sanitizerBuild asan address,undefined ON ZorvTests ZorvHostTests
step "address and undefined-behaviour sanitizer tests" addressSanitizerTests
step "address and undefined-behaviour sanitizer tests of the VST3 bundle in its host" hostedSanitizerTests
step "thread sanitizer build" sanitizerBuild tsan thread OFF ZorvTests
step "thread sanitizer tests" threadSanitizerTests

if [[ -f tests/fuzz/run.sh ]]; then
    step "fuzzers (${fuzzSeconds} s each)" bash tests/fuzz/run.sh "$root/build/fuzz" "$fuzzSeconds"
fi
