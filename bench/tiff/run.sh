#!/bin/sh
# First render of a TIFF page (decode) against a second render of the same page at
# another zoom or rotation (no decode). Target: the second costs <= 0.6x the first.
# Then a page fitted to 480 pixels, reduced by averaging, beside the same page
# decoded by libtiff with the nearest pixel picked: the price of a legible scan.
# Usage: bench/tiff/run.sh BUILD_DIR [REPEATS] [WIDTH HEIGHT]
set -e
build=${1:?usage: $0 BUILD_DIR [REPEATS] [WIDTH HEIGHT]}
shift
bench="$build/bench/tiff/bench_tiff"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen exec "$bench" "$@"
