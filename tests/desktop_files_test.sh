#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators.
#
#   desktop_files_test.sh DESKTOP_FILE METAINFO_FILE SOURCE_DIR
#
# Exit status 0 passed, 1 failed, 77 skipped (no desktop-file-validate or appstreamcli).
set -euo pipefail
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
desktop-file-validate "$1"
# Every warning and every note counts: nothing is lowered.
appstreamcli validate --no-net --pedantic "$2"
# Every screenshot the metainfo shows is one the project keeps.
grep -o '/docs/screenshots/[^<]*' "$2" | while read -r shot; do
    [ -f "$3$shot" ] || { echo "the metainfo names $shot, which is not in the sources"; exit 1; }
done
