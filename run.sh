#!/usr/bin/env bash
# Installs what is missing, builds the Release tree and starts the viewer on FILE; without FILE
# it first makes a demo geodata file and opens that.
set -euo pipefail
# The file is named from where the user stands, before we move to the project.
file=${1:+$(realpath -m -- "$1")}
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target geoview geogen

if [ -z "$file" ]; then
    file=build/demo.dat
    # Made again whenever the generator is newer, so a rebuilt demo is the one shown.
    [ "$file" -nt build/tests/geogen ] || build/tests/geogen terrain "$file"
fi
exec build/app/geoview "$file"
