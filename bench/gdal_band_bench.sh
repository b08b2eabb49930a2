#!/usr/bin/env bash
# One band of an eight-layer region through the GDAL driver against the same layer from an ENVI
# raw file: `gdal_translate -b 1` to an uncompressed GeoTIFF, peak memory and time of each, the
# fastest of RUNS runs (default 5), and their ratios beside the goals (+10 MiB, 1.3 x). The runs
# of the four take turns, so that a change in the machine's load falls on all of them.
#
# Two more lines show where the time goes: the driver's band without its mask written
# (`-mask none`), and the ENVI file with the band's mask beside it as an external .msk, which is
# what GDAL itself takes to copy a band with that mask when reading it costs nothing.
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
mkdir "$work/masked"
cp "$work/layer0.raw" "$work/layer0.hdr" "$work/masked/"
readonly driver="Velmora:\"$work/region.dat\":layers"
gdal_translate -q -b 1 -of GTiff -co COMPRESS=NONE "$driver" "$work/out.tif"
mv "$work/out.tif.msk" "$work/masked/layer0.raw.msk"

# Seconds and peak KiB of one gdal_translate of band 1: `translate NAME [OPTION...]`.
translate() {
    local name=$1 start rss
    shift
    start=$EPOCHREALTIME
    rss=$(/usr/bin/time -f '%M' gdal_translate -q -b 1 -of GTiff -co COMPRESS=NONE "$@" \
        "$name" "$work/out.tif" 2>&1 >/dev/null | tail -1)
    awk -v a="$start" -v b="$EPOCHREALTIME" -v r="$rss" 'BEGIN { print b - a, r }'
}

declare -A best_time best_rss
readonly cases="driver unmasked envi masked"
for c in $cases; do
    best_time[$c]=999
    best_rss[$c]=0
done
for _ in $(seq "$runs"); do
    for c in $cases; do
        case $c in
        driver) read -r seconds rss < <(translate "$driver") ;;
        unmasked) read -r seconds rss < <(translate "$driver" -mask none) ;;
        envi) read -r seconds rss < <(translate "$work/layer0.raw") ;;
        masked) read -r seconds rss < <(translate "$work/masked/layer0.raw") ;;
        esac
        best_time[$c]=$(awk -v a="${best_time[$c]}" -v b="$seconds" 'BEGIN { print (b < a ? b : a) }')
        best_rss[$c]=$(awk -v a="${best_rss[$c]}" -v b="$rss" 'BEGIN { print (b > a ? b : a) }')
    done
done
awk -v dt="${best_time[driver]}" -v dr="${best_rss[driver]}" -v ut="${best_time[unmasked]}" \
    -v et="${best_time[envi]}" -v er="${best_rss[envi]}" -v mt="${best_time[masked]}" 'BEGIN {
    printf "driver   %.3f s  %.1f MiB\nENVI raw %.3f s  %.1f MiB\n", dt, dr / 1024, et, er / 1024
    printf "memory above ENVI: %+.1f MiB (goal +10)\ntime / ENVI: %.2f (goal 1.3)\n",
        (dr - er) / 1024, dt / et
    printf "driver, -mask none %.3f s: %.2f x ENVI\n", ut, ut / et
    printf "ENVI raw with the band'"'"'s mask as .msk %.3f s: %.2f x ENVI; the driver %.2f x it\n",
        mt, mt / et, dt / mt
}'
