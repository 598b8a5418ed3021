#!/bin/sh
# run-tests.sh -- runs every ctest suite of the given build folders; starts an Xvfb for the
# tests that need a real X screen when none is there (CI has no display).
set -eu

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "run-tests.sh: Xvfb is missing (tools/install-deps.sh)" >&2; exit 1; }
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  # -noreset: the readiness check below is a client, and an X server resets when its last
  # client leaves; a test connecting during that reset would find no display.
  Xvfb ":$n" -noreset -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  i=0
  until xdpyinfo >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -gt 100 ] && { echo "run-tests.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

status=0
for dir in "$@"; do
  echo "== ctest in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=1
done
exit $status
