#!/usr/bin/env bash
# An install into a temporary prefix: every file is there, both programs answer --version from
# the prefix, the tool finds its GDAL module there, gdalinfo finds the driver there, the metainfo
# finds its desktop entry, and the MIME database takes the region type with its low-weight glob.
#
#   install_test.sh BUILD_DIR
#
# GDAL_TOOL_PRELOAD, when set, is preloaded into gdalinfo (the sanitizers' runtime for a plugin
# built with them). Exit status 0 passed, 1 failed, 77 skipped (no gdalinfo or
# update-mime-database or appstreamcli).
set -euo pipefail
build=$1
for tool in gdalinfo update-mime-database appstreamcli; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
# shellcheck source=tests/installed_files.sh
source "$(dirname "$0")/installed_files.sh"

prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

mapfile -t installed < <(cd "$prefix" && find . -type f -printf '%P\n')
missing_files "${installed[@]}"

[[ $("$prefix/bin/geodata" --version) == "geodata 0.8" ]]
[[ $("$prefix/bin/geoview" --version) == "geoview 0.8" ]]
# The tool writes a world's output through its GDAL module, found from the prefix's bin.
"$build/tests/geogen" flat "$work/0_0.dat" >/dev/null
"$prefix/bin/geodata" world "$work/0_0.dat" -o "$work/world.tif"

plugin_dir=$(dirname "$prefix"/lib/*/gdalplugins/gdal_Velmora.so)
formats=$(GDAL_DRIVER_PATH=$plugin_dir LD_PRELOAD=${GDAL_TOOL_PRELOAD:-} gdalinfo --formats)
grep -q '^ *Velmora -raster-' <<<"$formats" || { echo "gdalinfo --formats has no Velmora"; exit 1; }

# The metainfo finds its desktop entry by the id, as a software centre does; every warning counts.
appstreamcli validate-tree --no-net --pedantic "$prefix"

update-mime-database "$prefix/share/mime"
grep -qx '10:application/x-velmora-geodata:\*\.dat' "$prefix/share/mime/globs2" ||
    { echo "the MIME database has no *.dat glob of weight 10"; exit 1; }
echo "install into $prefix: all there"
