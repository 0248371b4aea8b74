#!/bin/sh
# Times page renders through the PDF document (bench_pdf) beside the library's
# own renderer, pdftoppm, on the same pages at the same resolutions, and prints
# the medians of RUNS runs each.
# Usage: bench/pdf/run.sh BUILD_DIR [PDF ...]
# Without PDFs it takes the multi-page manuals under /usr/share/doc.
# RUNS (default 9), DPIS (default "72 144") and EXTRA (default 12) tune it.
# ZOOMS (e.g. "100 200 400 500 650 max") sweeps zooms in percent in place of DPIS:
# pdftoppm then runs at 72 * zoom / 100 dpi, and "max" is the page's largest zoom.
#
# Both sides are whole processes: bench_pdf opens the file and, for each page,
# renders it and hands out the pixmap as the reader does; pdftoppm renders each
# page and writes it as PPM to /dev/null. For page N, each side runs once for
# page N alone (pdftoppm -r DPI -f N -l N) and once for pages N to N+EXTRA.
# Columns:
#   ours_ms, ppm_ms  CPU time per page: (pages N..N+EXTRA - page N) / EXTRA, so
#                    that start-up and opening the file cancel out
#   ratio            ours_ms / ppm_ms, taken within each round of four runs
#                    (so that both sides see the same load), then the median
#   ours_1, ppm_1    wall time of the page-N-alone runs, start-up included
#                    (bench_pdf starts a Qt application, pdftoppm does not)
#   ours_MiB, ppm_MiB    peak resident memory of the page-N-alone runs
# CPU time (perf stat task-clock) is used because wall times on a shared
# machine swing with its load; without perf, wall times stand in.
set -e
build=${1:?usage: $0 BUILD_DIR [PDF ...]}
shift
bench="$build/bench/pdf/bench_pdf"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "pdftoppm (poppler-utils) is needed" >&2; exit 1; }
RUNS=${RUNS:-9}
DPIS=${DPIS:-"72 144"}
export QT_QPA_PLATFORM=offscreen
have_perf=no
if command -v perf >/dev/null && perf stat -e task-clock -o /dev/null true 2>/dev/null; then
    have_perf=yes
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ $# -eq 0 ]; then
    set -- $(find /usr/share/doc -name '*.pdf' -o -name '*.pdf.gz' 2>/dev/null | sort)
fi

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# median of the numbers on stdin
median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# run_timed OUTFILE CMD...: appends "wall_us cpu_us peak_kb" of one run of CMD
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

# col N FILE: median of column N
col() { cut -d' ' -f"$1" "$2" | median; }

EXTRA=${EXTRA:-12}
printf '%-22s %4s %6s %8s %8s %6s %8s %8s %8s %8s\n' \
    file page at ours_ms ppm_ms ratio ours_1 ppm_1 ours_MiB ppm_MiB
for src in "$@"; do
    name=$(basename "$src" .gz)
    pdf="$tmp/$name"
    case "$src" in
        *.gz) gzip -dc "$src" >"$pdf" ;;
        *) cp "$src" "$pdf" ;;
    esac
    pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    [ -n "$pages" ] && [ "$pages" -gt "$EXTRA" ] || continue
    for page in 1 $(( (pages - EXTRA) / 2 )); do
        last=$((page + EXTRA))
        # each setting: what bench_pdf is given, and pdftoppm's resolution
        settings=
        if [ -n "$ZOOMS" ]; then
            for zoom in $ZOOMS; do
                [ "$zoom" = max ] && zoom=$("$bench" --max-zoom "$pdf" "$page" 2>/dev/null)
                settings="$settings $zoom%:$(awk -v z="$zoom" 'BEGIN {print 72 * z / 100}')"
            done
        else
            for dpi in $DPIS; do settings="$settings $dpi:$dpi"; done
        fi
        for setting in $settings; do
            ours_arg=${setting%%:*}
            dpi=${setting#*:}
            rm -f "$tmp/ours1" "$tmp/ppm1" "$tmp/oursN" "$tmp/ppmN" "$tmp/pairs"
            # warm the page cache once on each side
            "$bench" "$pdf" "$page" "$ours_arg" "$last" >/dev/null 2>&1
            pdftoppm -r "$dpi" -f "$page" -l "$last" "$pdf" >/dev/null 2>&1
            i=0
            while [ $i -lt "$RUNS" ]; do
                run_timed "$tmp/ours1" "$bench" "$pdf" "$page" "$ours_arg"
                run_timed "$tmp/oursN" "$bench" "$pdf" "$page" "$ours_arg" "$last"
                run_timed "$tmp/ppm1" pdftoppm -r "$dpi" -f "$page" -l "$page" "$pdf"
                run_timed "$tmp/ppmN" pdftoppm -r "$dpi" -f "$page" -l "$last" "$pdf"
                # the four runs of one round, taken close together, form one sample
                paste -d' ' "$tmp/ours1" "$tmp/oursN" "$tmp/ppm1" "$tmp/ppmN" | tail -n 1 |
                    awk -v n="$EXTRA" '{o = ($5 - $2) / n; q = ($11 - $8) / n;
                        printf "%f %f %f\n", o, q, (q > 0 ? o / q : 0)}' >>"$tmp/pairs"
                i=$((i + 1))
            done
            awk -v f="$name" -v p="$page" -v d="$ours_arg" \
                -v ours="$(col 1 "$tmp/pairs")" -v ppm="$(col 2 "$tmp/pairs")" \
                -v ratio="$(col 3 "$tmp/pairs")" \
                -v ow="$(col 1 "$tmp/ours1")" -v qw="$(col 1 "$tmp/ppm1")" \
                -v ok="$(col 3 "$tmp/ours1")" -v qk="$(col 3 "$tmp/ppm1")" 'BEGIN {
                printf "%-22s %4d %6s %8.1f %8.1f %6.2f %8.1f %8.1f %8.1f %8.1f\n",
                    substr(f, 1, 22), p, d, ours / 1000, ppm / 1000, ratio, ow / 1000, qw / 1000,
                    ok / 1024, qk / 1024 }'
        done
    done
done
