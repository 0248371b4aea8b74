#!/bin/sh
# Installs what the tests need, builds and runs the whole test suite, checks that the
# fuzz targets build and run clean over their seeds, then runs the suite again in a build
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (the tests' CTest
# registration names the leaks of other libraries it does not report: tests/lsan.supp).
# Usage: scripts/test.sh [--quick]   (--quick: the plain build only)
# CI may have two cores, so each pass builds only what it uses, with line tables in
# place of full debug information (enough for sanitizer and crash backtraces, and it
# compiles and links in about two thirds of the time).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
# clang, libFuzzer and llvm-symbolizer serve only the passes after the plain one.
if [ "$1" = "--quick" ]; then
    "$root/scripts/deps.sh" build test
else
    "$root/scripts/deps.sh" build test fuzz
fi
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# Sanitizer reports with function names and lines (llvm-14).
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

echo "== plain build"
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs")

[ "$1" = "--quick" ] && exit 0

echo "== fuzz targets (build, then each one over its seeds)"
BVR_BUILD_TARGET=fuzzers "$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBVR_FUZZ=ON -DBVR_TESTS=OFF -DBVR_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++
for kind in pdf djvu tiff text; do
    log="$root/build-fuzz/seeds-$kind.log"
    if ! "$root/build-fuzz/fuzz/fuzz_$kind" -runs=0 -artifact_prefix="$root/build-fuzz/" \
        "$root/fuzz/seeds/$kind" >"$log" 2>&1; then
        cat "$log"
        echo "fuzz_$kind fails on its seeds" >&2
        exit 1
    fi
done

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DBVR_SANITIZE=ON -DBVR_BENCH=OFF
(cd "$root/build-asan" && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs")
