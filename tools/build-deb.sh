#!/bin/sh
# build-deb.sh -- builds the Debian package from a copy of the source tree: the working
# tree's files without build/ and .git, in OUT/cinderwick-VERSION, so that
# dpkg-buildpackage writes the .deb and its .changes into OUT. The source package (.dsc,
# for lintian's source checks) is made beside them from the copy before it is built.
# Usage: tools/build-deb.sh [OUT] [JOBS]   (default: build/deb of the tree it is in; nproc)
# Prints the .deb's path last.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build/deb}
jobs=${2:-$(nproc)}
version=$("$src/tools/version.sh")
for tool in dpkg-buildpackage dh; do
  command -v "$tool" >/dev/null ||
    { echo "build-deb.sh: $tool is missing (tools/install-deps.sh all installs it)" >&2; exit 1; }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
copy=$out/cinderwick-$version
rm -rf "$copy"
mkdir "$copy"
# The copy may lie inside the tree (build/deb): build/ and .git stay out of it.
(cd "$src" && tar -cf - --exclude=./build --exclude=./.git .) | (cd "$copy" && tar -xf -)
log=$out/build.log
rm -f "$out"/cinderwick_"$version"*
# The upstream tarball is the copy without debian/; dpkg-source adds debian/ as its own part.
(cd "$out" && tar -cJf "cinderwick_$version.orig.tar.xz" --exclude="cinderwick-$version/debian" "cinderwick-$version" &&
  dpkg-source -b "cinderwick-$version") >"$log" 2>&1 ||
  { tail -5 "$log" >&2; echo "build-deb.sh: dpkg-source failed (log: $log)" >&2; exit 1; }
echo "build-deb.sh: dpkg-buildpackage in $copy (log: $log)"
if ! (cd "$copy" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) >>"$log" 2>&1; then
  tail -20 "$log" >&2
  echo "build-deb.sh: dpkg-buildpackage failed (log: $log)" >&2
  exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/cinderwick_$(dpkg-parsechangelog -l "$copy/debian/changelog" -S Version)_$arch.deb
[ -f "$deb" ] || { echo "build-deb.sh: dpkg-buildpackage made no $deb" >&2; exit 1; }
echo "$deb"
