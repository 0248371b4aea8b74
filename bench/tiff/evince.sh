#!/bin/sh
# A page turn to a 300-dpi page fitted to the width (WIDTH, default 480 pixels) by the
# reader's TIFF document beside evince, on the same pages, in paired rounds.
# Usage: bench/tiff/evince.sh BUILD_DIR [PDF]
# The pages are made here from a real one: a page from the middle of the PDF (default:
# the largest manual under /usr/share/doc) rendered at 300 dpi by pdftoppm, written by
# ImageMagick as 8-bit RGB in LZW, deflate and JPEG, and bilevel in CCITT group 4.
# RUNS (default 9) tunes it.
#
# evince draws a fitted page only in its window, where one turn cannot be timed from
# outside; its thumbnailer draws page 1 with the same document backend at a given size
# and writes it as PNG. So both sides are whole processes that do the same: open the
# file, draw page 1 at the fitted width, write a PNG (bench_tiff_fit for ours,
# evince-thumbnailer -s LONGEST_SIDE for evince). Each is timed the same way
# (bench/timing.sh, CPU time) on the page and on a 1 x 1 page of the same kind: the
# difference is the page's own cost, in which starting the process and opening a file
# cancel out. The four runs of a round alternate their order from round to round.
# Columns: ours_ms, evince_ms (the page's own CPU time), ratio (taken within each
# round, then the median), ours_1, evince_1 (wall time of the page's run, start-up
# included).
set -e
build=${1:?usage: $0 BUILD_DIR [PDF]}
bench="$build/bench/tiff/bench_tiff_fit"
[ -x "$bench" ] || { echo "no $bench; build the benchmarks first" >&2; exit 1; }
for tool in evince-thumbnailer pdftoppm pdfinfo convert; do
    command -v $tool >/dev/null || { echo "$tool is needed (evince, poppler-utils, imagemagick)" >&2; exit 1; }
done
RUNS=${RUNS:-9}
WIDTH=${WIDTH:-480}

. "$(dirname "$0")/../timing.sh"

pdf="$tmp/source.pdf"
if [ -n "$2" ]; then set -- "$2"; else set -- $(manuals); fi
[ $# -gt 0 ] || { echo "no PDF under /usr/share/doc; name one" >&2; exit 1; }
case "$1" in
    *.gz) gzip -dc "$1" >"$pdf" ;;
    *) cp "$1" "$pdf" ;;
esac
pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
page=$(( (pages + 1) / 2 ))
pdftoppm -r 300 -f "$page" -l "$page" -singlefile "$pdf" "$tmp/page"
pdftoppm -r 300 -mono -f "$page" -l "$page" -singlefile "$pdf" "$tmp/page"
for kind in lzw zip jpeg; do
    convert "$tmp/page.ppm" -type TrueColor -depth 8 -compress $kind "$tmp/rgb-$kind.tif"
    convert -size 1x1 xc:white -type TrueColor -depth 8 -compress $kind "$tmp/rgb-$kind.1.tif"
done
convert "$tmp/page.pbm" -compress group4 "$tmp/bilevel-g4.tif"
convert -size 8x1 xc:white -monochrome -compress group4 "$tmp/bilevel-g4.1.tif"
size=$(head -c 64 "$tmp/page.ppm" | sed -n 2p)
echo "$(basename "$1") page $page at 300 dpi ($size), fitted to $WIDTH px, $RUNS rounds"
w=${size% *}; h=${size#* }
longest=$(( (h > w ? h : w) * WIDTH / w ))

time_side() { # SIDE OUTFILE FILE
    case $1 in
        ours) run_timed "$2" "$bench" "$3" "$WIDTH" "$tmp/ours.png" ;;
        evince) run_timed "$2" evince-thumbnailer -l -s "$longest" "$3" "$tmp/evince.png" ;;
    esac
}

met=yes
printf '%-12s %9s %9s %9s %9s %6s %8s %8s\n' kind ours_img evince_img ours_ms evince_ms ratio ours_1 evince_1
for kind in rgb-lzw rgb-zip rgb-jpeg bilevel-g4; do
    file="$tmp/$kind.tif"
    rm -f "$tmp"/*.page "$tmp"/*.one "$tmp/pairs"
    ours=$("$bench" "$file" "$WIDTH" "$tmp/ours.png" 2>/dev/null)
    evince-thumbnailer -l -s "$longest" "$file" "$tmp/evince.png"
    theirs=$(identify -format '%wx%h' "$tmp/evince.png")
    i=0
    while [ $i -lt "$RUNS" ]; do
        if [ $((i % 2)) -eq 0 ]; then order="ours evince"; else order="evince ours"; fi
        for side in $order; do
            time_side $side "$tmp/$side.page" "$file"
            time_side $side "$tmp/$side.one" "$tmp/$kind.1.tif"
        done
        o=$(per_page 1 "$tmp/ours.one" "$tmp/ours.page")
        e=$(per_page 1 "$tmp/evince.one" "$tmp/evince.page")
        awk -v o="$o" -v e="$e" 'BEGIN {printf "%f %f %f\n", o, e, (e > 0 ? o / e : 0)}' >>"$tmp/pairs"
        i=$((i + 1))
    done
    ratio=$(col 3 "$tmp/pairs")
    met=$(awk -v r="$ratio" -v m="$met" 'BEGIN {print (m == "yes" && r <= 1) ? "yes" : "no"}')
    awk -v k="$kind" -v oi="$ours" -v ei="$theirs" -v o="$(col 1 "$tmp/pairs")" -v e="$(col 2 "$tmp/pairs")" \
        -v r="$ratio" -v ow="$(col 1 "$tmp/ours.page")" -v ew="$(col 1 "$tmp/evince.page")" 'BEGIN {
        printf "%-12s %9s %9s %9.1f %9.1f %6.2f %8.1f %8.1f\n", k, oi, ei, o / 1000, e / 1000, r, ow / 1000, ew / 1000 }'
done
echo "goal: ours no slower than evince: $( [ $met = yes ] && echo met || echo 'NOT met')"
