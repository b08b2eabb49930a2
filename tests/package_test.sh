#!/usr/bin/env bash
# The Debian package that cpack makes: it holds every installed file under /usr, the zsh
# completion in Debian's folder for packaged completions, compressed man pages, a changelog and
# a copyright file, passes lintian, and depends on the shared libraries that the programs, the
# driver and the tool's GDAL module link.
#
#   package_test.sh BUILD_DIR
#
# Exit status 0 passed, 1 failed, 77 skipped (no dpkg-deb, dpkg-shlibdeps, dpkg-parsechangelog
# or lintian).
set -euo pipefail
build=$1
for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian; do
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

# The man pages and the changelog are compressed, the changelog is Debian's and of the package's
# own version, and the copyright file lies beside it as plain text.
for file in share/man/man1/geoview.1.gz share/man/man1/geodata.1.gz share/doc/geoview/changelog.gz; do
    printf '%s\n' "${listed[@]}" | grep -qx "$file" || { echo "the package lacks $file"; exit 1; }
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/geoview/changelog.gz | gunzip >"$out/changelog"
changelog_version=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
package_version=$(dpkg-deb -f "$deb" Version)
[[ $changelog_version == "$package_version" ]] ||
    { echo "the changelog is of $changelog_version, the package of $package_version"; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/geoview/copyright | grep -q '^Copyright: ' ||
    { echo "the copyright file names no holder"; exit 1; }

# Debian's own checks of a package find no error and no warning.
lintian --no-cfg --fail-on error,warning --tag-display-limit 0 "$deb"

# The packaged tool, stripped as it is, writes a world's output through its GDAL module.
dpkg-deb -x "$deb" "$out/root"
"$build/tests/geogen" flat "$out/0_0.dat" >/dev/null
"$out/root/usr/bin/geodata" world "$out/0_0.dat" -o "$out/world.tif"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libgdal zlib1g; do
    grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done
echo "$(basename "$deb"): all there; Depends: $depends"
