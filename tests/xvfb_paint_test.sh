#!/usr/bin/env bash
# The viewer on a real X server: geoview opens a generated region under Xvfb with the xcb
# platform, and the screen must show, pixel for pixel, the picture that the command-line tool
# renders for the viewer's start (layer 0, zoom 2). A picture of the same file at another zoom
# must not be found, so that a check that accepts anything cannot pass.
#
#   xvfb_paint_test.sh GEOVIEW GEOGEN GEODATA SCREENCHECK
#
# Exit status 0 passed, 1 failed, 77 skipped (no Xvfb).
set -euo pipefail

readonly SKIPPED=77

# On the X server that xvfb-run started: the viewer in the background, then the checks; the
# viewer is ended whatever they found.
on_display() {
    local geoview=$1 screencheck=$2 work=$3
    echo "${DISPLAY#:}" >"$work/display"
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

if [ $# -ne 4 ]; then
    echo "usage: $0 GEOVIEW GEOGEN GEODATA SCREENCHECK" >&2
    exit 2
fi
geoview=$1 geogen=$2 geodata=$3 screencheck=$4

for tool in xvfb-run Xvfb xauth; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
        exit $SKIPPED
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/config" "$work/runtime"

"$geogen" terrain "$work/region.dat"
"$geodata" render "$work/region.dat" --zoom 2 -o "$work/expected.png"
"$geodata" render "$work/region.dat" --zoom 4 -o "$work/other.png"

# The search for a free display starts at a number of this run's own, so that runs side by side
# seldom race for the same one.
status=0
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x1024x24" \
    "$0" --on-display "$geoview" "$screencheck" "$work" || status=$?

# xvfb-run signals its server to end but does not wait for it; the server's lock file goes last.
if [ -f "$work/display" ]; then
    lock=/tmp/.X$(cat "$work/display")-lock
    for _ in $(seq 50); do
        [ -e "$lock" ] || break
        sleep 0.1
    done
fi

if [ $status -ne 0 ] && [ -f "$work/last.png" ]; then
    kept=${TMPDIR:-/tmp}/xvfb-paint-test-last-$$.png
    cp "$work/last.png" "$kept"
    echo "the last screen grab is kept as $kept" >&2
fi
[ $status -eq 0 ] && echo "passed"
exit $status
