#!/bin/sh
# Times page renders through the PDF document (bench_pdf) beside the programs a user
# would pick instead, pdftoppm and mutool draw, on the same pages at the same
# resolutions, and prints the medians of RUNS rounds.
# Usage: bench/pdf/run.sh BUILD_DIR [PDF ...]
# Without PDFs it takes the multi-page manuals under /usr/share/doc.
# RUNS (default 9), DPIS (default "72 144") and EXTRA (default 30) tune it.
# ZOOMS (e.g. "100 200 400 500 650 max") sweeps zooms in percent in place of DPIS:
# the others then run at 72 * zoom / 100 dpi, and "max" is the page's largest zoom.
#
# All sides are whole processes: bench_pdf opens the file and, for each page,
# renders it and hands out the pixmap as the reader does; pdftoppm and mutool draw
# render each page in colour and write it as PPM to /dev/null. For page N, each side
# runs once for page N alone and once for pages N to N+EXTRA. Fewer extra pages
# leave too little work beside start-up on a loaded machine: with 12 the ratio
# swung from 0.33 to 1.44 between runs.
# Columns:
#   ours_ms, ppm_ms, mu_ms   CPU time per page: (pages N..N+EXTRA - page N) / EXTRA,
#                            so that start-up and opening the file cancel out
#   /ppm, /mu                ours_ms / ppm_ms and ours_ms / mu_ms, taken within each
#                            round of six runs (so that all sides see the same
#                            load), then the median
#   ours_1, ppm_1, mu_1      wall time of the page-N-alone runs, start-up included
#                            (bench_pdf starts a Qt application, the others do not)
#   ours_MiB, ppm_MiB, mu_MiB  peak resident memory of the page-N-alone runs
set -e
build=${1:?usage: $0 BUILD_DIR [PDF ...]}
shift
bench="$build/bench/pdf/bench_pdf"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "pdftoppm (poppler-utils) is needed: scripts/deps.sh bench test" >&2; exit 1; }
command -v mutool >/dev/null || { echo "mutool (mupdf-tools) is needed: scripts/deps.sh bench test" >&2; exit 1; }
RUNS=${RUNS:-9}
DPIS=${DPIS:-"72 144"}
EXTRA=${EXTRA:-30}
export QT_QPA_PLATFORM=offscreen
. "$(dirname "$0")/../timing.sh"

if [ $# -eq 0 ]; then
    set -- $(find /usr/share/doc -name '*.pdf' -o -name '*.pdf.gz' 2>/dev/null | sort)
fi

# time_side SIDE OUTFILE FIRST LAST: one run of a side for pages FIRST to LAST
time_side() {
    case $1 in
        ours) run_timed "$2" "$bench" "$pdf" "$3" "$ours_arg" "$4" ;;
        ppm) run_timed "$2" pdftoppm -r "$dpi" -f "$3" -l "$4" "$pdf" ;;
        mu) run_timed "$2" mutool draw -q -c rgb -F pnm -o /dev/null -r "$dpi" "$pdf" "$3-$4" ;;
    esac
}

printf '%-22s %4s %6s %8s %8s %8s %5s %5s %7s %7s %7s %8s %8s %8s\n' \
    file page at ours_ms ppm_ms mu_ms /ppm /mu ours_1 ppm_1 mu_1 ours_MiB ppm_MiB mu_MiB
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
            rm -f "$tmp"/*.1 "$tmp"/*.N "$tmp/pairs"
            # warm the page cache once on each side
            for side in ours ppm mu; do time_side $side "$tmp/warm" "$page" "$last" || exit 1; done
            i=0
            while [ $i -lt "$RUNS" ]; do
                for side in ours ppm mu; do
                    time_side $side "$tmp/$side.1" "$page" "$page"
                    time_side $side "$tmp/$side.N" "$page" "$last"
                done
                # the six runs of one round, taken close together, form one sample
                o=$(per_page "$EXTRA" "$tmp/ours.1" "$tmp/ours.N")
                p=$(per_page "$EXTRA" "$tmp/ppm.1" "$tmp/ppm.N")
                m=$(per_page "$EXTRA" "$tmp/mu.1" "$tmp/mu.N")
                awk -v o="$o" -v p="$p" -v m="$m" \
                    'BEGIN {printf "%f %f %f %f %f\n", o, p, m, (p > 0 ? o / p : 0), (m > 0 ? o / m : 0)}' >>"$tmp/pairs"
                i=$((i + 1))
            done
            awk -v f="$name" -v p="$page" -v d="$ours_arg" \
                -v ours="$(col 1 "$tmp/pairs")" -v ppm="$(col 2 "$tmp/pairs")" -v mu="$(col 3 "$tmp/pairs")" \
                -v rp="$(col 4 "$tmp/pairs")" -v rm="$(col 5 "$tmp/pairs")" \
                -v ow="$(col 1 "$tmp/ours.1")" -v pw="$(col 1 "$tmp/ppm.1")" -v mw="$(col 1 "$tmp/mu.1")" \
                -v ok="$(col 3 "$tmp/ours.1")" -v pk="$(col 3 "$tmp/ppm.1")" -v mk="$(col 3 "$tmp/mu.1")" 'BEGIN {
                printf "%-22s %4d %6s %8.1f %8.1f %8.1f %5.2f %5.2f %7.1f %7.1f %7.1f %8.1f %8.1f %8.1f\n",
                    substr(f, 1, 22), p, d, ours / 1000, ppm / 1000, mu / 1000, rp, rm,
                    ow / 1000, pw / 1000, mw / 1000, ok / 1024, pk / 1024, mk / 1024 }'
        done
    done
done
