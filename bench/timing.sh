# Sourced by the benchmarks that time whole processes (bench/pdf, bench/djvu), so that
# every side of a comparison is timed the same way. Makes $tmp, a scratch folder
# removed at exit.
#
# CPU time (perf stat task-clock) is used because wall times on a shared machine swing
# with its load; without perf, wall times stand in.

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

have_perf=no
if command -v perf >/dev/null && perf stat -e task-clock -o /dev/null true 2>/dev/null; then
    have_perf=yes
fi
command -v /usr/bin/time >/dev/null || { echo "GNU time (package time) is needed: scripts/deps.sh bench test" >&2; exit 1; }

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# the PDF manuals under /usr/share/doc (gzipped ones too), largest first
manuals() {
    find /usr/share/doc \( -name '*.pdf' -o -name '*.pdf.gz' \) -printf '%s %p\n' 2>/dev/null |
        sort -rn | cut -d' ' -f2-
}

# median of the numbers on stdin
median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# run_timed OUTFILE CMD...: appends "wall_us cpu_us peak_kb" of one run of CMD, its
# standard output thrown away
run_timed() {
    out=$1; shift
    start=$(now_us)
    if [ $have_perf = yes ]; then
        /usr/bin/time -f "%M" -o "$tmp/rss" perf stat -x, -e task-clock -o "$tmp/perf" \
            "$@" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; return 1; }
    else
        /usr/bin/time -f "%M" -o "$tmp/rss" "$@" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; return 1; }
    fi
    end=$(now_us)
    if [ $have_perf = yes ]; then
        cpu=$(awk -F, '/task-clock/ {printf "%d", $1 * 1000}' "$tmp/perf")
    else
        cpu=$((end - start))
    fi
    echo "$((end - start)) $cpu $(cat "$tmp/rss")" >>"$out"
}

# per_page EXTRA ONE MANY: CPU microseconds per page from the last lines of two
# run_timed files, a run of one page and a run of EXTRA more: start-up and opening
# the file cancel out
per_page() {
    awk -v n="$1" -v a="$(tail -n 1 "$2" | cut -d' ' -f2)" -v b="$(tail -n 1 "$3" | cut -d' ' -f2)" \
        'BEGIN {printf "%f", (b - a) / n}'
}

# col N FILE: median of column N
col() { cut -d' ' -f"$1" "$2" | median; }
