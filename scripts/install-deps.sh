#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all
# of them are present.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
    fonts-dejavu-core xvfb libxtst-dev xdotool
    nlohmann-json3-dev libcli11-dev libdeflate-dev
    clang libclang-rt-14-dev
    libgdal-dev gdal-bin python3-gdal python3-rasterio python3-qgis
    scdoc librsvg2-bin desktop-file-utils appstream lintian man-db dpkg-dev fakeroot file
    bash-completion zsh fish
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# Qt finds no font through a font cache that was left empty (by a process that ran out of
# memory while it scanned the fonts, say); such a cache is built again.
if command -v fc-list >/dev/null && ! fc-list | grep -q .; then
    fc-cache -f
fi
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
