#!/usr/bin/env bash
# Installs what is missing, builds the standalone program (Release) and starts it.
# Arguments are passed on to the program. It needs an X display (DISPLAY).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"

bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target ZorvControl_Standalone -j "$(nproc)"

if [[ -z "${DISPLAY:-}" ]]; then
    echo "no X display: set DISPLAY, or run it on a virtual one: xvfb-run -a $0" >&2
    exit 1
fi

exec "$build/ZorvControl_artefacts/Release/Standalone/ZORV Control" "$@"
