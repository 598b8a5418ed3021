#!/bin/sh
# run-tests.sh -- runs every ctest suite of the given build folders; starts an Xvfb for the
# tests that need a real X screen when none is there (CI has no display).
set -eu

. "$(dirname "$0")/xvfb.sh"
trap stop_xvfb EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "${DISPLAY:-}" ]; then
  start_xvfb 1280x1024x24 || { echo "run-tests.sh: no X server for the tests that need one" >&2; exit 1; }
fi

status=0
for dir in "$@"; do
  echo "== ctest in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=1
done
exit $status
