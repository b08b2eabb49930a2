#!/usr/bin/env bash
# The folders include one another in one direction only: each may include itself and the
# folders listed for it, never a folder above it (base/ nothing of the program's, docview/
# nothing of app/).
#
#   check_layers.sh SOURCE_DIR
#
# Exit status 0 when every include keeps to the table, 1 otherwise (the offending lines listed).
set -euo pipefail
cd "$1"

declare -A allowed=(
    [base]=""
    [framework]="base"
    [res]="framework base"
    [geodata]="base"
    [imaging]="geodata base"
    [docview]="imaging geodata framework base res"
    [app]="docview imaging geodata framework base res"
    [cli]="imaging geodata base res"
    [gdal]="geodata base"
)

status=0
for folder in "${!allowed[@]}"; do
    while IFS= read -r line; do
        included=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"${line#*:}")
        if [ "$included" != "$folder" ] && ! grep -qw "$included" <<<"${allowed[$folder]}"; then
            echo "$folder/ may not include $included/: $line" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "[a-z_]+/' "$folder" || true)
done
exit $status
