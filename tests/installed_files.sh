# shellcheck shell=bash
# Sourced by the install and package tests: missing_files LISTED_FILE... prints each line of
# installed_files.txt that no listed path matches, and fails when there is one.
missing_files() {
    local pattern path found missing=0
    while read -r pattern; do
        [[ -z $pattern || $pattern == \#* ]] && continue
        found=0
        for path in "$@"; do
            # shellcheck disable=SC2053 # the line is a pattern
            if [[ $path == $pattern ]]; then
                found=1
                break
            fi
        done
        if ((!found)); then
            echo "missing: $pattern"
            missing=1
        fi
    done <"$(dirname "${BASH_SOURCE[0]}")/installed_files.txt"
    return "$missing"
}
