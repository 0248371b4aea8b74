#!/bin/sh
# Fuzzes one target for a time, starting from its seeds, and ends it on time or on Ctrl-C
# together with every job it started.
# Usage: fuzz/run.sh BUILD_DIR TARGET SECONDS [libFuzzer flags...]
#   e.g. fuzz/run.sh build-fuzz fuzz_pdf 900 -jobs=4
# New inputs go to BUILD_DIR/fuzz-KIND/corpus (KIND: pdf, djvu, tiff or text), crashes to
# BUILD_DIR/fuzz-KIND/artifacts/, the jobs' logs to BUILD_DIR/fuzz-KIND/.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR TARGET SECONDS [flags...]}" && pwd)
target=${2:?usage: $0 BUILD_DIR TARGET SECONDS [flags...]}
seconds=${3:?usage: $0 BUILD_DIR TARGET SECONDS [flags...]}
shift 3
kind=${target#fuzz_}
out=$build/fuzz-$kind
mkdir -p "$out/corpus" "$out/artifacts"

# With more jobs than workers, libFuzzer queues the rest and starts them as the first
# ones end on their time limit, so the run would outlast it: run every job at once.
jobs=""
workers=""
for arg in "$@"; do
    case "$arg" in
        -jobs=*) jobs=${arg#-jobs=} ;;
        -workers=*) workers=${arg#-workers=} ;;
    esac
done
extra=""
if [ -n "$jobs" ] && [ -z "$workers" ]; then extra="-workers=$jobs"; fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}

# In a session of its own, so that the jobs (started through a shell that ignores
# Ctrl-C) can be ended as a group.
cd "$out"
setsid "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -artifact_prefix="$out/artifacts/" $extra "$@" "$out/corpus" "$here/seeds/$kind" &
pid=$!
stop() {
    kill -TERM -"$pid" 2>/dev/null || true
    sleep 5
    kill -KILL -"$pid" 2>/dev/null || true
}
watchdog=""
trap 'kill $watchdog 2>/dev/null; stop; exit 130' INT TERM
# A job stuck on one input past the per-input timeout still ends with the run.
(trap 'kill "$nap" 2>/dev/null; exit 0' TERM; sleep $((seconds + 60)) & nap=$!; wait "$nap" && stop) &
watchdog=$!
status=0
wait "$pid" || status=$?
kill "$watchdog" 2>/dev/null || true
exit "$status"
