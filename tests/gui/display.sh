# Shared by the window tests: sourced after `out` and `logFile` are set.
#   startDisplay <width>x<height>   starts Xvfb on a free display number and exports DISPLAY
#   fail <message>                  ends the test, with the program's log
#   waitFor <file> <seconds>        waits until the program has written the file, or fails
#   quitProgram                     asks the program to quit (the file quit in $out) and sets
#                                   quitStatus to its exit code; fails when it does not quit
#   appPid                          set it to the program's process; it is killed on exit

xvfbPid=""
appPid=""

cleanup()
{
    if [[ -n "$appPid" ]] && kill -0 "$appPid" 2> /dev/null; then kill -KILL "$appPid" 2> /dev/null || true; fi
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
