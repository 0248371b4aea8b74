#!/bin/sh
# Installs what is missing, builds the reader and starts it, on a document if one is given.
# Usage: scripts/run.sh [document]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
# The reader opens a window: say so before spending minutes on a build that cannot show it.
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
    get=""
    command -v xvfb-run >/dev/null 2>&1 || get=" (to get xvfb-run, as root: apt-get update && apt-get install -y --no-install-recommends xvfb xauth)"
    echo "run.sh: no display: start it from a desktop session, or without one as: xvfb-run -s '-screen 0 480x854x24' $0 $*$get" >&2
    exit 1
fi
"$root/scripts/deps.sh" build run
"$root/scripts/build.sh" "$root/build" -DBVR_TESTS=OFF -DBVR_BENCH=OFF
exec "$root/build/bvrviewer" "$@"
