#!/bin/sh
# wine_check.sh -- the native probe writes MPFR's results for the sample sets, then the
# Windows probe under Wine checks Sin, Cos, Atan2 and the batches against them.
# Usage: WINEPREFIX=dir tests/trig/wine_check.sh trig_probe.exe native-trig_probe work-file
set -eu
[ $# -eq 3 ] || { echo "usage: wine_check.sh trig_probe.exe native-trig_probe work-file" >&2; exit 2; }
windows=$1 native=$2 work=$3
[ -x "$native" ] || { echo "wine_check.sh: no native probe at $native (make windows builds it)" >&2; exit 1; }
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# Both runs name the file relatively, in its folder: the same text on both sides of Wine.
mkdir -p "$(dirname "$work")"
cd "$(dirname "$work")"
name=$(basename "$work")
rm -f "$name"
echo "== $(basename "$native") natively, with MPFR"
"$native" --expect "$name"
echo "== $(basename "$windows") under Wine"
status=0
"$tools/wine-run.sh" "$windows" --check "$name" || status=$?
rm -f "$name"
exit $status
