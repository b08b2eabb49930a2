#!/usr/bin/env bash
# The man pages render without a warning from man, and each names every verb and option that
# its program's --help shows.
#
#   man_pages_test.sh GEODATA GEODATA_PAGE GEOVIEW GEOVIEW_PAGE
#
# Exit status 0 passed, 1 failed, 77 skipped (no man).
set -euo pipefail
command -v man >/dev/null || { echo "skipped: no man"; exit 77; }

failed=0

# The page as text, one paragraph a line, so that no name is broken by a line's end.
rendered() {
    MANWIDTH=10000 man --warnings -l "$1" 2>"$warnings" | col -b
}

# The verbs (the words after the program's name on a usage line) and the options of --help.
help_names() {
    local program=$1
    "$program" --help | awk -v name="$(basename "$program")" '
        $1 == name && $2 !~ /^-/ { print $2 }
        {
            for (i = 1; i <= NF; i++)
                if ($i ~ /^\[?--?[a-z][-a-z_]*\]?$/) { gsub(/[][]/, "", $i); print $i }
        }' | sort -u
}

check_page() {
    local program=$1 page=$2 text name
    warnings=$(mktemp)
    text=$(rendered "$page")
    if [[ -s $warnings ]]; then
        echo "$page: man warns:"
        cat "$warnings"
        failed=1
    fi
    rm -f "$warnings"
    for name in $(help_names "$program"); do
        if ! grep -qF -- "$name" <<<"$text"; then
            echo "$page does not name $name, which $(basename "$program") --help shows"
            failed=1
        fi
    done
}

check_page "$1" "$2"
check_page "$3" "$4"
exit "$failed"
