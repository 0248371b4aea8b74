#!/bin/sh
# Configures and builds into the given folder with any extra CMake arguments;
# BVR_BUILD_TARGET names one target to build in place of all of them.
# Usage: scripts/build.sh BUILD_DIR [cmake args...]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -S "$root" -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${BVR_BUILD_TARGET:+--target "$BVR_BUILD_TARGET"}
