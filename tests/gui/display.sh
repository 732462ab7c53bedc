# Shared by the window tests: sourced after `out` and `logFile` are set.
#   startDisplay <width>x<height>   starts Xvfb on a free display number and exports DISPLAY
#   fail <message>                  ends the test, with the program's log
#   waitFor <file> <seconds>        waits until the program has written the file, or fails
#   quitProgram                     asks the program to quit (the file quit in $out) and sets
#                                   quitStatus to its exit code; fails when it does not quit
#   startProgram <program> <file> <seconds>
#                                   starts the program on $out with the pointer outside its window,
#                                   so that no control is hovered, and waits for the file in $out
#   appPid                          the program's process; it is killed on exit
#   startWindowManager              starts openbox on the display and waits until it runs
#   startStandalone <program> <home> <seconds>
#                                   starts the standalone program with that home folder and sets
#                                   window to its window once it shows; fails when it does not
#   standaloneEditor                sets editorX and editorY to where the standalone program's
#                                   editor lies on screen, and windowX, windowY, windowWidth and
#                                   windowHeight (and xdotool's X, Y, WIDTH, HEIGHT) to its window
#   visibleWindows                  how many windows of the program show
#   waitForWindows <count> <what>   waits until that many show, or notes a problem
#   hasTheKeyboard <window>         waits until the window manager has given the window the keyboard
#   waitForDialog <title>           sets dialog to the program's window of that title once it shows
#                                   and has the keyboard, or notes a problem
#   waitForDialogToClose <title>    waits until no window of that title shows, or notes a problem
#   typeIntoFileDialog <title> <text>
#                                   types the text into the file field of JUCE's own file dialog
#   closeStandalone                 quits the standalone program with its window's close button, or
#                                   notes a problem
#   differs <image> <image>         true when any pixel differs
#   click <x> <y>                   moves the pointer there and clicks, as a person does
#   value <file> <key>              the rest of the file's first line that starts with the key
#   problem <message>               notes a check that did not hold, and goes on
#   failOnProblems                  ends the test with every one noted, if any
#   keysChangedNothing <before> <after> <what came before the keys>
#                                   notes a problem for each change between two reports of the
#                                   program (files in $out) that Return and space must not make

xvfbPid=""
appPid=""
wmPid=""
problems=()

cleanup()
{
    if [[ -n "$appPid" ]] && kill -0 "$appPid" 2> /dev/null; then kill -KILL "$appPid" 2> /dev/null || true; fi
    if [[ -n "$wmPid" ]]; then kill "$wmPid" 2> /dev/null || true; wait "$wmPid" 2> /dev/null || true; fi
    if [[ -n "$xvfbPid" ]]; then kill "$xvfbPid" 2> /dev/null || true; wait "$xvfbPid" 2> /dev/null || true; fi
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    [[ -f "$logFile" ]] && sed 's/^/  program: /' "$logFile" >&2
    exit 1
}

waitFor()   # <file> <seconds>
{
    for _ in $(seq 1 $(($2 * 10))); do
        [[ -s "$1" ]] && return 0
        kill -0 "$appPid" 2> /dev/null || fail "the program exited early"
        sleep 0.1
    done
    fail "no $1 within $2 s"
}

quitProgram()
{
    touch "$out/quit"
    for _ in $(seq 1 200); do kill -0 "$appPid" 2> /dev/null || break; sleep 0.1; done
    kill -0 "$appPid" 2> /dev/null && fail "the program did not quit"
    quitStatus=0
    wait "$appPid" || quitStatus=$?
    appPid=""
}

startDisplay()
{
    # Xvfb picks a free display number and writes it to the descriptor it is given.
    local displayFile="$out/xvfb.display"
    rm -f "$displayFile"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3> "$displayFile" 2> "$out/xvfb.log" &
    xvfbPid=$!

    for _ in $(seq 1 100); do
        [[ -s "$displayFile" ]] && break
        kill -0 "$xvfbPid" 2> /dev/null || fail "Xvfb did not start"
        sleep 0.1
    done
    [[ -s "$displayFile" ]] || fail "Xvfb gave no display number"
    export DISPLAY=":$(tr -d '[:space:]' < "$displayFile")"
}

startProgram()   # <program> <file> <seconds>
{
    xdotool mousemove 0 0
    "$1" "$out" > "$logFile" 2>&1 &
    appPid=$!
    waitFor "$out/$2" "$3"
}

# A window manager, as on a desktop: it maps, focuses and minimises windows, and gives the keyboard
# back to a window when its dialog closes. With a home folder of its own, it starts from the
# system's configuration.
startWindowManager()
{
    mkdir -p "$out/wm-home"
    HOME="$out/wm-home" openbox --sm-disable --startup "touch $out/wm-ready" > "$out/openbox.log" 2>&1 &
    wmPid=$!
    for _ in $(seq 1 100); do [[ -e "$out/wm-ready" ]] && break; sleep 0.1; done
    [[ -e "$out/wm-ready" ]] || fail "the window manager did not start"
}

startStandalone()   # <program> <home> <seconds>
{
    HOME="$2" "$1" > "$logFile" 2>&1 &
    appPid=$!
    window=""

    for _ in $(seq 1 $(($3 * 4))); do
        window=$(xdotool search --name '^ZORV Control$' 2> /dev/null | head -n 1 || true)
        [[ -n "$window" ]] && return 0
        kill -0 "$appPid" 2> /dev/null || fail "the program exited before it showed a window"
        sleep 0.25
    done

    fail "no window titled \"ZORV Control\" within $3 s"
}

# The editor fills the window below JUCE's title bar, inside a border as wide at every side.
standaloneEditor()
{
    eval "$(xdotool getwindowgeometry --shell "$window")"
    windowX=$X windowY=$Y windowWidth=$WIDTH windowHeight=$HEIGHT
    local border=$(((WIDTH - 1000) / 2))
    editorX=$((X + border))
    editorY=$((Y + HEIGHT - border - 770))
}

visibleWindows()
{
    xdotool search --onlyvisible --pid "$appPid" 2> /dev/null | wc -l
}

waitForWindows()   # <count> <what>
{
    for _ in $(seq 1 100); do
        (($(visibleWindows) == $1)) && return 0
        sleep 0.1
    done
    problem "$2: $(visibleWindows) windows show, not $1"
    return 1
}

# The keys reach a window once the window manager has given it the keyboard: after a dialog or a
# window in front of it closes, that takes it a moment.
hasTheKeyboard()   # <window>
{
    for _ in $(seq 1 100); do
        [[ "$(xdotool getwindowfocus 2> /dev/null)" == "$1" ]] && { sleep 0.3; return 0; }
        sleep 0.1
    done
    return 1
}

# As a person waits for a dialog before typing into it.
waitForDialog()   # <title>
{
    dialog=""
    for _ in $(seq 1 100); do
        dialog=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -n 1 || true)
        [[ -n "$dialog" ]] && break
        sleep 0.1
    done
    [[ -n "$dialog" ]] || { problem "no window \"$1\" showed"; return 1; }
    hasTheKeyboard "$dialog" || { problem "the window \"$1\" did not get the keyboard"; return 1; }
}

waitForDialogToClose()   # <title>
{
    for _ in $(seq 1 100); do
        [[ -z "$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null || true)" ]] && return 0
        sleep 0.1
    done
    problem "the window \"$1\" did not close"
}

# JUCE's own file dialog: its file field lies across the dialog, 63 pixels above its bottom.
typeIntoFileDialog()   # <title> <text>
{
    waitForDialog "$1" || return 1
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    click $((X + WIDTH / 2)) $((Y + HEIGHT - 63))
    xdotool key ctrl+a
    xdotool type --delay 50 "$2"
    sleep 0.3
}

# As a person quits: with the close button at the right end of the window's own title bar.
closeStandalone()
{
    standaloneEditor
    click $((windowX + windowWidth - 18)) $((windowY + 14))
    for _ in $(seq 1 100); do kill -0 "$appPid" 2> /dev/null || break; sleep 0.1; done
    if kill -0 "$appPid" 2> /dev/null; then problem "the program did not quit after its close button"; fi
}

differs()   # <image> <image>
{
    local count
    count=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    [[ "$count" != 0 ]]
}

click()   # <x> <y>
{
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

value()   # <file> <key>
{
    sed -n "s/^$2 //p" "$1" | head -n 1
}

problem()
{
    echo "problem: $*"
    problems+=("$*")
}

failOnProblems()
{
    if ((${#problems[@]} > 0)); then
        fail "$(printf '\n  %s' "${problems[@]}")"
    fi
}

# Each report holds "return <name>" and "space <name>" (what the keys reached first, - for nothing),
# "openings N" (dialogs opened), "modal M" (modal components open) and "changes C" (parameter
# changes the host heard).
keysChangedNothing()   # <report before> <report after> <what came before the keys>
{
    local before="$out/$1" after="$out/$2" returnTarget
    returnTarget="$(value "$after" return)"
    [[ "$returnTarget" != - ]] || problem "after $3, Return did not reach the window: the key check shows nothing"
    [[ "$(value "$after" space)" != - || "$(value "$after" modal)" != 0 ]] \
        || problem "after $3, space did not reach the window: the key check shows nothing"
    [[ "$(value "$after" openings)" == "$(value "$before" openings)" ]] \
        || problem "after $3, the keys opened the dialog again: Return reached \"$returnTarget\" first"
    [[ "$(value "$after" modal)" == 0 ]] || problem "after $3, $(value "$after" modal) modal components are open after the keys"
    [[ "$(value "$after" changes)" == "$(value "$before" changes)" ]] \
        || problem "after $3, the keys changed parameters ($(value "$before" changes) changes before, $(value "$after" changes) after): Return reached \"$returnTarget\" first"
}
