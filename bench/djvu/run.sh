#!/bin/sh
# Times DjVu page renders through the DjVu document (bench_djvu) beside ddjvu, the
# library's own renderer, on the same pages at the same sizes, and prints the medians
# of RUNS rounds.
# Usage: bench/djvu/run.sh BUILD_DIR [PDF]
# The DjVu files are made here from real pages: EXTRA + 1 pages from the middle of the
# PDF (default: the largest manual under /usr/share/doc with enough pages) rendered at
# 300 dpi by pdftoppm and encoded as a scanned book is, once bilevel (cjb2) and once in
# colour (c44), each bundled into one document by djvm.
# RUNS (default 5), ZOOMS (default "100 200 400") and EXTRA (default 20) tune it.
#
# Both sides are whole processes, timed the same way (bench/timing.sh): bench_djvu
# opens the document and, for each page, renders it and hands out the pixmap as the
# reader does; ddjvu renders each page in colour and writes it as PPM to /dev/null.
# At zoom Z, ddjvu runs at -scale=72*Z/100, which gives the same image size.
# Each side runs once for page 1 alone and once for pages 1 to 1+EXTRA.
# Columns:
#   ours_ms, ddjvu_ms  CPU time per page: (pages 1..1+EXTRA - page 1) / EXTRA, so
#                      that start-up and opening the file cancel out
#   ratio              ours_ms / ddjvu_ms, taken within each round of four runs (so
#                      that both sides see the same load), then the median
#   ours_1, ddjvu_1    wall time of the page-1-alone runs, start-up included
#                      (bench_djvu starts a Qt application, ddjvu does not)
#   ours_MiB, ddjvu_MiB  peak resident memory of the page-1-alone runs
set -e
build=${1:?usage: $0 BUILD_DIR [PDF]}
bench="$build/bench/djvu/bench_djvu"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
for tool in ddjvu cjb2 c44 djvm djvused pdftoppm pdfinfo; do
    command -v $tool >/dev/null || { echo "$tool is needed (djvulibre-bin, poppler-utils): scripts/deps.sh bench test" >&2; exit 1; }
done
RUNS=${RUNS:-5}
ZOOMS=${ZOOMS:-"100 200 400"}
EXTRA=${EXTRA:-20}
export QT_QPA_PLATFORM=offscreen

. "$(dirname "$0")/../timing.sh"

pages_of() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }

# the PDF: named, or the largest manual under /usr/share/doc with enough pages
pdf="$tmp/source.pdf"
if [ -n "$2" ]; then set -- "$2"; else set -- $(manuals); fi
source=
for src in "$@"; do
    case "$src" in
        *.gz) gzip -dc "$src" >"$pdf" ;;
        *) cp "$src" "$pdf" ;;
    esac
    pages=$(pages_of "$pdf")
    if [ -n "$pages" ] && [ "$pages" -gt "$EXTRA" ]; then source=$src; break; fi
done
[ -n "$source" ] || { echo "no PDF of more than $EXTRA pages" >&2; exit 1; }
from=$(( (pages - EXTRA) / 2 )); [ "$from" -ge 1 ] || from=1
to=$((from + EXTRA))

# real pages, as a scanner would give them, encoded both ways
mkdir "$tmp/bilevel" "$tmp/colour"
pdftoppm -r 300 -mono -f "$from" -l "$to" "$pdf" "$tmp/bilevel/p"
pdftoppm -r 300 -f "$from" -l "$to" "$pdf" "$tmp/colour/p"
for f in "$tmp"/bilevel/p-*.pbm; do cjb2 -dpi 300 "$f" "${f%.pbm}.djvu"; done
for f in "$tmp"/colour/p-*.ppm; do c44 -dpi 300 "$f" "${f%.ppm}.djvu"; done
djvm -c "$tmp/bilevel.djvu" "$tmp"/bilevel/p-*.djvu
djvm -c "$tmp/colour.djvu" "$tmp"/colour/p-*.djvu
rm -rf "$tmp/bilevel" "$tmp/colour"
size=$(djvused "$tmp/bilevel.djvu" -e 'select 1; size')
echo "$(basename "$source") pages $from-$to at 300 dpi ($size), $RUNS rounds, per-page CPU time over $EXTRA pages"

# time_side SIDE OUTFILE FIRST LAST: one run of a side for pages FIRST to LAST
time_side() {
    case $1 in
        ours) run_timed "$2" "$bench" "$book" "$3" "$zoom" "$4" ;;
        ddjvu) run_timed "$2" ddjvu -format=ppm -page="$3-$4" -scale=$((72 * zoom / 100)) "$book" /dev/null ;;
    esac
}

within=yes
printf '%-8s %5s %11s %8s %8s %6s %7s %7s %8s %9s\n' \
    kind zoom image ours_ms ddjvu_ms ratio ours_1 ddjvu_1 ours_MiB ddjvu_MiB
for kind in bilevel colour; do
    book="$tmp/$kind.djvu"
    for zoom in $ZOOMS; do
        rm -f "$tmp"/*.1 "$tmp"/*.N "$tmp/pairs"
        # warm the page cache once on each side, and compare the sizes of the last page
        image=$("$bench" "$book" 1 "$zoom" $((1 + EXTRA)) 2>"$tmp/err" | awk '{print $4}')
        [ -n "$image" ] || { cat "$tmp/err" >&2; exit 1; }
        ddjvu -format=ppm -page=$((1 + EXTRA)) -scale=$((72 * zoom / 100)) "$book" "$tmp/check.ppm"
        theirs=$(head -c 64 "$tmp/check.ppm" | sed -n 2p | tr ' ' x)
        [ "$image" = "$theirs" ] || echo "sizes differ at $zoom %: ours $image, ddjvu $theirs" >&2
        time_side ddjvu "$tmp/warm" 1 $((1 + EXTRA))
        i=0
        while [ $i -lt "$RUNS" ]; do
            for side in ours ddjvu; do
                time_side $side "$tmp/$side.1" 1 1
                time_side $side "$tmp/$side.N" 1 $((1 + EXTRA))
            done
            o=$(per_page "$EXTRA" "$tmp/ours.1" "$tmp/ours.N")
            d=$(per_page "$EXTRA" "$tmp/ddjvu.1" "$tmp/ddjvu.N")
            awk -v o="$o" -v d="$d" 'BEGIN {printf "%f %f %f\n", o, d, (d > 0 ? o / d : 0)}' >>"$tmp/pairs"
            i=$((i + 1))
        done
        ratio=$(col 3 "$tmp/pairs")
        within=$(awk -v r="$ratio" -v w="$within" 'BEGIN {print (w == "yes" && r <= 1.05) ? "yes" : "no"}')
        awk -v k="$kind" -v z="$zoom" -v im="$image" \
            -v ours="$(col 1 "$tmp/pairs")" -v dj="$(col 2 "$tmp/pairs")" -v r="$ratio" \
            -v ow="$(col 1 "$tmp/ours.1")" -v dw="$(col 1 "$tmp/ddjvu.1")" \
            -v ok="$(col 3 "$tmp/ours.1")" -v dk="$(col 3 "$tmp/ddjvu.1")" 'BEGIN {
            printf "%-8s %5d %11s %8.1f %8.1f %6.2f %7.1f %7.1f %8.1f %9.1f\n",
                k, z, im, ours / 1000, dj / 1000, r, ow / 1000, dw / 1000, ok / 1024, dk / 1024 }'
    done
done
echo "target: ours within 1.05x of ddjvu per page: $( [ $within = yes ] && echo met || echo 'NOT met')"
