#!/bin/bash
# node_frame.sh -- the browser build's frame, run by node, against the native renderer's
#
# Both renderers run the same frames of the same settings, capped at sse2 on one thread and
# pinned to one core, present included (each into its host's window: the desktop's SDL
# surface, the null host's memory). A frame's time is the difference of two runs, FRAMES and
# 4 x FRAMES long, over the frames between: start-up and compiling the module drop out. The
# median of REPEATS (5) such pairs, taken turn about, gives each figure; target: the node
# frame at most 1.5 times the native one. Then each node renderer's size: its module and
# loader, as they are and compressed with gzip -9.
# Usage: node_frame.sh NATIVE-cinderwick-render WEB-cinderwick-render.js [OUT-FILE]
#   NODE_FRAME_FLAGS: other node renderers to time as well, as LABEL=PATH.js words (make
#   bench adds the renderer built with -sASYNCIFY).
set -euo pipefail

native=$1 web=$2 out=${3:-/dev/null}
repeats=${REPEATS:-5}
command -v node >/dev/null || { echo "node_frame.sh: node is missing (make web installs it)" >&2; exit 1; }
[ -x "$native" ] && [ -f "$web" ] || { echo "usage: node_frame.sh NATIVE-RENDER WEB-RENDER.js [OUT]" >&2; exit 1; }
# The first core this process may run on.
core=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //; s/[-,].*//') || core=""
pin=()
[ -n "$core" ] && pin=(taskset -c "$core")

# Milliseconds of one run of "$@".
run_ms() {
  local start end
  start=$(date +%s%N)
  "${pin[@]}" "$@" >/dev/null 2>&1 || { echo "node_frame.sh: '$*' failed" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# "native-ms node-ms..." per frame for the settings $1, frames $2.
measure() {
  local settings=$1 frames=$2 long=$(($2 * 4)) i label path
  local -a renderers=("native=$native" "node=$web" ${NODE_FRAME_FLAGS:-})
  declare -A times=()
  for ((i = 0; i < repeats; i++)); do
    for entry in "${renderers[@]}"; do
      label=${entry%%=*} path=${entry#*=}
      local -a command=("$path")
      [ "$label" = native ] || command=(node "$path")
      # shellcheck disable=SC2086
      local short_us long_us
      short_us=$(run_ms "${command[@]}" --quiet --hash --cpu sse2 --threads 1 $settings --frames "$frames")
      long_us=$(run_ms "${command[@]}" --quiet --hash --cpu sse2 --threads 1 $settings --frames "$long")
      times[$label]+="$(awk -v a="$short_us" -v b="$long_us" -v n=$((long - frames)) 'BEGIN {printf "%.4f", (b - a) / n / 1000}') "
    done
  done
  for entry in "${renderers[@]}"; do
    label=${entry%%=*}
    printf '%s=%s ' "$label" "$(tr ' ' '\n' <<<"${times[$label]}" | grep . | median)"
  done
}

{
echo "The browser build's frame in node against the native renderer (--cpu sse2, one thread, core ${core:-any})"
printf '%-42s %s\n' "settings" "ms a frame, and node / native"
for row in "--resolution 6 --particles 10000 --seed 11|100" "--resolution 1 --particles 300 --seed 11|500" \
  "--resolution 1 --particles 10000 --seed 11|100"; do
  settings=${row%|*} frames=${row#*|}
  result=$(measure "$settings" "$frames")
  native_ms=$(sed 's/.*native=\([^ ]*\).*/\1/' <<<"$result")
  ratios=""
  for pair in $result; do
    [ "${pair%%=*}" = native ] && continue
    ratios+="$(awk -v l="${pair%%=*}" -v a="${pair#*=}" -v b="$native_ms" 'BEGIN {printf "%s/native %.2f  ", l, a / b}')"
  done
  printf '%-42s %s  %s(target node/native <= 1.5)\n' "$settings" "$result" "$ratios"
done
for entry in "node=$web" ${NODE_FRAME_FLAGS:-}; do
  js=${entry#*=} module=${entry#*=}
  module=${module%.js}.wasm
  printf '%-9s module %7d bytes (%6d gzipped), loader %6d bytes (%5d gzipped)\n' "${entry%%=*}" \
    "$(stat -c %s "$module")" "$(gzip -9c "$module" | wc -c)" "$(stat -c %s "$js")" "$(gzip -9c "$js" | wc -c)"
done
} | tee "$out"
