#!/bin/sh
# Makes the fuzzers' seed files: small TIFFs of every kind (libtiff-tools, ImageMagick)
# and text in several encodings (iconv). The first byte of a text seed picks the
# encoding by its index in fuzz_text.cpp's list. Run from anywhere.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# An 8 x 8 picture: red top-left quadrant on white.
{
    printf 'P6\n8 8\n255\n'
    for y in 0 1 2 3 4 5 6 7; do
        for x in 0 1 2 3 4 5 6 7; do
            if [ $x -lt 4 ] && [ $y -lt 4 ]; then printf '\377\000\000'; else printf '\377\377\377'; fi
        done
    done
} > "$tmp/pic.ppm"
{
    printf 'P5\n8 8\n255\n'
    for i in $(seq 64); do printf '\200'; done
} > "$tmp/gray.pgm"
printf 'P4\n8 8\n\360\360\360\360\017\017\017\017' > "$tmp/bits.pbm"

out="$here/tiff"
mkdir -p "$out"
ppm2tiff -c lzw "$tmp/pic.ppm" "$out/rgb-lzw.tif"
ppm2tiff -c zip "$tmp/gray.pgm" "$out/gray-zip.tif"
ppm2tiff -c jpeg -r 8 "$tmp/pic.ppm" "$out/ycbcr-jpeg.tif"
ppm2tiff "$tmp/bits.pbm" "$tmp/bits.tif"
tiffcp -c g4 "$tmp/bits.tif" "$out/bilevel-g4.tif"
convert "$tmp/pic.ppm" -type Palette -compress None "$out/palette.tif"
convert "$tmp/pic.ppm" -colorspace CMYK -compress None "$out/cmyk.tif"
convert "$tmp/pic.ppm" -depth 16 -compress None "$out/rgb16.tif"
convert "$tmp/pic.ppm" -alpha set -channel A -evaluate set 50% -compress None "$out/rgba.tif"
tiffcp "$out/rgb-lzw.tif" "$out/gray-zip.tif" "$out/bilevel-g4.tif" "$out/multi.tif"
# Two 8 x 2048 deflate pages; the second claims 65535 samples a pixel, which once made
# libtiff take a gigabyte for its strip buffer.
printf '\111\111\052\000\030\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\011\000\000\001\003\000\001\000\000\000\010\000\000\000\001\001\003\000\001\000\000\000\000\010\000\000\002\001\003\000\001\000\000\000\010\000\000\000\003\001\003\000\001\000\000\000\010\000\000\000\006\001\003\000\001\000\000\000\001\000\000\000\021\001\004\000\001\000\000\000\010\000\000\000\025\001\003\000\001\000\000\000\001\000\000\000\026\001\003\000\001\000\000\000\000\010\000\000\027\001\004\000\001\000\000\000\020\000\000\000\212\000\000\000\011\000\000\001\003\000\001\000\000\000\010\000\000\000\001\001\003\000\001\000\000\000\000\010\000\000\002\001\003\000\001\000\000\000\010\000\000\000\003\001\003\000\001\000\000\000\010\000\000\000\006\001\003\000\001\000\000\000\001\000\000\000\021\001\004\000\001\000\000\000\010\000\000\000\025\001\003\000\001\000\000\000\377\377\000\000\026\001\003\000\001\000\000\000\000\010\000\000\027\001\004\000\001\000\000\000\020\000\000\000\000\000\000\000' > "$out/samples-per-pixel-65535.tif"

out="$here/text"
mkdir -p "$out"
sentence_ru='Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных губерний даст мощный толчок.'
sentence_ja='いろはにほへと ちりぬるを わかよたれそ つねならむ 色は匂へど 散りぬるを。'
sentence_it="Qualità e città: l'àncora è là, perché più così."
repeat() { i=0; while [ $i -lt "$2" ]; do printf '%s\n' "$1"; i=$((i + 1)); done; }
# Index 0 UTF-8, 1 Shift JIS, 3 ISO-2022-JP, 7 KOI8-R, 8 CP1251, 10 UTF-16, 12 UTF-32.
{ printf '\000'; repeat "$sentence_ru $sentence_it" 40; } > "$out/utf8-mixed.txt"
{ printf '\001'; repeat "$sentence_ja" 80 | iconv -f UTF-8 -t SHIFT_JIS; } > "$out/shift-jis.txt"
{ printf '\003'; repeat "$sentence_ja" 80 | iconv -f UTF-8 -t ISO-2022-JP; } > "$out/iso-2022-jp.txt"
{ printf '\007'; repeat "$sentence_ru" 60 | iconv -f UTF-8 -t KOI8-R; } > "$out/koi8-r.txt"
{ printf '\010'; repeat "$sentence_ru" 60 | iconv -f UTF-8 -t CP1251; } > "$out/cp1251.txt"
{ printf '\012\376\377'; repeat "$sentence_ru" 40 | iconv -f UTF-8 -t UTF-16BE; } > "$out/utf16-be-mark.txt"
{ printf '\014'; repeat "$sentence_it" 40 | iconv -f UTF-8 -t UTF-32; } > "$out/utf32-mark.txt"
