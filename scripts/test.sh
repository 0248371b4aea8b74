#!/bin/sh
# Installs what the tests need, builds and runs the whole test suite, checks that the
# fuzz targets build, then runs the suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
# Usage: scripts/test.sh [--quick]   (--quick: the plain build only)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== plain build"
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs")

[ "$1" = "--quick" ] && exit 0

echo "== fuzz targets (build only)"
"$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DBVR_FUZZ=ON -DBVR_TESTS=OFF \
    -DBVR_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DBVR_SANITIZE=ON -DBVR_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")
