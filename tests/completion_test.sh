#!/usr/bin/env bash
# geodata's completion scripts, as each shell runs them: bash and fish complete verbs, options,
# option values and region files; zsh reads its script without a syntax error.
#
#   completion_test.sh BASH_SCRIPT ZSH_SCRIPT FISH_SCRIPT
#
# Exit status 0 passed, 1 failed, 77 skipped (no bash-completion, zsh or fish).
set -euo pipefail
bash_script=$(realpath "$1") zsh_script=$(realpath "$2") fish_script=$(realpath "$3")
bash_completion=/usr/share/bash-completion/bash_completion
[[ -f $bash_completion ]] || { echo "skipped: no bash-completion"; exit 77; }
for shell in zsh fish; do
    command -v "$shell" >/dev/null || { echo "skipped: no $shell"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch north.dat notes.txt

# Command line (the last word is the one completed) and the completions expected, in order.
# bash offers exactly these; fish offers them first, then the other files after region files,
# as its completion by suffix does.
cases=(
    "geodata ren|render"
    "geodata e|export-raw"
    "geodata --|--help --version"
    "geodata render --zo|--zoom"
    "geodata render north.dat --zoom |1 2 4 8"
    "geodata render --palette r|relief"
    "geodata render --compression |0 1 2 3 4 5 6 7 8 9"
    "geodata export-raw --|--layer"
    "geodata info n|north.dat"
    "geodata d|diff"
    "geodata diff north.dat --zo|--zoom"
    "geodata wo|world"
    "geodata world north.dat --zoom |1 2 4 8 16 32 64"
    "geodata render -- |north.dat"
)

bash_completions() {
    local words
    read -ra words <<<"$1"
    # A line that ends in a space completes a new, empty word.
    [[ $1 == *" " ]] && words+=("")
    bash -c '
        source "$1"
        source "$2"
        shift 2
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _geodata geodata "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' - "$bash_completion" "$bash_script" "${words[@]}"
}

fish_completions() {
    # shellcheck disable=SC2016 # fish expands them
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$fish_script" "$1" | cut -f1
}

failed=0
for c in "${cases[@]}"; do
    line=${c%%|*} expected=${c#*|}
    got=$(bash_completions "$line" | paste -sd ' ')
    if [[ $got != "$expected" ]]; then
        echo "bash: '$line' completes to '$got', not '$expected'"
        failed=1
    fi
    got=$(fish_completions "$line" | paste -sd ' ')
    if [[ "$got " != "$expected "* ]]; then
        echo "fish: '$line' completes to '$got', which does not begin with '$expected'"
        failed=1
    fi
done

zsh -n "$zsh_script" || failed=1
exit "$failed"
