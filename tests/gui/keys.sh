#!/usr/bin/env bash
# The standalone program's editor in a real window on an X display of its own, under a window
# manager (KeysWindowApp), played from outside with xdotool's pointer and keys:
#  1. for each target of the table: a click on a key of the on-screen keyboard (the focus must go
#     to the keyboard), then a click or a small drag on the target (which must show that it
#     landed), then the computer key "a" held down: the note it plays must turn on in the
#     keyboard's state and its note-on must leave through the link; then Return and space must
#     open no dialog, leave nothing modal, and change no parameter, click no button and switch no
#     modulation tab;
#  2. after a click on the keyboard, the load button clicked and its dialog cancelled with its
#     Cancel button: Return and space, the same.
# Every check runs; the test fails at the end with each one that did not hold.
#
# Usage: keys.sh <program> <output folder>
set -euo pipefail

program="$1"
out="$2/keys"
rm -rf "$out"
mkdir -p "$out"

logFile="$out/app.log"
source "$(dirname "$0")/display.sh"

# JUCE's keyboard maps "a" to C of its key octave, 6 unless set otherwise: 12 * 6.
noteOfA=72
keyboard="juce::MidiKeyboardComponent"

startDisplay 1600x1200
startWindowManager

startProgram "$program" layout.txt 60
while read -r target component; do
    problem "the point of the $target is covered by $component: clicks there show nothing of the $target"
done < <(sed -n 's/^miss //p' "$out/layout.txt")

at()   # <target>: its screen point
{
    value "$out/layout.txt" "$1"
}

requests=0
ask()   # <request>: sets answer to the file of the program's answer
{
    requests=$((requests + 1))
    echo "$1" > "$out/request.tmp"
    mv "$out/request.tmp" "$out/request-$requests"
    answer="$out/answer-$requests.txt"
    waitFor "$answer" 60
}

drag()   # <x> <y>: a small drag upwards, as a person nudges a knob or a handle
{
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    for i in 1 2 3 4; do
        xdotool mousemove "$1" $(($2 - 4 * i))
        sleep 0.05
    done
    xdotool mouseup 1
}

# Clicks a key of the keyboard; the focus must be there afterwards, or what follows shows nothing.
clickKeyboard()   # <what follows>
{
    click $(at key)
    ask settled
    [[ "$(value "$answer" focus)" == "$keyboard" ]] \
        || problem "before $1, a click on the keyboard left the focus on $(value "$answer" focus): the check shows nothing"
}

# The screen as the window first shows, and again with each target marked: where the clicks land.
import -window root "$out/screen.png"
marks=()
for target in key knob list switch handle pad tab previous load send panel background; do
    read -r x y < <(at "$target")
    marks+=(-draw "circle $x,$y $((x + 4)),$y")
done
convert "$out/screen.png" -fill none -stroke magenta "${marks[@]}" "$out/targets.png"

# Return and space must press no button and switch no tab either.
keysDidNothing()   # <report before> <report after> <what came before the keys>
{
    keysChangedNothing "$@"
    local field
    for field in buttons tab; do
        [[ "$(value "$out/$2" "$field")" == "$(value "$out/$1" "$field")" ]] \
            || problem "after $3, the keys changed $field from $(value "$out/$1" "$field") to $(value "$out/$2" "$field")"
    done
}

# target, what is done to it, what of the program's report must change when it lands (changes:
# parameter values and gestures, values: parameter values, buttons: button clicks, tab: the
# modulation tab shown, -: nothing to see), and how the checks name it; the keyboard's own row
# clicks nothing more.
steps=(
    "key        -     -       a click on the keyboard"
    "knob       click changes a click on the filter cutoff knob"
    "knob       drag  values  a drag of the filter cutoff knob"
    "list       click values  a click on a row of the filter's source list"
    "switch     click values  a click on oscillator 1's retrigger switch"
    "handle     click changes a click on an envelope pad's handle"
    "handle     drag  values  a drag of an envelope pad's handle"
    "pad        click -       a click on an envelope pad beside its handles"
    "tab        click tab     a click on the second modulation tab"
    "previous   click buttons a click on the preset bar's previous button"
    "send       click buttons a click on the control panel's send button"
    "panel      click -       a click on the control panel beside its controls"
    "background click -       a click on the editor's background"
)

for row in "${steps[@]}"; do
    read -r target action effect what <<< "$row"

    clickKeyboard "$what"
    armedAnswer="$answer"
    [[ "$action" == - ]] || { "$action" $(at "$target"); ask settled; }
    focusAfterClick="$(value "$answer" focus)"
    settledAnswer="$(basename "$answer")"
    if [[ "$effect" != - && "$(value "$answer" "$effect")" == "$(value "$armedAnswer" "$effect")" ]]; then
        problem "$what changed no $effect ($(value "$answer" "$effect") before and after): it missed the $target, and the check shows nothing"
    fi

    xdotool keydown a
    ask "held $noteOfA"
    xdotool keyup a
    played="$(value "$answer" played)"
    sent="$(value "$answer" sent)"
    echo "$what: the focus went to $focusAfterClick; \"a\" turned on notes $played in the keyboard's state and sent $sent"
    [[ " $played " == *" $noteOfA "* && " $sent " == *" $noteOfA "* ]] \
        || problem "after $what, \"a\" did not play note $noteOfA: the keyboard's state turned on ${played/#-/no note} and the link sent ${sent/#-/no note-on}, with the focus on $focusAfterClick"

    xdotool key Return
    xdotool key space
    ask keys
    echo "        Return reached $(value "$answer" return) and space $(value "$answer" space)"
    keysDidNothing "$settledAnswer" "$(basename "$answer")" "$what"
done
import -window root "$out/after-steps.png"

# The load button's dialog, cancelled with its Cancel button, then the keys.
clickKeyboard "the load button's dialog"
click $(at load)
ask dialog
import -window root "$out/dialog.png"
read -r cx cy < <(value "$answer" cancel)
if [[ "$cx" == - ]]; then
    problem "a click on the load button opened no dialog: the dialog check shows nothing"
else
    click "$cx" "$cy"
    ask closed
    closedAnswer="$(basename "$answer")"
    echo "dialog closed: $(paste -sd ';' "$answer")"
    [[ "$(value "$answer" openings)" == 1 && "$(value "$answer" modal)" == 0 ]] \
        || problem "the click and the cancel left $(value "$answer" openings) dialogs opened and $(value "$answer" modal) modal components"
    [[ "$(value "$answer" keyboard)" == 1 ]] || problem "the window did not get the keyboard back after its dialog: the key check shows nothing"

    xdotool mousemove $(at background)
    sleep 0.2
    xdotool key Return
    xdotool key space
    ask keys
    echo "after the keys: $(paste -sd ';' "$answer")"
    keysDidNothing "$closedAnswer" "$(basename "$answer")" "the load button's dialog"
fi

quitProgram
[[ "$quitStatus" -eq 0 ]] || problem "the program exited with code $quitStatus"

failOnProblems

echo "PASS: after a click on the keyboard, \"a\" played note $noteOfA through clicks and drags on every other part of the editor, and no Return or space did anything"
