#!/bin/sh
# run_fuzz.sh -- one fuzz target: its kept cases first, then a run of the given length from
# the seed corpus; any finding fails it and is left in build's fuzz-findings folder.
# Usage: run_fuzz.sh FUZZER SOURCE-DIR TARGET SECONDS [EXTRA libFuzzer OPTIONS...]
set -eu

fuzzer=$1 source=$2 target=$3 seconds=$4
shift 4
corpus=$source/corpus/$target
regressions=$source/regressions/$target
# New inputs go to a scratch corpus beside the build; the kept seed corpus only grows by hand.
work=$(dirname "$fuzzer")/fuzz-work/$target
findings=$(dirname "$fuzzer")/fuzz-findings/$target
mkdir -p "$work" "$findings"

if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
  "$fuzzer" -runs=0 "$regressions"/* >"$findings/regressions.log" 2>&1 ||
    { cat "$findings/regressions.log" >&2; echo "FAIL: a kept case of $target fails again" >&2; exit 1; }
fi
# Inputs of 4 KiB at most; fuzz_rc_long's reach 64 KiB, which its pieces repeat to 1 MiB.
case $target in
  fuzz_rc_long) max_len=65536 ;;
  *) max_len=4096 ;;
esac
# rss_limit_mb: the targets keep nothing between inputs; ASan's quarantine and the corpus
# take some hundreds of MB, more than this is a leak.
status=0
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=$max_len -timeout=10 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$work" "$corpus" \
  >"$findings/run.log" 2>&1 || status=$?
tail -n 20 "$findings/run.log"
if [ "$status" -ne 0 ]; then
  echo "FAIL: $target found an input that breaks it (kept in $findings/)" >&2
  exit 1
fi
grep -E '^stat::number_of_executed_units' "$findings/run.log" || true
