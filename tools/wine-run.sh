#!/bin/sh
# wine-run.sh -- runs one cross-built program under Wine and returns its exit code
# Usage: WINEPREFIX=dir tools/wine-run.sh program.exe [arguments...]
set -eu
here=$(dirname "$0")
. "$here/wine-env.sh"
[ $# -ge 1 ] || { echo "usage: wine-run.sh program.exe [arguments...]" >&2; exit 2; }
[ -f "$1" ] || { echo "wine-run.sh: no such program: $1" >&2; exit 1; }
"$here/wine-prefix.sh" init
exec wine "$@" </dev/null
