#!/bin/bash
# render_on_cpu.sh -- the recorded run of the headless renderer on an emulated lesser CPU:
# the same digests as on any other machine, with the kernels the dispatch should choose
# for that CPU.
# Usage: render_on_cpu.sh PATH-TO-cinderwick-render QEMU-CPU EXPECTED-KERNELS
#   EXPECTED-KERNELS: the renderer's "kernels:" line for that CPU, e.g.
#   "burn avx2, palette rows plain, trig batches scalar"
set -euo pipefail
render=$1 cpu=$2 expected=$3
command -v qemu-x86_64 >/dev/null || { echo "FAIL: qemu-x86_64 is needed (tools/install-deps.sh installs qemu-user)" >&2; exit 1; }
. "$(dirname "$0")/../e2e/golden_run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

qemu-x86_64 -cpu "$cpu" "$render" --hash "${golden_args[@]}" >"$work/out" 2>"$work/err"
digests=$(tr '\n' ' ' <"$work/out")
kernels=$(sed -n 's/^cinderwick-render: kernels: //p' "$work/err")
echo "on $cpu: kernels: $kernels"
[ "$kernels" = "$expected" ] || { echo "FAIL: on $cpu the dispatch chose '$kernels', not '$expected'" >&2; exit 1; }
[ "$digests" = "$golden_expected" ] || { echo "FAIL: on $cpu the recorded run drew other bytes: $digests" >&2; exit 1; }
echo "on $cpu: $digests"

# None of these CPUs has AVX-512: a cap there falls back to what the CPU runs, and says so.
qemu-x86_64 -cpu "$cpu" "$render" --frames 1 --cpu avx512 >/dev/null 2>"$work/err"
grep -q '^cpu cap avx512 is above what this CPU runs; using ' "$work/err" ||
  { echo "FAIL: on $cpu --cpu avx512 did not say it fell back" >&2; exit 1; }
kernels=$(sed -n 's/^cinderwick-render: kernels: //p' "$work/err")
[ "$kernels" = "$expected" ] || { echo "FAIL: on $cpu --cpu avx512 chose '$kernels', not '$expected'" >&2; exit 1; }
