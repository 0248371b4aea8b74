#!/bin/sh
# Refreshes fuzz/seeds/pdf/ with the documents the PDF tests generate.
# Usage: fuzz/make_pdf_seeds.sh BUILD_DIR   (a normal build with the tests built)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
BVR_PDF_FIXTURE_DIR="$tmp" QT_QPA_PLATFORM=offscreen "$build/tests/pdf/tst_pdfdocument" >/dev/null 2>&1
seeds="$here/seeds/pdf"
mkdir -p "$seeds"
rm -f "$seeds"/*.pdf
# One copy of each distinct document, under the name of its first test.
seen=""
for f in "$tmp"/*.pdf; do
    sum=$(md5sum "$f" | cut -d' ' -f1)
    case "$seen" in *"$sum"*) continue ;; esac
    seen="$seen $sum"
    cp "$f" "$seeds/"
done
ls "$seeds" | wc -l
