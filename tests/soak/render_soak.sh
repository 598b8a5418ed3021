#!/bin/bash
# render_soak.sh -- the renderer over many frames at its largest (1600 x 1200, 10000
# particles): the maximum resident size after LAST frames within 1 MiB of that after FIRST,
# and two runs of LAST frames drawing the same bytes.
# Usage: render_soak.sh PATH-TO-cinderwick-render FIRST LAST
set -euo pipefail

render=$1 first=$2 last=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x /usr/bin/time ] || fail "/usr/bin/time is missing (tools/install-deps.sh installs time)"

# The most the resident size may grow between the two points, in KiB.
MOST_GROWTH_KIB=1024
args=(--seed 11 --start-time 1000000 --resolution 6 --particles 10000 --quiet --hash)

# Runs FRAMES frames; prints "max-rss-KiB seconds buffer-digest particles-digest".
run() {
  local frames=$1 name=$2
  /usr/bin/time -v -o "$work/$name.time" "$render" "${args[@]}" --frames "$frames" >"$work/$name.out" ||
    fail "the run of $frames frames failed"
  local rss seconds
  rss=$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$work/$name.time")
  seconds=$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$name.time")
  echo "$rss $seconds $(awk '{print $2}' "$work/$name.out" | tr '\n' ' ')"
}

read -r rss_first time_first _ <<<"$(run "$first" first)"
read -r rss_last time_last buffer_a particles_a <<<"$(run "$last" last_a)"
read -r rss_again time_again buffer_b particles_b <<<"$(run "$last" last_b)"
echo "frames $first: max RSS $rss_first KiB ($time_first)"
echo "frames $last: max RSS $rss_last KiB ($time_last), again $rss_again KiB ($time_again)"
echo "frames $last: buffer_sha256 $buffer_a particles_sha256 $particles_a"
for rss in "$rss_last" "$rss_again"; do
  [ "$((rss - rss_first))" -le "$MOST_GROWTH_KIB" ] ||
    fail "the resident size grew from $rss_first KiB after $first frames to $rss KiB after $last"
done
[ -n "$buffer_a" ] && [ "$buffer_a" = "$buffer_b" ] && [ "$particles_a" = "$particles_b" ] ||
  fail "two runs of $last frames drew different bytes: $buffer_a / $buffer_b, $particles_a / $particles_b"
echo "render_soak: flat and repeatable over $last frames"
