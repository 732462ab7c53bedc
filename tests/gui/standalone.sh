#!/usr/bin/env bash
# Starts the standalone program on an X display of its own, as a person would: waits for its window,
# takes a screenshot, closes the window with its close button and checks that the program quit
# cleanly and left its default preset and saved state behind. Then starts it again with a default
# preset that it cannot read, and once more with a named pipe with no writer in its place: neither
# may stop or hold up the start, and neither is replaced. Then with a last state whose preset name
# is 240,000 distinct code points, which no preset file can carry: the window shows as fast as ever,
# and the state it saves names no preset. Last, on a platform without any typeface (for JUCE and for
# fontconfig): the window shows and the program quits cleanly.
#
# Usage: standalone.sh <program> <output folder>
set -euo pipefail

program="$1"
out="$2"

startTimeout=60   # seconds for the window to appear
quitTimeout=30    # seconds for the program to exit after the close

home="$out/home-gui"
screenshot="$out/standalone.png"
unreadableScreenshot="$out/standalone-unreadable-default.png"
pipeScreenshot="$out/standalone-pipe-default.png"
longNameScreenshot="$out/standalone-long-name.png"
noTypefaceScreenshot="$out/standalone-no-typeface.png"
rm -rf "$home" "$screenshot" "$unreadableScreenshot" "$pipeScreenshot" "$longNameScreenshot" "$noTypefaceScreenshot" \
       "$out/unreadable.preset" "$out/no-typeface"
mkdir -p "$home"

logFile="$out/standalone.log"
source "$(dirname "$0")/display.sh"

startDisplay 1280x1024
echo "display $DISPLAY"

# Starts the program, waits for its window, takes the screenshot, closes the window with its close
# button and waits until the program has quit with exit code 0.
showAndClose()   # <screenshot>
{
    startStandalone "$program" "$home" "$startTimeout"
    echo "window $window: $(xdotool getwindowname "$window")"

    # Let the first paint happen before the picture is taken.
    sleep 1
    import -window root "$1"
    echo "screenshot $1"

    # There is no window manager: the close button is the one in the window's own title bar, at its
    # right end. Pressing it is the user's way to quit, and the program saves its state on the way out.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH - 18)) $((Y + 14)) click 1

    for _ in $(seq 1 $((quitTimeout * 4))); do
        kill -0 "$appPid" 2> /dev/null || break
        sleep 0.25
    done
    kill -0 "$appPid" 2> /dev/null && fail "the program did not quit within ${quitTimeout} s of the close"

    status=0
    wait "$appPid" || status=$?
    appPid=""
    [[ "$status" -eq 0 ]] || fail "the program exited with code $status"
}

showAndClose "$screenshot"

preset="$home/.vst3/presets/VelmorantSoundCo/ZORV Control/DefaultPreset.preset"
[[ -s "$preset" ]] || fail "no default preset at $preset"

settings="$home/.config/ZORV Control.settings"
[[ -f "$settings" ]] && grep -q 'filterState' "$settings" || fail "no saved state in $settings"

# A default preset holding an attribute in the form that JUCE decodes as binary data, with a byte
# count no allocation can meet: it is not read, and it stays as it is.
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<Parameters><PARAM id="FLT_CUTOFF" base64:value="-1.A"/></Parameters>\r\n' > "$preset"
cp "$preset" "$out/unreadable.preset"
showAndClose "$unreadableScreenshot"
cmp -s "$preset" "$out/unreadable.preset" || fail "the unreadable default preset was replaced"

# A named pipe with no writer as the default preset: opened as a file, it would hold the start for
# good (the window would never show). It is not read, and it stays a pipe.
rm -f "$preset"
mkfifo "$preset"
showAndClose "$pipeScreenshot"
[[ -p "$preset" ]] || fail "the pipe standing as the default preset was replaced"

# A last state named with 240,000 distinct code points that no typeface has: drawn, such a name
# held the window for minutes. It names no preset, and the state saved at the quit names none.
rm -f "$preset"
stateTool="$(dirname "$0")/settings-state.py"
python3 "$stateTool" set-name "$settings" 240000
[[ "$(python3 "$stateTool" name "$settings" | cut -d' ' -f1)" == 240000 ]] || fail "the long name was not written into $settings"
showAndClose "$longNameScreenshot"
savedName="$(python3 "$stateTool" name "$settings")"
[[ "$savedName" == "0 " ]] || fail "the state saved after a name too long for a preset file still names one: length and start $savedName"

# No typeface at all, neither in JUCE's font folders nor in fontconfig's: the embedded typefaces
# draw the editor, and nothing loops looking for another.
mkdir -p "$out/no-typeface/folder"
printf '<?xml version="1.0"?>\n<fontconfig>\n  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n' \
       "$out/no-typeface/folder" "$out/no-typeface/cache" > "$out/no-typeface/fonts.conf"
export JUCE_FONT_PATH="$out/no-typeface/folder" FONTCONFIG_FILE="$out/no-typeface/fonts.conf"
showAndClose "$noTypefaceScreenshot"
unset JUCE_FONT_PATH FONTCONFIG_FILE

echo "PASS: window shown, closed, exit code 0, default preset and saved state written; started again with an unreadable default preset and with a pipe in its place, which it kept; with a last state named too long for a preset file, which it showed at once and saved naming none; and with no typeface at all"
