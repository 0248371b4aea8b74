#!/bin/sh
# Times a page render through the PDF document (bench_pdf) beside the library's
# own renderer, pdftoppm, on the same pages at the same resolutions.
# Usage: bench/pdf/run.sh BUILD_DIR [PDF ...]
# Without PDFs it takes the multi-page manuals under /usr/share/doc.
# RUNS (default 7) and DPIS (default "72 144") tune it. Whole processes are
# timed on both sides: open, render one page, hand the image over (bench_pdf)
# or write it as PPM to /dev/null (pdftoppm).
set -e
build=${1:?usage: $0 BUILD_DIR [PDF ...]}
shift
bench="$build/bench/pdf/bench_pdf"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
command -v pdftoppm >/dev/null || { echo "pdftoppm (poppler-utils) is needed" >&2; exit 1; }
RUNS=${RUNS:-7}
DPIS=${DPIS:-"72 144"}
export QT_QPA_PLATFORM=offscreen

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ $# -eq 0 ]; then
    set -- $(find /usr/share/doc -name '*.pdf' -o -name '*.pdf.gz' 2>/dev/null | sort)
fi

now_ns() { date +%s%N; }

# median of the numbers on stdin
median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

# run_timed OUTFILE CMD...: appends "elapsed_ms peak_kb" for one run of CMD
run_timed() {
    out=$1; shift
    start=$(now_ns)
    /usr/bin/time -f "%M" -o "$tmp/rss" "$@" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; return 1; }
    end=$(now_ns)
    echo "$(( (end - start) / 1000 )) $(cat "$tmp/rss")" >>"$out"
}

printf '%-28s %5s %4s %9s %9s %6s %9s %9s %10s\n' file page dpi ours_ms ppm_ms ratio ours_MiB ppm_MiB render_ms
for src in "$@"; do
    name=$(basename "$src" .gz)
    pdf="$tmp/$name"
    case "$src" in
        *.gz) gzip -dc "$src" >"$pdf" ;;
        *) cp "$src" "$pdf" ;;
    esac
    pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    [ -n "$pages" ] && [ "$pages" -ge 2 ] || continue
    for page in 1 $(( (pages + 1) / 2 )); do
        for dpi in $DPIS; do
            rm -f "$tmp/ours" "$tmp/ppm" "$tmp/inner"
            # warm the page cache and the font lookups once on each side
            "$bench" "$pdf" "$page" "$dpi" >/dev/null 2>&1
            pdftoppm -r "$dpi" -f "$page" -l "$page" "$pdf" >/dev/null 2>&1
            i=0
            while [ $i -lt "$RUNS" ]; do
                run_timed "$tmp/ours" "$bench" "$pdf" "$page" "$dpi"
                run_timed "$tmp/ppm" pdftoppm -r "$dpi" -f "$page" -l "$page" "$pdf"
                i=$((i + 1))
            done
            "$bench" "$pdf" "$page" "$dpi" 5 2>/dev/null | awk '{print $4 + $6}' >"$tmp/inner"
            ours=$(cut -d' ' -f1 "$tmp/ours" | median)
            ppm=$(cut -d' ' -f1 "$tmp/ppm" | median)
            ours_kb=$(cut -d' ' -f2 "$tmp/ours" | median)
            ppm_kb=$(cut -d' ' -f2 "$tmp/ppm" | median)
            awk -v f="$name" -v p="$page" -v d="$dpi" -v o="$ours" -v q="$ppm" \
                -v ok="$ours_kb" -v qk="$ppm_kb" -v r="$(cat "$tmp/inner")" 'BEGIN {
                printf "%-28s %5d %4d %9.1f %9.1f %6.2f %9.1f %9.1f %10.1f\n",
                    substr(f, 1, 28), p, d, o / 1000, q / 1000, o / q, ok / 1024, qk / 1024, r }'
        done
    done
done
