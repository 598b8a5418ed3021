#!/bin/sh
# dist-windows.sh -- the Windows archive from the Windows build: cinderwick.exe, the
# screensaver cinderwick.scr (when the build has it), README.txt and LICENSE.txt with
# Windows line ends, in OUT/cinderwick-VERSION-windows.zip.
# Usage: tools/dist-windows.sh WINDOWS-BUILD OUT   (make dist-windows: build/windows build/dist)
# Prints the archive's path last.
set -eu

[ $# -eq 2 ] || { echo "usage: dist-windows.sh WINDOWS-BUILD OUT" >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
build=$1 out=$2
version=$("$src/tools/version.sh")
command -v zip >/dev/null || { echo "dist-windows.sh: zip is missing (tools/install-deps.sh all installs it)" >&2; exit 1; }
exe=$build/app/cinderwick.exe
[ -f "$exe" ] || { echo "dist-windows.sh: no $exe (make windows builds it)" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$out/cinderwick-$version-windows
zipfile=$stage.zip
rm -rf "$stage" "$zipfile"
mkdir "$stage"
cp "$exe" "$stage/"
# The screensaver lies where its target put it, when the build has one.
scr=$(find "$build" -name cinderwick.scr -type f ! -path "$stage/*" | head -n 1)
if [ -n "$scr" ]; then
  cp "$scr" "$stage/"
else
  echo "dist-windows.sh: the build has no cinderwick.scr; the archive goes without it" >&2
fi
# Windows line ends: each line ends in CR LF.
sed "s/@VERSION@/$version/; s/\$/\r/" "$src/dist/README-windows.txt" >"$stage/README.txt"
sed 's/$/\r/' "$src/LICENSE" >"$stage/LICENSE.txt"
# Files in a fixed order, without the folder and without extra attributes.
(cd "$stage" && zip -q -X "$zipfile" cinderwick.exe $( [ -n "$scr" ] && echo cinderwick.scr) README.txt LICENSE.txt)
rm -rf "$stage"
echo "$zipfile"
