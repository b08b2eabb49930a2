#!/usr/bin/env bash
# One band of an eight-layer region through the GDAL driver against the same layer from an ENVI
# raw file: `gdal_translate -b 1` to an uncompressed GeoTIFF, peak memory and time of each, the
# fastest of RUNS runs (default 5), and their ratios beside the goals (+10 MiB, 1.3 x).
#
#   bench/gdal_band_bench.sh [RUNS]        (after a build in build/, or BUILD_DIR)
set -euo pipefail

readonly build=${BUILD_DIR:-build} runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GDAL_DRIVER_PATH=$build/gdalplugins

"$build/tests/geogen" multilayer "$work/region.dat"
"$build/cli/geodata" export-raw "$work/region.dat" --layer 0 -o "$work/layer0.raw"
printf 'ENVI\nsamples = 2048\nlines = 2048\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n' \
    >"$work/layer0.hdr"

# The fastest run's seconds and the largest peak, in KiB, of gdal_translate of band 1 of $1.
measure() {
    local best_time=999 best_rss=0 rss start seconds
    for _ in $(seq "$runs"); do
        start=$EPOCHREALTIME
        rss=$(/usr/bin/time -f '%M' gdal_translate -q -b 1 -of GTiff -co COMPRESS=NONE \
            "$1" "$work/out.tif" 2>&1 >/dev/null | tail -1)
        seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
        best_time=$(awk -v a="$best_time" -v b="$seconds" 'BEGIN { print (b < a ? b : a) }')
        best_rss=$(awk -v a="$best_rss" -v b="$rss" 'BEGIN { print (b > a ? b : a) }')
    done
    echo "$best_time $best_rss"
}

read -r driver_time driver_rss < <(measure "Velmora:\"$work/region.dat\":layers")
read -r envi_time envi_rss < <(measure "$work/layer0.raw")
awk -v dt="$driver_time" -v dr="$driver_rss" -v et="$envi_time" -v er="$envi_rss" 'BEGIN {
    printf "driver   %.3f s  %.1f MiB\nENVI raw %.3f s  %.1f MiB\n", dt, dr / 1024, et, er / 1024
    printf "memory above ENVI: %+.1f MiB (goal +10)\ntime / ENVI: %.2f (goal 1.3)\n",
        (dr - er) / 1024, dt / et
}'
