#!/bin/bash
# render_e2e.sh -- the headless renderer end to end: same arguments, same bytes; a seed, a
# script or a setting changes them; files come out in their formats; bad arguments give
# exit code 2 with a message.
# Usage: render_e2e.sh PATH-TO-cinderwick-render
set -euo pipefail

render=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

hashes() { "$render" --quiet --hash "$@" 2>/dev/null | tr '\n' ' '; }
base=(--seed 7 --start-time 1000000 --frames 60)

a=$(hashes "${base[@]}")
b=$(hashes "${base[@]}")
[[ $a == buffer_sha256\ *\ particles_sha256\ * ]] || fail "unexpected --hash output: $a"
[ "$a" = "$b" ] || fail "the same arguments gave different bytes"
[ "$(hashes --seed 8 --start-time 1000000 --frames 60)" != "$a" ] || fail "another seed gave the same bytes"
[ "$(hashes "${base[@]}" --input '30:comet')" != "$a" ] || fail "a scripted comet changed nothing"
[ "$(hashes "${base[@]}" --perlin 1)" != "$a" ] || fail "noise kindling changed nothing"
echo "hashes: $a"

# Every cap on the kernel family draws the same bytes; unless quiet the tool names its kernels.
for cpu in scalar sse2 avx2 avx512 best; do
  [ "$(hashes "${base[@]}" --cpu "$cpu")" = "$a" ] || fail "--cpu $cpu drew other bytes"
done
# So does every count of threads sharing the frames.
for threads in 1 2 3 4 8 16; do
  [ "$(hashes "${base[@]}" --threads "$threads")" = "$a" ] || fail "--threads $threads drew other bytes"
done
# (Read whole first: grep -q leaving early would end the renderer by SIGPIPE, failing the pipe.)
said=$("$render" --frames 1 --cpu scalar 2>&1 >/dev/null)
grep -q 'kernels: burn scalar, palette rows plain, trig batches scalar' <<<"$said" ||
  fail "--cpu scalar did not report the scalar kernels"

# The recorded run (golden_run.sh), with the renderer's own thread count and with each
# count recorded there.
. "$(dirname "$0")/golden_run.sh"
golden=$(hashes "${golden_args[@]}")
[ "$golden" = "$golden_expected" ] || fail "the recorded run drew other bytes: $golden"
for threads in "${golden_thread_counts[@]}"; do
  golden=$(hashes --threads "$threads" "${golden_args[@]}")
  [ "$golden" = "${golden_expected_at_threads[$threads]}" ] ||
    fail "the recorded run on $threads thread(s) drew other bytes: $golden"
done

# No particles: the particle records stay where the scatter put them, whatever the frames.
p1=$("$render" --quiet --hash --seed 3 --frames 5 --input '0:count=0' | awk '/particles/ {print $2}')
p2=$("$render" --quiet --hash --seed 3 --frames 40 --input '0:count=0' | awk '/particles/ {print $2}')
[ "$p1" = "$p2" ] || fail "particles moved with a particle count of 0"

"$render" --quiet --seed 1 --frames 30 --resolution 0 --raw "$work/f.raw" --png "$work/f.png" \
  --gif "$work/f.gif" --every 10 2>/dev/null
[ "$(stat -c %s "$work/f.raw")" -eq $((320 * 240)) ] || fail "raw frame is not 320 x 240 bytes"
[ "$(head -c 8 "$work/f.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "not a PNG"
[ "$(head -c 6 "$work/f.gif")" = "GIF89a" ] || fail "not a GIF"
command -v identify >/dev/null || fail "identify is missing (tools/install-deps.sh installs imagemagick)"
frames=$(identify "$work/f.gif" | wc -l)
[ "$frames" -eq 3 ] || fail "the GIF of 30 frames, every 10th, holds $frames frames, not 3"
[ "$(identify -format '%w x %h\n' "$work/f.png")" = "320 x 240" ] || fail "the PNG is not 320 x 240"
# The raw frame holds heat: something burns after 30 frames.
[ "$(tr -d '\000' <"$work/f.raw" | wc -c)" -gt 1000 ] || fail "the raw frame is cold"

for bad in "--frames -3" "--resolution 9" "--input 4:dance" "--nonsense" "--gravity" "--cpu avx" \
  "--threads 0" "--threads 17" "--threads"; do
  set +e
  # shellcheck disable=SC2086
  "$render" $bad >/dev/null 2>"$work/err"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$bad' gave exit code $status, not 2"
  grep -q 'cinderwick-render: ' "$work/err" || fail "'$bad' gave no message"
done
"$render" --quiet --frames 1 --png /nonexistent/dir/x.png 2>"$work/err" && fail "writing into a missing folder succeeded"
grep -q 'cannot write' "$work/err" || fail "no message for an unwritable file"
echo "render_e2e: all checks passed"
