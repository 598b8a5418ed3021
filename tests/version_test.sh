#!/bin/bash
# version_test.sh -- the one version of project() everywhere it is shown: the renderer's
# --version, the dialog's "Version M.N" text, the manual pages' footers, the AppStream
# release and the Debian package's version.
# Usage: version_test.sh SOURCE-FOLDER VERSION RENDERER
set -euo pipefail
. "$(dirname "$0")/lib/e2e_lib.sh"
e2e_native_begin
[ $# -eq 3 ] || fail "usage: version_test.sh SOURCE-FOLDER VERSION RENDERER"
src=$1 version=$2 renderer=$3
require_tools dpkg-parsechangelog
[[ $version =~ ^([0-9]+)\.([0-9]+)\.[0-9]+$ ]] || fail "the version '$version' is not MAJOR.MINOR.PATCH"
short=${BASH_REMATCH[1]}.${BASH_REMATCH[2]}

# Each place and what it shows; every row must show the version.
shown() {
  case $1 in
  renderer) "$renderer" --version ;;
  dialog) sed -n 's/.*"Version \([0-9.]*\), (c) .*/\1/p' "$src/app/cinderwick.rc" ;;
  changelog) dpkg-parsechangelog -l "$src/debian/changelog" -S Version ;;
  metainfo) sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$src"/dist/*.metainfo.xml | head -1 ;;
  manual:*) sed -n '1s/^\.TH [^"]*"Cinderwick \([^"]*\)".*/\1/p' "$src/dist/${1#manual:}" ;;
  esac
}
rows=("renderer|cinderwick-render $version" "dialog|$short" "changelog|$version-1" "metainfo|$version")
for page in "$src"/dist/*.[1-8] "$src"/dist/*/*.[1-8]; do rows+=("manual:${page#"$src"/dist/}|$version"); done
for row in "${rows[@]}"; do
  place=${row%%|*} want=${row#*|}
  got=$(shown "$place")
  [ "$got" = "$want" ] || fail "$place shows '${got}', not '$want'"
  echo "$place: $got"
done
