#!/usr/bin/env bash
# The editor in a real window on an X display of its own follows the synthesizer, and a knob moved
# with the mouse sends one message per value change:
#  1. UpdatesWindowApp shows the editor wired to the emulator, which reports every linked parameter;
#  2. a screenshot of the section panels must match a rendering of an editor whose parameters were
#     set directly (and must not match one at the default values);
#  3. xdotool drags the filter cutoff knob; the emulator must have received exactly one cutoff
#     message per value change and nothing else;
#  4. the window is hidden while the synthesizer reports every linked parameter again and a host
#     thread changes a few; shown again, the panels must match a rendering of an editor set directly
#     to those values (and not the first burst's), and coming back must write and send nothing.
#
# Usage: updates.sh <program> <output folder>
set -euo pipefail

program="$1"
out="$2/updates"
rm -rf "$out"
mkdir -p "$out"

logFile="$out/app.log"
source "$(dirname "$0")/display.sh"

startDisplay 1600x1200

# The pointer outside the window: no control is hovered, and no tooltip shows.
startProgram "$program" layout.txt 60
# Room for the last paint, and for the flashes to fade (300 ms after the last message).
sleep 1.5

read -r _ px py pw ph < <(grep '^panels' "$out/layout.txt")
read -r _ kx ky < <(grep '^knob' "$out/layout.txt")
import -window root "$out/screen.png"
convert "$out/screen.png" -crop "${pw}x${ph}+${px}+${py}" +repage "$out/shown.png"

# The same area of the renderings, which start at the editor's top-left corner.
ex=$(awk '/^editor/{print $2}' "$out/layout.txt"); ey=$(awk '/^editor/{print $3}' "$out/layout.txt")
convert "$out/expected.png" -crop "${pw}x${ph}+$((px - ex))+$((py - ey))" +repage "$out/expected-area.png"
convert "$out/default.png" -crop "${pw}x${ph}+$((px - ex))+$((py - ey))" +repage "$out/default-area.png"

differing()   # pixels that differ between two images, once both are softened so that a text one
{             # pixel higher or lower does not count
    convert "$1" -blur 0x2 "$1.soft.png"
    convert "$2" -blur 0x2 "$2.soft.png"
    compare -metric AE -fuzz 10% "$1.soft.png" "$2.soft.png" null: 2>&1 | awk '{print int($1)}' || true
}

total=$((pw * ph))
againstExpected=$(differing "$out/shown.png" "$out/expected-area.png")
againstDefault=$(differing "$out/shown.png" "$out/default-area.png")
echo "panels ${pw}x${ph}: $againstExpected pixels differ from the directly set editor, $againstDefault from the default one"
(( againstDefault > total / 100 )) || fail "the default rendering is as close as the expected one: the comparison shows nothing"
(( againstExpected * 1000 < total )) || fail "$againstExpected of $total pixels differ from an editor set directly to the values"

# Drag the cutoff knob upwards in small steps, as a person does.
xdotool mousemove "$kx" "$ky"
sleep 0.3
xdotool mousedown 1
for i in $(seq 1 12); do
    xdotool mousemove "$kx" $((ky - 4 * i))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
import -window root "$out/after-drag.png"

# Hidden, changed, shown again.
xdotool mousemove 0 0
touch "$out/hide"
waitFor "$out/shown.txt" 60
sleep 1.5
import -window root "$out/screen2.png"
convert "$out/screen2.png" -crop "${pw}x${ph}+${px}+${py}" +repage "$out/shown2.png"
convert "$out/expected2.png" -crop "${pw}x${ph}+$((px - ex))+$((py - ey))" +repage "$out/expected2-area.png"

againstSecond=$(differing "$out/shown2.png" "$out/expected2-area.png")
againstFirst=$(differing "$out/shown2.png" "$out/expected-area.png")
echo "shown again: $againstSecond pixels differ from the editor set to the new values, $againstFirst from the first burst's"
(( againstFirst > total / 100 )) || fail "the first burst's rendering is as close as the new one: the comparison shows nothing"
(( againstSecond * 1000 < total )) || fail "$againstSecond of $total pixels differ from an editor set directly to the new values: the controls kept stale values"
written=$(awk '/^written/{print $2}' "$out/shown.txt")
sent=$(awk '/^sent/{print $2}' "$out/shown.txt")
[[ "$written" -eq 0 && "$sent" -eq 0 ]] || fail "showing the window again wrote $written values or gestures and sent $sent messages"

quitProgram
[[ "$quitStatus" -eq 0 ]] || fail "the program exited with code $quitStatus"

changes=$(awk '/^changes/{print $2}' "$out/received.txt")
received=$(awk '/^received/{print $2}' "$out/received.txt")
echo "knob drag: $changes value changes, $received messages received"
(( changes > 0 )) || fail "the drag changed nothing"
[[ "$received" -eq "$changes" ]] || fail "$received messages for $changes value changes"
others=$(tail -n +3 "$out/received.txt" | grep -vic '^f0 7d 00 20 00' || true)
[[ "$others" -eq 0 ]] || fail "$others messages other than the cutoff's: $(tail -n +3 "$out/received.txt")"

echo "PASS: the window followed the burst, the knob sent one message per value change, and the hidden window caught up when shown"
