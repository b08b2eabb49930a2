#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a Release build, then the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
config_home=$(mktemp -d)
trap 'rm -rf "$config_home"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$config_home"

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DGEOVIEW_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

run_suite build -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEOVIEW_SANITIZE=ON -DGEOVIEW_BENCH=OFF
echo "All tests passed."
