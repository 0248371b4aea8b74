#!/bin/sh
# Installs what is missing, builds the reader and starts it, on a document if one is given.
# Usage: scripts/run.sh [document]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build run
"$root/scripts/build.sh" "$root/build" -DBVR_TESTS=OFF -DBVR_BENCH=OFF
exec "$root/build/bvrviewer" "$@"
