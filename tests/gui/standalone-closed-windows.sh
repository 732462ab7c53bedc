#!/usr/bin/env bash
# The standalone program as it ships, on an X display of its own under a window manager and with no
# compositor, so that what a closed window covered shows only once the program draws it again. The
# save dialog (a name typed, saved), a message box (a failed import, answered with Return) and the
# preset list (an entry picked with the keys) are each closed ten times in a row with the pointer
# left still on the LFO's sync switch. After each close, within a short wait and with the pointer
# not moved, the screen must show the editor as it shows after the pointer has moved (nothing of the
# closed window stays), and a click where the pointer rests must switch the switch at once.
# Every check runs; the test fails at the end with each one that did not hold.
#
# Usage: standalone-closed-windows.sh <program> <output folder>
set -euo pipefail

program="$1"
out="$2/standalone-closed-windows"
rm -rf "$out"
mkdir -p "$out"

logFile="$out/app.log"
source "$(dirname "$0")/display.sh"

rounds=10
drawWait=1        # seconds that the screen may take to show the editor again after a close
clickWait=1       # seconds that a click may take to show on the switch
syncSwitch=(866 600 36 20)   # the LFO's sync switch in the editor: x y width height

startDisplay 1280x1024
startWindowManager

home="$out/home"
mkdir -p "$home/Desktop"
# No preset: the import of it fails and says so in a message box.
echo "not a preset" > "$home/Desktop/broken.preset"

xdotool mousemove 0 0
startStandalone "$program" "$home" 60
sleep 1.5
standaloneEditor

switchX=$((editorX + syncSwitch[0] + syncSwitch[2] / 2))
switchY=$((editorY + syncSwitch[1] + syncSwitch[3] / 2))
editorCrop="1000x770+$editorX+$editorY"
switchCrop="${syncSwitch[2]}x${syncSwitch[3]}+${syncSwitch[0]}+${syncSwitch[1]}"   # within the editor's picture

# The editor's picture. The second file is given the picture without what a click on the switch
# changes: the switch, and the preset box, which then marks the sound as edited.
editorShot()   # <file> [<file without what the click changes>]
{
    import -window root -crop "$editorCrop" +repage "$1"
    [[ $# -lt 2 ]] || convert "$1" -fill black \
        -draw "rectangle ${syncSwitch[0]},${syncSwitch[1]} $((syncSwitch[0] + syncSwitch[2] - 1)),$((syncSwitch[1] + syncSwitch[3] - 1))" \
        -draw "rectangle 700,20 849,39" "$2"
}

switchOf()   # <editor picture> <file>
{
    convert "$1" -crop "$switchCrop" +repage "$2"
}

# Opens a file dialog with a click on the preset bar's button, types the text into its file field
# and closes it with Return, the pointer resting on the switch.
answerFileDialog()   # <button's x in the editor> <title> <text>
{
    standaloneEditor
    click $((editorX + $1)) $((editorY + 30))
    typeIntoFileDialog "$2" "$3" || return 1
    xdotool mousemove "$switchX" "$switchY"
    sleep 0.3
    xdotool key Return
    waitForDialogToClose "$2"
}

# What must hold once a window has closed, the pointer resting on the switch since before the close.
checkAfterClose()   # <name> <what closed>
{
    local still="$out/$1-still.png" stillRest="$out/$1-still-rest.png" clicked="$out/$1-clicked.png"
    local moved="$out/$1-moved.png" movedRest="$out/$1-moved-rest.png"

    sleep "$drawWait"
    editorShot "$still" "$stillRest"

    # The click comes with no move: all that reaches the program is the button.
    xdotool click 1
    sleep "$clickWait"
    editorShot "$clicked"

    # A move to the window's title bar and back, after which the program has handled everything.
    xdotool mousemove $((editorX + 400)) $((editorY - 15))
    sleep 0.3
    xdotool mousemove "$switchX" "$switchY"
    sleep 0.7
    editorShot "$moved" "$movedRest"

    switchOf "$still" "$out/$1-switch-still.png"
    switchOf "$clicked" "$out/$1-switch-clicked.png"
    switchOf "$moved" "$out/$1-switch-moved.png"

    if differs "$stillRest" "$movedRest"; then
        problem "after $2, the screen did not show the editor within $drawWait s with the pointer still ($still, against $moved after a move)"
    elif ! differs "$out/$1-switch-still.png" "$out/$1-switch-moved.png"; then
        problem "after $2, a click on the LFO's sync switch did not switch it ($moved)"
    elif differs "$out/$1-switch-clicked.png" "$out/$1-switch-moved.png"; then
        problem "after $2, a click on the LFO's sync switch showed only after the pointer moved ($clicked, against $moved)"
    else
        echo "after $2: the editor shows again and answers the click"
    fi
}

# The preset bar's controls, in the editor: the save and the import button (x), the preset box (x y).
saveButtonX=910
importButtonX=940
presetBox=(775 30)

for round in $(seq 1 "$rounds"); do
    answerFileDialog "$saveButtonX" "Please enter the name of the preset to save" "saved-$round" \
        && checkAfterClose "save-$round" "the save dialog ($round)"
    [[ -f "$home/.vst3/presets/VelmorantSoundCo/ZORV Control/saved-$round.preset" ]] \
        || problem "the name typed into the save dialog ($round) saved no preset"
done

for round in $(seq 1 "$rounds"); do
    answerFileDialog "$importButtonX" "Please select the preset to load" "broken.preset" || continue
    if waitForDialog "The preset could not be imported"; then
        xdotool key Return
        waitForDialogToClose "The preset could not be imported"
        checkAfterClose "message-$round" "the message box ($round)"
    fi
done

# The list opens under the box; the pointer leaves it at once, so that the keys pick the entry.
for round in $(seq 1 "$rounds"); do
    standaloneEditor
    click $((editorX + presetBox[0])) $((editorY + presetBox[1]))
    xdotool mousemove "$switchX" "$switchY"
    if waitForWindows 2 "a click on the preset box ($round)"; then
        sleep 0.3
        for _ in $(seq 1 $((round % 3 + 1))); do
            xdotool key Down
            sleep 0.1
        done
        xdotool key Return
        waitForWindows 1 "a pick in the preset list ($round)" && checkAfterClose "list-$round" "the preset list ($round)"
    fi
done

closeStandalone

failOnProblems
echo "PASS: after its dialogs, message boxes and the preset list close, the window shows its editor again and answers a click at once"
