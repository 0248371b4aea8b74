#!/bin/sh
# Redraws every built-in image from the SVG sources in src/ (needs rsvg-convert from
# librsvg2-bin). The PNGs are committed, so building the program does not need this.
set -eu
cd "$(dirname "$0")"

# Dim grey for the "-disabled" variants: every colour of the normal image turns into it.
DIM='#6b6b6b'

render() { # render SOURCE OUTPUT WIDTH HEIGHT
    rsvg-convert -w "$3" -h "$4" -o "$2.png" "src/$1.svg"
}

render_disabled() { # render_disabled SOURCE WIDTH HEIGHT
    sed -e "s/#e8e8e8/$DIM/g" -e "s/#008ccd/$DIM/g" -e "s/#ffffff/$DIM/g" "src/$1.svg" |
        rsvg-convert -w "$2" -h "$3" -o "$1-disabled.png"
}

for name in about door gear goto open; do
    render $name $name 32 32
done
for name in back next document; do
    render $name $name 32 32
    render_disabled $name 32 32
done
for name in zoom-in zoom-out; do
    render $name $name 24 24
    render_disabled $name 24 24
done
render uparrow uparrow 48 48
render bvrlogo bvrlogo 48 48
render bvrlogo bvrlogo-title 32 32
render facebook facebook 48 48
render twitter twitter 48 48
render dropdown-wide dropdown-wide 62 48
render toggle-on toggle-on 96 32
render toggle-off toggle-off 96 32
# The splash picture shows the logo large: the drawing inside bvrlogo.svg (all but its
# first and last line) goes in at the LOGO mark, so the logo has one source.
logo=$(mktemp)
trap 'rm -f "$logo"' EXIT
sed '1d;$d' src/bvrlogo.svg >"$logo"
sed -e "/LOGO:/r $logo" -e '/LOGO:/d' src/bvr-splash-meego.svg |
    rsvg-convert -w 480 -h 854 -o bvr-splash-meego.png

# Ten frames of the busy ring, each turned 36 degrees further clockwise.
n=1
while [ $n -le 10 ]; do
    sed "s/rotate(0 32 32)/rotate($(( (n - 1) * 36 )) 32 32)/" src/spinner.svg |
        rsvg-convert -w 64 -h 64 -o "spinner-$n.png"
    n=$((n + 1))
done
