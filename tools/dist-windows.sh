#!/bin/sh
# dist-windows.sh -- the Windows archive from the Windows build: cinderwick.exe, the
# screensaver cinderwick.scr (when the build has it), README.txt and LICENSE.txt with
# Windows line ends, in OUT/cinderwick-VERSION-windows.zip.
# Usage: tools/dist-windows.sh WINDOWS-BUILD OUT   (make dist-windows: build/windows build/dist)
#        tools/dist-windows.sh --screensaver WINDOWS-BUILD   the .scr it would take, or nothing
# Prints the archive's path last.
set -eu

# The screensaver wherever its target put it, but for the tests' folders (which hold copies
# unpacked from archives), the native probes' tree and the Wine prefix; two is an error.
screensaver() {
  found=$(find "$1" \( -path "$1/tests" -o -path "$1/native-probes" -o -path "$1/wineprefix" \) -prune \
    -o -name cinderwick.scr -type f -print)
  [ "$(echo "$found" | grep -c .)" -le 1 ] ||
    { echo "dist-windows.sh: more than one cinderwick.scr in $1:" $found >&2; exit 1; }
  echo "$found"
}
if [ $# -eq 2 ] && [ "$1" = --screensaver ]; then
  screensaver "$2"
  exit 0
fi
[ $# -eq 2 ] || { echo "usage: dist-windows.sh WINDOWS-BUILD OUT | --screensaver WINDOWS-BUILD" >&2; exit 2; }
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
scr=$(screensaver "$build")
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
