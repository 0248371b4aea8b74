#!/bin/sh
# Builds the start-up benchmark in an optimised build and runs it.
# Usage: bench/settings/run.sh [SESSIONS [ROUNDS]]   (defaults: 20000 sessions, 15 rounds)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
BVR_BUILD_TARGET=bench_startup "$root/scripts/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DBVR_TESTS=OFF
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/settings/bench_startup" "$@"
