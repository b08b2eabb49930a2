#!/usr/bin/env bash
# The viewer on a real X server with its address space limited (ulimit -v, in a subshell): with
# 200,000 KiB, and with 300,000, where the toolkit's threads once took the document's room, it
# shows the demo region, takes a key and ends by File › Exit with status 0; it never hangs with
# an unpainted window. (The toolkit itself takes about 100 MiB of address space, the document
# 72 MiB. Less than the document needs is app_tests' ProgramOnX case.)
#
#   xvfb_low_memory_test.sh GEOVIEW GEOGEN GEODATA SCREENCHECK XKEYS
#
# Exit status 0 passed, 1 failed, 77 skipped (no Xvfb, or a sanitizer build, whose shadow memory
# no limit on the address space allows).
set -euo pipefail

readonly SKIPPED=77

# The viewer under the limit, in the background: its pid goes to NAME.pid, its standard error to
# NAME.err and its status, once it ends, to NAME.
start_limited() {
    local limit=$1 name=$2
    shift 2
    (
        ulimit -v "$limit"
        "$@" 2>"$name.err" &
        echo $! >"$name.pid"
        code=0
        wait $! || code=$?
        echo "$code" >"$name"
    ) &
}

# Waits up to 20 s for the viewer NAME to end; prints its status, or "hung" after ending it.
status_of() {
    local name=$1
    for _ in $(seq 200); do
        if [ -s "$name" ]; then
            cat "$name"
            return
        fi
        sleep 0.1
    done
    kill "$(cat "$name.pid")" 2>/dev/null || true
    echo "hung"
}

# Ends the viewers started here that still run (called by the trap).
# shellcheck disable=SC2317
end_viewers() {
    local pid
    for pid in "$work"/*.pid; do
        if [ -e "$pid" ]; then
            kill "$(cat "$pid")" 2>/dev/null || true
        fi
    done
}

# A menu opened by its mnemonic takes the next key once it shows.
exit_by_menu() {
    local xkeys=$1 status=$2
    for _ in $(seq 10); do
        "$xkeys" alt+f
        sleep 0.5
        "$xkeys" e
        sleep 0.5
        [ -s "$status" ] && return
    done
}

on_display() {
    local geoview=$1 screencheck=$2 xkeys=$3 failed=0 status
    work=$4
    trap end_viewers EXIT
    "$xkeys" --numlock on

    local limit
    for limit in 200000 300000; do
        start_limited $limit "$work/$limit" "$geoview" "$work/region.dat"
        if ! "$screencheck" "$work/zoom2.png" --block 400 400 --timeout 20 \
            --save-last "$work/last.png"; then
            echo "$limit KiB: the picture did not show" >&2
            failed=1
        else
            "$xkeys" KP_Subtract
            "$screencheck" "$work/zoom4.png" --block 400 400 --timeout 20 \
                --save-last "$work/last.png" || { echo "$limit KiB: Num- did not zoom" >&2; failed=1; }
            exit_by_menu "$xkeys" "$work/$limit"
        fi
        status=$(status_of "$work/$limit")
        [ "$status" = 0 ] || { echo "$limit KiB: status $status, not 0" >&2; failed=1; }
    done
    return $failed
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

# grep reads all of ldd's output: with -q it could stop early, and under pipefail ldd's SIGPIPE
# would read as no match.
if ldd "$geoview" | grep 'lib[at]san' >/dev/null; then
    echo "SKIPPED: a sanitizer build cannot run under a limit on its address space"
    exit $SKIPPED
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$geogen" terrain "$work/region.dat" >/dev/null
"$geodata" render "$work/region.dat" --zoom 2 -o "$work/zoom2.png"
"$geodata" render "$work/region.dat" --zoom 4 -o "$work/zoom4.png"

status=0
"$(dirname "$0")/xvfb_run.sh" "$0" --on-display "$geoview" "$screencheck" "$xkeys" "$work" || status=$?

if [ $status -ne 0 ] && [ -f "$work/last.png" ]; then
    kept=${TMPDIR:-/tmp}/xvfb-low-memory-test-last-$$.png
    cp "$work/last.png" "$kept"
    echo "the last screen grab is kept as $kept" >&2
fi
[ $status -eq 0 ] && echo "passed"
exit $status
