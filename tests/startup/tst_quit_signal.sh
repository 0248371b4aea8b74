#!/bin/sh
# The reader ended by SIGTERM keeps its session: start it on a text file under a virtual
# display, turn a page with the volume key, send SIGTERM; started again with no argument
# it reopens that page, and ends in order also on SIGHUP and SIGINT.
# Usage: tst_quit_signal.sh BVRVIEWER
exe=${1:?usage: $0 BVRVIEWER}
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "SKIP: no $tool (scripts/deps.sh test installs it)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
seq 1 6000 >"$tmp/book.txt" # six pages

cat >"$tmp/inner.sh" <<'INNER'
exe=$1 tmp=$2
export HOME="$tmp"
unset QT_QPA_PLATFORM
config="$tmp/.bvrviewer/config.ini"

# Starts the reader and waits for its window, with the splash screen gone (a key would
# go to the splash); the pid goes to $pid. A job that a script starts in the background
# ignores SIGINT, and so does the reader then: it gets SIGINT back as a terminal has it.
start() {
    env --default-signal=INT "$exe" "$@" >>"$tmp/log" 2>&1 &
    pid=$!
    for i in $(seq 300); do
        if xdotool search --onlyvisible --name '^BVR Viewer$' >/dev/null 2>&1 &&
            [ "$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)" -eq 1 ]; then
            sleep 1
            return 0
        fi
        sleep 0.1
    done
    echo "FAIL: no window"; cat "$tmp/log"; kill -9 $pid; exit 1
}

# Sends the signal and expects an exit of the reader's own.
stop() {
    kill -$1 $pid
    wait $pid
    status=$?
    [ $status -eq 0 ] || { echo "FAIL: exit status $status after SIG$1"; cat "$tmp/log"; exit 1; }
}

page() { sed -n 's/^page=//p' "$config" 2>/dev/null; }

start "$tmp/book.txt"
xdotool key XF86AudioLowerVolume
sleep 2
stop TERM
[ "$(page)" = 2 ] || { echo "FAIL: stored page '$(page)' after one page turn and SIGTERM"; cat "$tmp/log"; exit 1; }

for signal in HUP INT; do
    start
    stop $signal
    [ "$(page)" = 2 ] || { echo "FAIL: stored page '$(page)' after a restart and SIG$signal"; cat "$tmp/log"; exit 1; }
done
echo "PASS: tst_quit_signal"
INNER
# The server picks a free display itself (-displayfd), so that other servers started at
# the same time, by parallel tests or anyone else, never race this one for a number.
Xvfb -displayfd 3 -screen 0 480x854x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for i in $(seq 100); do
    [ -s "$tmp/display" ] && break
    sleep 0.1
done
[ -s "$tmp/display" ] || { echo "FAIL: no display"; cat "$tmp/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$tmp/display") sh "$tmp/inner.sh" "$exe" "$tmp"
