#!/usr/bin/env bash
# The Debian package that cpack makes: it holds every installed file under /usr, the zsh
# completion in Debian's folder for packaged completions, and depends on the shared libraries
# that the programs link.
#
#   package_test.sh BUILD_DIR
#
# Exit status 0 passed, 1 failed, 77 skipped (no dpkg-deb or dpkg-shlibdeps).
set -euo pipefail
build=$1
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
# shellcheck source=tests/installed_files.sh
source "$(dirname "$0")/installed_files.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(echo "$out"/geoview_*.deb)

mapfile -t listed < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }')
missing_files "${listed[@]}"
printf '%s\n' "${listed[@]}" | grep -qx 'share/zsh/vendor-completions/_geodata'

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libgdal zlib1g; do
    grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done
echo "$(basename "$deb"): all there; Depends: $depends"
