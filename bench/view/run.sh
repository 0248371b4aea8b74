#!/bin/sh
# Runs the page view's paint benchmark headless, and with --look also shows the start
# screen and a scrolled page under Xvfb at 480x854 and saves screenshots.
#   bench/view/run.sh [build-dir] [--look [out-dir]]
set -e
build=${1:-build}
bin="$build/bench/view"
QT_QPA_PLATFORM=offscreen "$bin/bench_view_paint" 1000

if [ "$2" = "--look" ]; then
    out=${3:-.}
    display=:${BVR_LOOK_DISPLAY:-95}
    Xvfb "$display" -screen 0 480x854x24 -nolisten tcp &
    xvfb=$!
    trap 'kill $xvfb' EXIT
    sleep 1
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
    "$bin/bench_view_paint" 1000
    for mode in start page; do
        "$bin/view_demo" "$mode" 4 &
        demo=$!
        sleep 2.5
        import -window root "$out/view-$mode.png"
        wait $demo
    done
    echo "screenshots: $out/view-start.png $out/view-page.png"
fi
