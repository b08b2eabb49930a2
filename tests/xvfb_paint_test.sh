#!/usr/bin/env bash
# The viewer on a real X server: geoview opens a generated region under Xvfb with the xcb
# platform, and the screen must show, pixel for pixel, the picture that the command-line tool
# renders for the viewer's start (layer 0, zoom 2). A picture of the same file at another zoom
# must not be found, so that a check that accepts anything cannot pass. Then keys typed through
# the X server (xkeys) must change the picture as the accelerators say, and the main
# keyboard's digits and minus must not.
#
#   xvfb_paint_test.sh GEOVIEW GEOGEN GEODATA SCREENCHECK XKEYS
#
# Exit status 0 passed, 1 failed, 77 skipped (no Xvfb).
set -euo pipefail

# On the X server that xvfb_run.sh started: the viewer in the background, then the checks; the
# viewer is ended whatever they found.
on_display() {
    local geoview=$1 screencheck=$2 xkeys=$3 work=$4
    # Keys go to the focused window; Num Lock on, as the keypad digits need.
    "$xkeys" --numlock on
    # The picture at 25 % is 512 pixels square.
    type_and_expect() {
        # shellcheck disable=SC2086 # the keys are separate words
        "$xkeys" $1
        "$screencheck" "$work/$2.png" --block 500 500 --timeout 20 --save-last "$work/last.png"
    }
    # The viewer's client at the start is about 900 x 680 pixels on this screen.
    local block=(--block 800 600)
    "$geoview" "$work/region.dat" &
    viewer=$!
    trap 'kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null || true' EXIT
    if ! "$screencheck" "$work/expected.png" "${block[@]}" --timeout 20 \
        --save-last "$work/last.png"; then
        return 1
    fi
    if "$screencheck" "$work/other.png" "${block[@]}" --timeout 0 2>/dev/null; then
        echo "the picture at zoom 4 was found too: the check does not tell pictures apart" >&2
        return 1
    fi
    type_and_expect KP_3 layer3-zoom2 || return 1
    # Neither the main keyboard's digit nor its minus may act: the keypad plus that follows
    # must show layer 3, not layer 5, at 100 %.
    type_and_expect "5 minus KP_Add" layer3-zoom1 || return 1
    type_and_expect "ctrl+KP_Subtract KP_Subtract" layer3-zoom4 || return 1
    # With Num Lock off the keypad digits are cursor keys.
    "$xkeys" --numlock off KP_1 --numlock on KP_Add
    "$screencheck" "$work/layer3-zoom2.png" --block 500 500 --timeout 20 || return 1
    if ! kill -0 "$viewer" 2>/dev/null; then
        echo "geoview ended before the checks were done" >&2
        return 1
    fi
}

if [ "${1:-}" = --on-display ]; then
    shift
    on_display "$@"
    exit
fi

if [ $# -ne 5 ]; then
    echo "usage: $0 GEOVIEW GEOGEN GEODATA SCREENCHECK XKEYS" >&2
    exit 2
fi
geoview=$1 geogen=$2 geodata=$3 screencheck=$4 xkeys=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$geogen" terrain "$work/region.dat"
"$geodata" render "$work/region.dat" --zoom 2 -o "$work/expected.png"
"$geodata" render "$work/region.dat" --zoom 4 -o "$work/other.png"
for zoom in 1 2 4; do
    "$geodata" render "$work/region.dat" --layer 3 --zoom $zoom -o "$work/layer3-zoom$zoom.png"
done

status=0
"$(dirname "$0")/xvfb_run.sh" "$0" --on-display "$geoview" "$screencheck" "$xkeys" "$work" || status=$?

if [ $status -ne 0 ] && [ -f "$work/last.png" ]; then
    kept=${TMPDIR:-/tmp}/xvfb-paint-test-last-$$.png
    cp "$work/last.png" "$kept"
    echo "the last screen grab is kept as $kept" >&2
fi
[ $status -eq 0 ] && echo "passed"
exit $status
