#!/bin/sh
# Builds the DjVu benchmark in an optimised build and runs it.
# Usage: bench/djvu/run_bench.sh [runs]   (needs djvulibre-bin: c44, cjb2, djvm, ddjvu)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DBVR_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j4 --target bench_djvu
QT_QPA_PLATFORM=offscreen "$root/build-bench/bench/djvu/bench_djvu" "$@"
