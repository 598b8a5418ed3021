#!/bin/bash
# node_render_e2e.sh -- the renderer built for the browser (wasm, run by node) draws the
# native renderer's bytes: every recorded digest of the golden run at each kernel cap wasm
# has (scalar, and sse2 on wasm SIMD), and the native renderer's own raw frames and digests
# for other settings; bad arguments and outputs it cannot write are refused as natively.
# Skipped (exit code 77) when the browser build or node is missing.
# Usage: node_render_e2e.sh PATH-TO-NATIVE-cinderwick-render PATH-TO-cinderwick-render.js
set -euo pipefail

native=$1 web=$2
command -v node >/dev/null || { echo "SKIP: node is missing (tools/install-deps.sh installs emscripten)"; exit 77; }
[ -f "$web" ] || { echo "SKIP: $web is not built (make web builds it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the node renderer: its digests on standard output, its standard error in $work/err.
node_hashes() { node "$web" --hash "$@" 2>"$work/err" | tr '\n' ' '; }
kernels() { sed -n 's/^cinderwick-render: kernels: //p' "$work/err"; }

. "$(dirname "$0")/../../e2e/golden_run.sh"
declare -A burn_at=([scalar]="burn scalar" [sse2]="burn sse2")
for cap in scalar sse2; do
  got=$(node_hashes --cpu "$cap" "${golden_args[@]}")
  [ "$got" = "$golden_expected" ] || fail "at --cpu $cap the recorded run drew other bytes: $got"
  # The cap chose the kernel it names: at sse2 the SSE2 burn runs on wasm SIMD.
  case "$(kernels)" in "${burn_at[$cap]},"*) ;; *) fail "at --cpu $cap the kernels were '$(kernels)'" ;; esac
  # The thread counts recorded run on the one thread the browser build has: the same bytes.
  for threads in "${golden_thread_counts[@]}"; do
    got=$(node_hashes --cpu "$cap" --threads "$threads" "${golden_args[@]}")
    [ "$got" = "${golden_expected_at_threads[$threads]}" ] ||
      fail "at --cpu $cap --threads $threads the recorded run drew other bytes: $got"
  done
  echo "at --cpu $cap: the recorded digests"
done
# wasm has no AVX2 or AVX-512: a cap there falls back to SSE2 on wasm SIMD, and says so.
got=$(node_hashes --cpu avx512 "${golden_args[@]}")
[ "$got" = "$golden_expected" ] || fail "at --cpu avx512 the recorded run drew other bytes: $got"
grep -q '^cpu cap avx512 is above what this CPU runs; using sse2$' "$work/err" ||
  fail "--cpu avx512 did not say it fell back to sse2: $(head -c 300 "$work/err")"
case "$(kernels)" in "burn sse2,"*) ;; *) fail "at --cpu avx512 the kernels were '$(kernels)'" ;; esac

# The program's statistics lines come only with --stats; the renderer's own lines, written
# between them, pass whole: the native renderer's progress lines.
node "$web" --frames 200 --resolution 0 --hash >/dev/null 2>"$work/err"
! grep -q 'Average burn in' "$work/err" || fail "statistics lines without --stats"
"$native" --frames 200 --resolution 0 --hash 2>&1 >/dev/null | grep -v kernels >"$work/native.err"
grep -v kernels "$work/err" | cmp -s - "$work/native.err" ||
  fail "the progress lines were not kept whole: $(head -c 300 "$work/err")"
stats_lines() { "$@" --quiet --frames 40 --stats 2>&1 >/dev/null | grep -c '^Average burn in' || true; }
want=$(stats_lines "$native")
[ "$want" -gt 0 ] && [ "$(stats_lines node "$web")" -eq "$want" ] ||
  fail "--stats did not give the native renderer's $want statistics lines"

# Other settings, against the native renderer at the same cap: the largest picture, a scheme
# and the noise, and a small one with the events and the dialog's switches scripted.
settings=(
  "--seed 99 --frames 120 --resolution 6 --particles 10000 --scheme 2 --perlin 1"
  "--seed 5 --frames 300 --resolution 0 --random-events 1 --input 20:follow=0;90:comet;150:freeze;200:multi=0;240:explode=10,200"
)
for cap in scalar sse2; do
  for setting in "${settings[@]}"; do
    # shellcheck disable=SC2086
    "$native" --quiet --cpu "$cap" --threads 1 --hash --raw "$work/native.raw" $setting >"$work/native.out"
    # shellcheck disable=SC2086
    node "$web" --quiet --cpu "$cap" --hash --raw "$work/web.raw" $setting >"$work/web.out" ||
      fail "the node renderer failed on '$setting'"
    cmp -s "$work/native.raw" "$work/web.raw" || fail "at --cpu $cap '$setting' drew another frame"
    cmp -s "$work/native.out" "$work/web.out" ||
      fail "at --cpu $cap '$setting' gave other digests: $(tr '\n' ' ' <"$work/web.out")"
  done
done
echo "the native renderer's frames for ${#settings[@]} other settings at both caps"

# Refusals: a bad argument (exit code 2) and a picture it has no encoder for (exit code 1,
# with the reason, the file not made).
status=0
node "$web" --frames -3 >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a bad --frames gave exit code $status, not 2"
grep -q "bad value '-3' for --frames" "$work/err" || fail "a bad --frames said: $(head -c 200 "$work/err")"
for format in png gif; do
  status=0
  node "$web" --quiet --frames 2 "--$format" "$work/f.$format" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "--$format gave exit code $status, not 1"
  grep -q "has no ${format^^} encoder" "$work/err" || fail "--$format said: $(head -c 200 "$work/err")"
  [ ! -e "$work/f.$format" ] || fail "--$format left a file"
done
echo "node_render_e2e: all checks passed"
