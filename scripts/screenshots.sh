#!/usr/bin/env bash
# Screenshots of the viewer on the demo region, one PNG of the window for each view, and of the
# world window on a folder of generated regions.
#
#   scripts/screenshots.sh [--views NAME,NAME...] OUTDIR
#
# Runs itself on an X server of its own (tests/xvfb_run.sh, the screen the size of the window, so
# that a grab of the screen is a grab of the window), makes the demo region with geogen, and for each
# view starts build/app/geoview afresh on it (layer 0 at 50 %), types the view's keys through
# the server and saves OUTDIR/NAME.png once the screen has settled. A view that shows the same
# as the start or a view before it (one of its menu items is not in this build) is skipped with
# a note. Without --views every view of the table is taken. BUILD_DIR names another build folder than build/.
#
# Exit status 0 done, 1 a failure, 2 a usage error.
set -euo pipefail

readonly WIDTH=900 HEIGHT=700
# The pointer comes to rest over a bridge's deck (cell 1100, 388; the viewer starts at 50 %):
# the status bar and the cell inspector report a cell of two values.
readonly START_ZOOM=2 POINTER_CELL_X=1100 POINTER_CELL_Y=388

# NAME|KEYS: the keys go to the viewer after its start, through xkeys (keypad keys need it:
# see tests/xvfb_paint_test.sh), the menus by their mnemonics; "pause" waits for a dialog.
readonly VIEWS=(
    "layer-0|"
    "layer-1|KP_1"
    "layer-3|KP_3"
    "block-kinds|alt+l b"
    "enhanced|alt+d e"
    "relief-shading|alt+d r"
    "colour-relief|alt+d c alt+d e"
    "colour-relief-shaded|alt+d c alt+d r alt+d e"
    "cell-panel|alt+d l"
    "magnified|ctrl+KP_Divide alt+d e ctrl+g pause 4 7 4 comma space 8 6 0 Return pause ctrl+shift+KP_Add ctrl+shift+KP_Add"
    "histogram|alt+d h alt+d e"
    "measure|alt+d l ctrl+g pause 1 0 6 0 comma space 3 6 0 Return"
    "world|alt+d r alt+d e"
)

# The views' names, joined by $1.
view_names() {
    printf '%s\n' "${VIEWS[@]}" | cut -d'|' -f1 | paste -sd"$1"
}

usage() {
    echo "usage: $0 [--views NAME,NAME...] OUTDIR" >&2
    echo "views: $(view_names ' ')" >&2
    exit 2
}

arguments=("$@")
wanted=
if [ "${1:-}" = --views ]; then
    [ $# -ge 2 ] || usage
    wanted=",$2,"
    shift 2
fi
[ $# -eq 1 ] || usage
outdir=$1
names=",$(view_names ,),"
for name in ${wanted//,/ }; do
    if [[ $names != *",$name,"* ]]; then
        echo "no view is called $name" >&2
        usage
    fi
done

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
geoview=$build/app/geoview geogen=$build/tests/geogen geodata=$build/cli/geodata
screencheck=$build/tests/screencheck xkeys=$build/tests/xkeys
for program in "$geoview" "$geogen" "$geodata" "$screencheck" "$xkeys"; do
    if [ ! -x "$program" ]; then
        echo "$program is missing: build the project first (./run.sh or cmake --build build)" >&2
        exit 1
    fi
done
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done
mkdir -p "$outdir"

# The views are taken on a server of their own, of the window's size.
if [ -z "${SCREENSHOTS_ON_SERVER:-}" ]; then
    SCREENSHOTS_ON_SERVER=1 XVFB_SCREEN=${WIDTH}x${HEIGHT}x24 exec "$root/tests/xvfb_run.sh" \
        "$0" "${arguments[@]}"
fi

work=$(mktemp -d)
viewer=''
cleanup() {
    for pid in $viewer; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

"$geogen" terrain "$work/demo.dat"
# The start's picture, to know when the viewer shows it and where its client lies; a picture
# larger than the screen, which screencheck never finds, makes it grab the screen only.
"$geodata" render "$work/demo.dat" --zoom $START_ZOOM -o "$work/picture.png"
"$geodata" render "$work/demo.dat" --zoom 1 -o "$work/larger.png"

grab() {
    "$screencheck" "$work/larger.png" --block 2048 2048 --timeout 0 --save-last "$1" \
        >/dev/null 2>&1 || true
    [ -s "$1" ]
}

# Grabs into $1 until two grabs a short while apart are the same.
grab_settled() {
    local previous=$work/previous.png
    grab "$previous"
    for _ in $(seq 40); do
        sleep 0.25
        grab "$1"
        cmp -s "$1" "$previous" && return 0
        mv "$1" "$previous"
    done
    echo "the screen did not settle" >&2
    return 1
}

# The viewer on PATH in the background, with fresh settings of its own; its pid in viewer.
launch_viewer() {
    rm -rf "$work/config"
    mkdir -m 700 "$work/config"
    XDG_CONFIG_HOME="$work/config" "$geoview" "$1" >>"$work/viewer.log" 2>&1 &
    viewer=$!
}

# Starts the viewer with settings of its own, fills the screen with its window and waits for
# its start picture; sets left and top to where the picture's top-left pixel stands.
start_viewer() {
    launch_viewer "$work/demo.dat"
    local window
    window=$(xdotool search --sync --onlyvisible --pid "$viewer" | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" $WIDTH $HEIGHT
    local found
    if ! found=$("$screencheck" "$work/picture.png" --block 400 300 --timeout 20); then
        echo "the viewer did not show the demo region" >&2
        return 1
    fi
    # "... stand at (X, Y) after ..."
    read -r left top < <(sed -n 's/.* stand at (\([0-9]*\), \([0-9]*\)).*/\1 \2/p' <<<"$found")
}

stop_viewer() {
    kill "$viewer" 2>/dev/null || true
    wait "$viewer" 2>/dev/null || true
    viewer=
}

# The world view: the viewer started on a folder of hills in five regions of a block of six, its
# world window filling the screen, then KEYS.
grab_world() {
    local keys=$1
    mkdir -p "$work/world"
    for place in 0_0 1_0 2_0 0_1 1_1; do
        "$geogen" hills "$work/world/$place.dat" "${place%_*}" "${place#*_}"
    done
    launch_viewer "$work/world"
    local window
    window=$(xdotool search --sync --onlyvisible --name ' - World$' | head -n 1)
    xdotool windowmove "$window" 0 0 windowsize "$window" $WIDTH $HEIGHT windowfocus "$window"
    sleep 0.5
    # shellcheck disable=SC2086 # the keys are separate words
    [ -z "$keys" ] || "$xkeys" $keys
    sleep 0.5
    xdotool mousemove $((WIDTH / 2)) $((HEIGHT / 3))
    grab_settled "$work/world.png"
    stop_viewer
}

# Grabs view NAME into the work folder: the viewer's start, then KEYS, then the pointer's move.
grab_view() {
    local name=$1 keys=$2
    if [ "$name" = world ]; then
        grab_world "$keys"
        return
    fi
    start_viewer
    "$xkeys" --numlock on
    local chunk
    while read -r chunk; do
        # shellcheck disable=SC2086 # the keys are separate words
        [ -z "$chunk" ] || "$xkeys" $chunk
        sleep 0.5
    done < <(sed 's/ *\bpause\b */\n/g' <<<"$keys")
    # A mnemonic that no item has leaves its menu open; closing it shows that nothing changed.
    "$xkeys" Escape Escape
    # A menu holds the pointer until the viewer has closed it.
    sleep 0.5
    xdotool mousemove $((left + POINTER_CELL_X / START_ZOOM)) $((top + POINTER_CELL_Y / START_ZOOM))
    grab_settled "$work/$name.png"
    stop_viewer
}

# The view taken before that NAME's grab equals, if any: then one of NAME's keys did nothing.
same_as_before() {
    local other
    for other in "$work"/taken/*.png; do
        if cmp -s "$work/$1.png" "$other"; then
            basename "$other" .png
            return 0
        fi
    done
    cp "$work/$1.png" "$work/taken/"
    return 1
}

# The plain start is the reference for views that change nothing.
mkdir "$work/taken"
grab_view start ""
cp "$work/start.png" "$work/taken/start.png"
for view in "${VIEWS[@]}"; do
    name=${view%%|*} keys=${view#*|}
    if [ -n "$wanted" ] && [[ $wanted != *",$name,"* ]]; then
        continue
    fi
    if [ -z "$keys" ]; then
        cp "$work/start.png" "$work/$name.png"
    else
        grab_view "$name" "$keys"
        if same=$(same_as_before "$name"); then
            echo "skipped $name: it shows what $same shows (a menu item not in this build?)"
            continue
        fi
    fi
    cp "$work/$name.png" "$outdir/$name.png"
    echo "wrote $outdir/$name.png"
done
