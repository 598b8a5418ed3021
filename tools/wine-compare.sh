#!/bin/sh
# wine-compare.sh -- runs a probe's Windows build under Wine, then its native build on the
# Windows run's results; the native run's comparison decides the exit code.
# Usage: WINEPREFIX=dir tools/wine-compare.sh probe.exe native-probe work-file [arguments...]
set -eu
[ $# -ge 3 ] || { echo "usage: wine-compare.sh probe.exe native-probe work-file [arguments...]" >&2; exit 2; }
windows=$1 native=$2 work=$3
shift 3
[ -x "$native" ] || { echo "wine-compare.sh: no native probe at $native (make windows builds it)" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# Both runs work in the work file's folder and name it relatively: the same text is a
# valid path on both sides of Wine.
mkdir -p "$(dirname "$work")"
cd "$(dirname "$work")"
name=$(basename "$work")
rm -f "$name"
echo "== $(basename "$windows") under Wine"
"$here/wine-run.sh" "$windows" "$@" --dump "$name"
echo "== $(basename "$native") natively, compared with the Wine run"
"$native" "$@" --compare "$name"
rm -f "$name"
