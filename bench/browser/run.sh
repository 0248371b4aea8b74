#!/bin/sh
# Lists folders of 10,000 and 100,000 entries, made here, through the file browser's
# model and dialog beside ls, and checks with strace that listing a folder looks at
# no entry more than once.
#   bench/browser/run.sh BUILD_DIR [ROUNDS]
set -e
build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-9}
bench="$build/bench/browser/bench_dirmodel"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for count in 10000 100000; do
    dir="$tmp/d$count"
    "$bench" make "$dir" "$count"
    echo "== $count entries"
    "$bench" time "$dir" "$rounds" | tail -n 1
    if command -v strace >/dev/null; then
        strace -f -qq -e trace=write,stat,lstat,newfstatat,statx,fstatat64 -o "$tmp/trace" \
            "$bench" once "$dir" >/dev/null 2>&1
        # The stat calls between the markers, by the path they name.
        awk '/LISTING-BEGIN/ {on = 1; next} /LISTING-END/ {on = 0}
             on && /stat/ && match($0, /"[^"]*"/) { n[substr($0, RSTART, RLENGTH)]++; calls++ }
             END { max = 0; for (p in n) if (n[p] > max) max = n[p];
                   printf "stat calls while listing: %d, on %d paths, at most %d on one path\n",
                          calls, length(n), max }' "$tmp/trace"
    fi
done
