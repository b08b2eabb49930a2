#!/usr/bin/env bash
# Runs one command on an X server of its own: Xvfb on the first free display, which the server
# chooses and reports (-displayfd), so that runs side by side never share or race for one.
# The command gets DISPLAY, the xcb platform, and settings and runtime folders of its own; the
# server, and only the server started here, is ended afterwards.
#
#   xvfb_run.sh COMMAND [ARGS...]
#
# XVFB_SCREEN sets the screen's size and depth (default 1280x1024x24).
#
# Exit status: the command's, or 77 (skipped) when Xvfb is missing.
set -euo pipefail

readonly SKIPPED=77

if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (scripts/install-deps.sh installs it)"
    exit $SKIPPED
fi

work=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/config" "$work/runtime"

# The server writes its display number to the pipe once it accepts clients.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/displayfd" \
    2>"$work/server.log" &
server=$!
if ! read -r -t 30 display <"$work/displayfd" || [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi

status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" "$@" || status=$?
exit $status
