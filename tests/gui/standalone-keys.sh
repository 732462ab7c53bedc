#!/usr/bin/env bash
# The standalone program as it ships (JUCE's standalone window with its Options button), on an X
# display of its own under a window manager, played from outside with real key events: whenever the
# window is in front and no dialog or menu is open, the computer key "a" held down must show its key
# pressed on the on-screen keyboard, and released must show it up again. Checked at the start; after
# the Options menu closes with Escape, with a click outside it and with a pick (the Audio/MIDI
# settings window, closed again); after the save-state dialog (a name typed into its field, saved)
# and the load-state dialog (cancelled); after "Reset to default state"; after the window comes
# back from being minimised and from behind another window. Return, space and the arrow keys must
# never open the Options menu or another window.
# Every check runs; the test fails at the end with each one that did not hold.
#
# Usage: standalone-keys.sh <program> <output folder>
set -euo pipefail

program="$1"
out="$2/standalone-keys"
rm -rf "$out"
mkdir -p "$out"

logFile="$out/app.log"
source "$(dirname "$0")/display.sh"

editorWidth=1000
editorHeight=770
keyboardArea=(230 670 513 100)   # the on-screen keyboard in the editor: x y width height

startDisplay 1280x1024
startWindowManager

home="$out/home"
mkdir -p "$home"
xdotool mousemove 0 0
startStandalone "$program" "$home" 60
sleep 1.5

# The editor fills the window below JUCE's title bar, inside a border as wide at every side.
geometry()
{
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local border=$(((WIDTH - editorWidth) / 2))
    editorX=$((X + border))
    editorY=$((Y + HEIGHT - border - editorHeight))
    keyboardCrop="${keyboardArea[2]}x${keyboardArea[3]}+$((editorX + keyboardArea[0]))+$((editorY + keyboardArea[1]))"
    optionsX=$((X + border + 30))
    optionsY=$((Y + border + 12))
}

visibleWindows()
{
    xdotool search --onlyvisible --pid "$appPid" 2> /dev/null | wc -l
}

# Out of the way: a pointer over the keyboard lights the key it hovers.
parkPointer()
{
    xdotool mousemove 1270 1010
    sleep 0.3
}

shots=0
keyboardShot()   # <file>
{
    import -window root -crop "$keyboardCrop" +repage "$1"
}

differs()   # <image> <image>: true when any pixel differs
{
    local count
    count=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    [[ "$count" != 0 ]]
}

# Holds "a": its key must show pressed while held and up again once released.
aPlays()   # <after what>
{
    geometry
    parkPointer
    shots=$((shots + 1))
    local up="$out/$shots-up.png" held="$out/$shots-held.png" released="$out/$shots-released.png" pressed=0 ended=0
    keyboardShot "$up"
    xdotool keydown a
    for _ in $(seq 1 15); do
        sleep 0.2
        keyboardShot "$held"
        differs "$up" "$held" && { pressed=1; break; }
    done
    xdotool keyup a
    for _ in $(seq 1 15); do
        sleep 0.2
        keyboardShot "$released"
        differs "$up" "$released" || { ended=1; break; }
    done

    if ((pressed == 0)); then
        problem "after $1, the key \"a\" held down played nothing on the on-screen keyboard ($held)"
    elif ((ended == 0)); then
        problem "after $1, the note of \"a\" went on after the key was released ($released)"
    else
        echo "after $1: \"a\" plays the keyboard"
    fi
}

# Return, space and the arrows reach the window and must open nothing.
keysOpenNothing()   # <after what>
{
    parkPointer
    for key in Return space Up Down Left Right; do
        xdotool key "$key"
        sleep 0.3
        if (($(visibleWindows) != 1)); then
            problem "after $1, $key opened a window or the Options menu"
            xdotool key Escape
            sleep 0.5
        fi
    done
}

waitForWindows()   # <count> <what>
{
    for _ in $(seq 1 50); do
        (($(visibleWindows) == $1)) && return 0
        sleep 0.1
    done
    problem "$2: $(visibleWindows) windows show, not $1"
    return 1
}

# Opens the Options menu with a click on its button; the pointer then leaves the menu, so that the
# first Down selects its first item.
openOptions()
{
    geometry
    click "$optionsX" "$optionsY"
    waitForWindows 2 "a click on the Options button" || return 1
    parkPointer
}

pickOption()   # <position among the menu's items, 1 = first>
{
    openOptions || return 0
    for _ in $(seq 1 "$1"); do
        xdotool key Down
        sleep 0.1
    done
    xdotool key Return
    sleep 1
}

import -window root "$out/start.png"
aPlays "the start"
keysOpenNothing "the start"

openOptions && { xdotool key Escape; sleep 0.5; }
aPlays "the Options menu closed with Escape"
keysOpenNothing "the Options menu closed with Escape"

openOptions && { click $((editorX + 570)) $((editorY + 170)); sleep 0.5; }
aPlays "the Options menu closed with a click outside it"

pickOption 1
waitForWindows 2 "the pick of \"Audio/MIDI Settings...\"" && { xdotool key Escape; sleep 1; }
waitForWindows 1 "Escape in the Audio/MIDI settings window" || true
aPlays "the Audio/MIDI settings window closed"
keysOpenNothing "the Audio/MIDI settings window closed"

pickOption 2
if waitForWindows 2 "the pick of \"Save current state...\""; then
    # JUCE's own file dialog: its name field lies across the dialog, 63 pixels above its bottom.
    dialog=$(xdotool search --name '^Save current state$' | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    click $((X + WIDTH / 2)) $((Y + HEIGHT - 63))
    xdotool key ctrl+a
    xdotool type --delay 50 "typed-state"
    sleep 0.3
    xdotool key Return
    sleep 1
fi
waitForWindows 1 "Return in the save-state dialog" || true
[[ -n "$(find "$home" -name 'typed-state*' -print -quit)" ]] \
    || problem "the name typed into the save-state dialog saved no state file in $home"
aPlays "the save-state dialog closed"

pickOption 3
waitForWindows 2 "the pick of \"Load a saved state...\"" && { xdotool key Escape; sleep 1; }
waitForWindows 1 "Escape in the load-state dialog" || true
aPlays "the load-state dialog cancelled"

pickOption 4
waitForWindows 1 "the pick of \"Reset to default state\"" || true
aPlays "the reset to the default state"
keysOpenNothing "the reset to the default state"

xdotool windowminimize "$window"
sleep 1
xdotool windowactivate "$window"
sleep 1
aPlays "the window came back from being minimised"

display -geometry 500x400+20+20 "$out/start.png" &
otherPid=$!
sleep 2
geometry
click $((X + WIDTH / 2)) $((Y + 8))
sleep 1
aPlays "the window came back from behind another window"
kill "$otherPid" 2> /dev/null || true

import -window root "$out/end.png"

# Quit as a person does, with the close button at the right end of the window's own title bar.
geometry
click $((X + WIDTH - 18)) $((Y + 14))
for _ in $(seq 1 100); do kill -0 "$appPid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$appPid" 2> /dev/null && problem "the program did not quit after its close button"

failOnProblems
echo "PASS: the computer keys play the on-screen keyboard whenever the window is in front"
