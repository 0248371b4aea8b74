#!/bin/sh
# Takes the page-text helper's place beside the test that it was copied for. Notes each
# start and each page asked for in "$BVR_STANDIN_LOG". The first helper of a log never
# answers, as one stuck on a page; those started after it answer every page.
log="$BVR_STANDIN_LOG"
if grep -q '^started' "$log" 2>/dev/null; then
    answers=1
fi
echo "started $$" >> "$log"
# The document's name, then one page number a request: each its length, a line feed
# and its bytes.
read -r n || exit 1
dd bs=1 count="$n" of=/dev/null 2>/dev/null
while read -r n; do
    page=$(dd bs=1 count="$n" 2>/dev/null)
    echo "asked $page" >> "$log"
    if [ -z "$answers" ]; then
        exec sleep 3600
    fi
    text="+Page $page, from a new helper."
    printf '%s\n%s' "${#text}" "$text"
done
