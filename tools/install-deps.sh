#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, when any is missing.
# Installing needs root; when everything is present nothing is asked of apt.
set -euo pipefail

packages=(
    # toolchains and build tools
    cmake make pkg-config patch g++ clang libclang-rt-14-dev
    # JUCE 7 and the libraries its modules link on Linux
    juce-modules-source libasound2-dev libfreetype-dev libfontconfig1-dev libgl1-mesa-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the window tests' reading and writing of the standalone program's saved state
    python3
    # a display for the GUI tests, a window manager on it, a hand to drive it and a camera
    xvfb openbox xdotool imagemagick fonts-roboto-unhinted
    # typefaces with the Chinese, Japanese and Korean characters that the embedded ones lack
    fonts-droid-fallback fonts-lexi-gulim
    # a CJK typeface installed as a collection (.ttc), alone in the typeface tests' own font folder
    fonts-wqy-zenhei
)

missing=()

for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    echo "packages: all present"
    exit 0
fi

echo "packages missing: ${missing[*]}"

if [[ "$(id -u)" -ne 0 ]]; then
    echo "installing them needs root: run this as root, or install them first" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
