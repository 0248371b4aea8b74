#!/bin/sh
# Builds the start-up benchmark in an optimised build and runs it.
# Usage: bench/settings/run.sh [SESSIONS [ROUNDS]]   (defaults: 20000 sessions, 15 rounds)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DBVR_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j4 --target bench_startup
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/settings/bench_startup" "$@"
