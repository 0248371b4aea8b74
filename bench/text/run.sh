#!/bin/sh
# A page turn near the end of a 1 GiB text file against one near its start, and the
# resident memory around the turns. Target: the end costs what the start costs
# (ratio about 1) and memory stays flat. The sparse file is made in /tmp and removed.
# Usage: bench/text/run.sh BUILD_DIR [PAGES_PER_RUN] [SIZE_MIB]
set -e
build=${1:?usage: $0 BUILD_DIR [PAGES_PER_RUN] [SIZE_MIB]}
shift
bench="$build/bench/text/bench_text"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen exec "$bench" "$@"
