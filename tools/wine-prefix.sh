#!/bin/sh
# wine-prefix.sh -- creates the test run's private Wine prefix once, or stops its server
# Usage: WINEPREFIX=dir tools/wine-prefix.sh init|stop
set -eu
. "$(dirname "$0")/wine-env.sh"

case "${1:-init}" in
  init)
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Parallel test runs may all ask at once: one creates, the others wait for it.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      rm -rf "$WINEPREFIX"
      wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1 || {
        echo "wine-prefix.sh: wineboot failed, see $WINEPREFIX.log" >&2; exit 1; }
      wineserver -w
      [ -f "$WINEPREFIX/system.reg" ] || {
        echo "wine-prefix.sh: no prefix at $WINEPREFIX after wineboot" >&2; exit 1; }
    fi ;;
  stop)
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true ;;
  *) echo "wine-prefix.sh: unknown command '$1' (init or stop)" >&2; exit 2 ;;
esac
