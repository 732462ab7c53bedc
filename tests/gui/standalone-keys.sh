#!/usr/bin/env bash
# The standalone program as it ships (JUCE's standalone window with its Options button), on an X
# display of its own under a window manager, played from outside with real key events: whenever the
# window is in front and no dialog or menu is open, the computer key "a" held down must show its key
# pressed on the on-screen keyboard, and released must show it up again. Checked at the start; after
# the Options menu closes with Escape, with a click outside it and with a pick (the Audio/MIDI
# settings window, closed again); after the save-state dialog (a name typed into its field, saved)
# and the load-state dialog (cancelled); after "Reset to default state" (which turns off the LFO's
# sync switch that a click turned on); after the window comes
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

keyboardArea=(230 670 513 100)   # the on-screen keyboard in the editor: x y width height
syncSwitch=(866 600)             # the LFO's sync switch in the editor, 36 x 20: x y

startDisplay 1280x1024
startWindowManager

home="$out/home"
mkdir -p "$home"
xdotool mousemove 0 0
startStandalone "$program" "$home" 60
sleep 1.5

geometry()
{
    standaloneEditor
    keyboardCrop="${keyboardArea[2]}x${keyboardArea[3]}+$((editorX + keyboardArea[0]))+$((editorY + keyboardArea[1]))"
    optionsX=$((editorX + 30))
    optionsY=$((windowY + editorX - windowX + 12))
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

windowHasTheKeyboard()   # <after what>
{
    hasTheKeyboard "$window" || problem "after $1, the window manager did not give the window the keyboard"
}

# Holds "a": its key must show pressed while held and up again once released.
aPlays()   # <after what>
{
    geometry
    parkPointer
    windowHasTheKeyboard "$1"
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
    windowHasTheKeyboard "$1"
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
}

import -window root "$out/start.png"
aPlays "the start"
keysOpenNothing "the start"

openOptions && { xdotool key Escape; waitForWindows 1 "Escape in the Options menu" || true; }
aPlays "the Options menu closed with Escape"
keysOpenNothing "the Options menu closed with Escape"

openOptions && { click $((editorX + 570)) $((editorY + 170)); waitForWindows 1 "a click outside the Options menu" || true; }
aPlays "the Options menu closed with a click outside it"

pickOption 1
waitForDialog "Audio/MIDI Settings" && { xdotool key Escape; waitForDialogToClose "Audio/MIDI Settings"; }
aPlays "the Audio/MIDI settings window closed"
keysOpenNothing "the Audio/MIDI settings window closed"

pickOption 2
if typeIntoFileDialog "Save current state" "typed-state"; then
    xdotool key Return
    waitForDialogToClose "Save current state"
fi
[[ -n "$(find "$home" -name 'typed-state*' -print -quit)" ]] \
    || problem "the name typed into the save-state dialog saved no state file in $home"
aPlays "the save-state dialog closed"

pickOption 3
waitForDialog "Load a saved state" && { xdotool key Escape; waitForDialogToClose "Load a saved state"; }
aPlays "the load-state dialog cancelled"

# The LFO's sync switch, switched on with a click, shows when the reset has happened: it is off again.
geometry
syncCrop="36x20+$((editorX + syncSwitch[0]))+$((editorY + syncSwitch[1]))"
import -window root -crop "$syncCrop" +repage "$out/sync-off.png"
click $((editorX + syncSwitch[0] + 18)) $((editorY + syncSwitch[1] + 10))
parkPointer
import -window root -crop "$syncCrop" +repage "$out/sync-on.png"
differs "$out/sync-off.png" "$out/sync-on.png" || problem "a click on the LFO's sync switch did not switch it on"

pickOption 4
reset=0
for _ in $(seq 1 50); do
    import -window root -crop "$syncCrop" +repage "$out/sync-reset.png"
    differs "$out/sync-off.png" "$out/sync-reset.png" || { reset=1; break; }
    sleep 0.2
done
((reset == 1)) || problem "the pick of \"Reset to default state\" left the LFO's sync switch on"
aPlays "the reset to the default state"
keysOpenNothing "the reset to the default state"

xdotool windowminimize "$window"
waitForWindows 0 "the window minimised" || true
xdotool windowactivate "$window"
waitForWindows 1 "the window brought back" || true
sleep 0.5
aPlays "the window came back from being minimised"

display -geometry 500x400+20+20 "$out/start.png" &
otherPid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^ImageMagick' > /dev/null 2>&1 || problem "no other window showed"
sleep 1
[[ "$(xdotool getactivewindow 2> /dev/null)" != "$window" ]] || problem "the other window did not come in front of the program's"
geometry
click $((X + WIDTH / 2)) $((Y + 8))
sleep 1
aPlays "the window came back from behind another window"
kill "$otherPid" 2> /dev/null || true

import -window root "$out/end.png"

closeStandalone

failOnProblems
echo "PASS: the computer keys play the on-screen keyboard whenever the window is in front"
