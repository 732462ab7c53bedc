#!/usr/bin/env bash
# The preset bar in a real window on an X display of its own, under a window manager, with presets
# in the real preset folder (PresetBarWindowApp):
#  1. a state restored while the window shows: the box names its preset, with its entry selected;
#  2. the window hidden while an edited state is restored, then shown: the box shows "Pad *";
#  3. the window hidden while an unedited state is restored, then shown: the box shows "Lead";
#  4. as 2 with the window minimised;
#     each one on screen (the box in a screenshot must match a rendering of a box showing that name,
#     and every other rendering must be far from that one) and in what the program reads back;
#  5. the load button clicked with xdotool, its dialog cancelled with its Cancel button, then Return
#     and space pressed over the editor: no second dialog opens, nothing stays modal, and neither a
#     parameter nor the box changes; the same keys after a click on the previous button.
# Every check runs; the test fails at the end with each one that did not hold.
#
# Usage: presets.sh <program> <output folder>
set -euo pipefail

program="$1"
out="$2/presets"
rm -rf "$out"
mkdir -p "$out"

logFile="$out/app.log"
source "$(dirname "$0")/display.sh"

# Pixels that differ between the insides of two boxes (images of the box's size), once both are
# softened, at the best of the offsets up to one pixel: where the text lands within a pixel depends
# on where a repaint starts.
distance()   # <box> <box>
{
    local w h
    read -r w h < <(identify -format '%w %h' "$2")
    convert "$1" -blur 0x1.3 -crop "$((w - 4))x$((h - 4))+2+2" +repage "$out/candidate.png"
    convert "$2" -blur 0x1.3 -crop "$((w - 6))x$((h - 6))+3+3" +repage "$out/inside.png"
    compare -metric AE -fuzz 15% -dissimilarity-threshold 100000 -subimage-search "$out/candidate.png" "$out/inside.png" null: 2>&1 \
        | awk '{print int($1)}' || true
}

# The asterisk alone is more than 10 pixels; a matching box is within a few.
matching=4
apart=10

startDisplay 1600x1200
startWindowManager

startProgram "$program" layout.txt 60
echo "states: $(paste -sd ';' "$out/chunks.txt")"
[[ "$(value "$out/chunks.txt" lead)" == '"Lead" -' ]] || problem "the Lead state, as loaded, carries $(value "$out/chunks.txt" lead) (name, edit mark)"
[[ "$(value "$out/chunks.txt" pad)" == '"Pad" "1"' ]] || problem "the Pad state, edited after its load, carries $(value "$out/chunks.txt" pad) (name, edit mark)"

step()   # <n> <text> <selected entry's text, empty for none> <rendering> <renderings the box must not match>...
{
    local n="$1" text="$2" entry="$3" expected="$4"
    shift 4
    touch "$out/go-$n"
    waitFor "$out/step-$n.txt" 30

    if grep -q '^skipped' "$out/step-$n.txt"; then
        problem "step $n: $(value "$out/step-$n.txt" skipped)"
        return
    fi

    local bx by bw bh
    read -r bx by bw bh < <(value "$out/step-$n.txt" box)
    import -window root "$out/screen-$n.png"
    convert "$out/screen-$n.png" -crop "${bw}x${bh}+${bx}+${by}" +repage "$out/box-shown-$n.png"

    local shownText shownEntry shown
    shownText="$(value "$out/step-$n.txt" text)"
    shownEntry="$(value "$out/step-$n.txt" entryText)"
    shown=$(distance "$out/box-shown-$n.png" "$out/$expected")
    echo "step $n: the box read \"$(value "$out/step-$n.txt" before)\" before, and reads \"$shownText\" (entry \"$shownEntry\"); on screen $shown pixels differ from $expected"

    [[ "$shownText" == "$text" && "$shownEntry" == "$entry" ]] \
        || problem "step $n: the box reads \"$shownText\" with entry \"$shownEntry\" selected, not \"$text\" with entry \"$entry\""
    (( shown <= matching )) || problem "step $n: on screen $shown pixels of the box differ from $expected"

    local other d
    for other in "$@"; do
        d=$(distance "$out/$other" "$out/$expected")
        echo "        $other: $d pixels differ from $expected"
        (( d >= apart )) || problem "step $n: $other is as close to $expected as the box on screen must be: the comparison shows nothing"
    done
}

step 1 "Lead" "Lead" box-Lead.png box-Pad.png
step 2 "Pad *" "" box-Pad-marked.png box-Lead.png box-Pad.png
step 3 "Lead" "Lead" box-Lead.png box-Pad.png
step 4 "Pad *" "" box-Pad-marked.png box-Lead.png box-Pad.png

pressKeys()   # <name>: Return and space, with the pointer over the editor's background
{
    xdotool mousemove "$ix" "$iy"
    sleep 0.2
    xdotool key Return
    xdotool key space
    touch "$out/$1-sent"
    waitFor "$out/$1.txt" 30
    echo "after the keys: $(paste -sd ';' "$out/$1.txt")"
}

keysChangedNothingToTheBar()   # <report before> <report after> <what came before the keys>
{
    keysChangedNothing "$@"
    [[ "$(value "$out/$2" text)" == "$(value "$out/$1" text)" ]] \
        || problem "after $3, the keys changed the box from \"$(value "$out/$1" text)\" to \"$(value "$out/$2" text)\""
}

read -r lx ly < <(value "$out/layout.txt" load)
read -r px py < <(value "$out/layout.txt" previous)
read -r ix iy < <(value "$out/layout.txt" idle)

# The load button's dialog, cancelled with its Cancel button.
click "$lx" "$ly"
waitFor "$out/dialog.txt" 30
import -window root "$out/dialog.png"
read -r cx cy < <(value "$out/dialog.txt" cancel)
click "$cx" "$cy"
waitFor "$out/closed.txt" 30
echo "dialog closed: $(paste -sd ';' "$out/closed.txt") (focus at its opening: $(value "$out/dialog.txt" focusAtOpening))"
[[ "$(value "$out/closed.txt" openings)" == 1 && "$(value "$out/closed.txt" modal)" == 0 ]] \
    || problem "the click and the cancel left $(value "$out/closed.txt" openings) dialogs opened and $(value "$out/closed.txt" modal) modal components"
[[ "$(value "$out/closed.txt" keyboard)" == 1 ]] || problem "the window did not get the keyboard back after its dialog: the key check shows nothing"
pressKeys keys-1
keysChangedNothingToTheBar closed.txt keys-1.txt "the load button's dialog"

# A button that opens no dialog.
click "$px" "$py"
waitFor "$out/clicked.txt" 30
echo "previous clicked: $(paste -sd ';' "$out/clicked.txt")"
pressKeys keys-2
import -window root "$out/after-keys.png"
keysChangedNothingToTheBar clicked.txt keys-2.txt "a click on the previous button"

quitProgram
[[ "$quitStatus" -eq 0 ]] || problem "the program exited with code $quitStatus"

failOnProblems

echo "PASS: restores named their presets on screen, marked when edited, and after the bar's buttons Return and space did nothing"
