#!/bin/sh
# Regenerates the DjVu fuzz seeds in this folder with the DjVuLibre tools
# (djvulibre-bin): small bilevel and colour pages, hidden text, initial rotation,
# a bundled document, an indirect index and pages of zero width or height.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 40 x 24 bilevel page with a 4 x 2 mark at its top-left corner.
awk 'BEGIN { print "P1"; print "40 24";
    for (y = 0; y < 24; y++) { s = "";
        for (x = 0; x < 40; x++) s = s ((x < 4 && y < 2) ? "1 " : "0 ");
        print s } }' > mark.pbm
cjb2 -dpi 100 mark.pbm mark.djvu
cat > text.sexp <<'SEXP'
(page 0 0 40 24
 (para 0 0 40 24
  (line 0 12 40 24 (word 0 12 18 24 "Hello") (word 20 12 40 24 "wide"))
  (line 0 0 40 12 (word 0 0 18 12 (char 0 0 9 12 "w") (char 9 0 18 12 "o")))))
SEXP
djvused mark.djvu -s -e 'select 1; set-txt text.sexp'
cp mark.djvu turned.djvu
djvused turned.djvu -s -e 'select 1; set-rotation 1'

# 32 x 24 colour page.
awk 'BEGIN { print "P3"; print "32 24"; print "255";
    for (y = 0; y < 24; y++) for (x = 0; x < 32; x++) print x * 8, y * 10, (x + y) * 4 }' > colour.ppm
c44 -dpi 72 colour.ppm colour.djvu

djvm -c bundled.djvu mark.djvu colour.djvu turned.djvu
mkdir indirect
djvmcvt -i bundled.djvu indirect index.djvu

# A page of nothing but its INFO chunk: width, height (big-endian), version, dpi
# (little-endian), gamma, flags.
info_page() {
    printf 'AT&TFORM\000\000\000\026DJVUINFO\000\000\000\012'"$1"'\030\000\144\000\026\001'
}
info_page '\000\000\000\144' > zero-width.djvu
info_page '\000\144\000\000' > zero-height.djvu

cp mark.djvu turned.djvu colour.djvu bundled.djvu zero-width.djvu zero-height.djvu "$here/"
cp indirect/index.djvu "$here/indirect-index.djvu"
