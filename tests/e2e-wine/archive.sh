#!/bin/sh
# archive.sh -- the Windows archive that tools/dist-windows.sh makes: exactly its files,
# README.txt and LICENSE.txt with Windows line ends, and the unpacked cinderwick.exe running
# under Wine (fire drawn, the close request ends it with code 0); with `scr`, the unpacked
# screensaver's /s drawing and ending on a key (77: skipped while the build has none).
# Usage: archive.sh exe|scr WINDOWS-BUILD x_screen source-prefix work-folder
set -eu
mode=$1 build=$2 xs=$3 prefix=$4 work=$5
src=$(cd "$(dirname "$0")/../.." && pwd)
version=$("$src/tools/version.sh")
has_scr=$("$src/tools/dist-windows.sh" --screensaver "$build")
if [ "$mode" = scr ] && [ -z "$has_scr" ]; then
  echo "the screensaver in the archive is not run: the Windows build has no cinderwick.scr"
  exit 77
fi
. "$src/tests/lib/e2e_lib.sh"
# The run starts the program it unpacks; e2e_begin looks at the build's before there is one.
e2e_begin "archive-$mode" 1280x1024x24 "$build/app/cinderwick.exe" "$xs" "$prefix" "$work"
e2e_exe=$work/unpacked/cinderwick.$mode
command -v unzip >/dev/null || e2e_fail "unzip is missing (tools/install-deps.sh all installs it)"

zip=$("$src/tools/dist-windows.sh" "$build" "$work/out" 2>"$work/dist.err" | tail -n 1) ||
  e2e_fail "dist-windows.sh failed: $(cat "$work/dist.err")"
[ "$zip" = "$work/out/cinderwick-$version-windows.zip" ] || e2e_fail "the archive is $zip"
want="cinderwick.exe${has_scr:+ cinderwick.scr} README.txt LICENSE.txt"
names=$(unzip -Z1 "$zip" | tr '\n' ' ' | sed 's/ $//')
[ "$names" = "$want" ] || e2e_fail "the archive holds '$names', not '$want'"
unzip -q "$zip" -d "$work/unpacked" || e2e_fail "unzip cannot unpack $zip"
cmp -s "$work/unpacked/cinderwick.exe" "$build/app/cinderwick.exe" || e2e_fail "the archive's cinderwick.exe is not the build's"

# Every line of the text files ends in CR LF, the last one too.
cr=$(printf '\r')
for text in README.txt LICENSE.txt; do
  file=$work/unpacked/$text
  lines=$(wc -l <"$file")
  [ "$lines" -gt 0 ] && [ "$(grep -c "$cr\$" "$file")" -eq "$lines" ] || e2e_fail "$text has lines without CR LF"
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || e2e_fail "$text does not end in CR LF"
done
tr -d '\r' <"$work/unpacked/LICENSE.txt" | cmp -s - "$src/LICENSE" || e2e_fail "LICENSE.txt is not LICENSE"
for phrase in "Cinderwick $version" cinderwick.exe cinderwick.scr right-click Install LICENSE.txt; do
  grep -q "$phrase" "$work/unpacked/README.txt" || e2e_fail "README.txt does not say '$phrase'"
done
e2e_log "archive: $names; README.txt and LICENSE.txt with CR LF"

if [ "$mode" = exe ]; then
  e2e_start_program
  main=$(e2e_find_window '^Cinderwick$' 90)
  [ -n "$main" ] || e2e_fail "the unpacked program shows no window \"Cinderwick\""
  e2e_wait_stat_lines 3 60
  e2e_geometry "$main"
  e2e_screenshot archive
  e2e_measure "$win_x" "$win_y" "$win_w" "$win_h"
  [ $((m_hot * 200)) -ge "$m_pixels" ] || e2e_fail "hardly any flame in the unpacked program's window"
  e2e_log "unpacked cinderwick.exe: $(e2e_stat_lines) statistics lines, $m_hot hot pixels"
  "$e2e_xs" close "$main" || e2e_fail "the close request could not be sent"
  e2e_expect_exit 0 30 "the close request"
else
  # /s: fire over the whole screen (a twentieth of it hot, as a full-screen fire has, which
  # a 640 x 480 window does not reach) until a key is pressed.
  (
    wine "$e2e_exe" /s </dev/null >"$e2e_work/wine.out" 2>"$e2e_work/wine.log"
    echo $? >"$e2e_work/exit-code"
  ) &
  e2e_wine_pid=$!
  tries=600
  while :; do
    e2e_measure 0 0 1280 1024
    [ $((m_hot * 20)) -lt "$m_pixels" ] || break
    e2e_program_ended && e2e_fail "the unpacked screensaver ended before it drew fire"
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || e2e_fail "the unpacked screensaver drew no fire over the screen in 60 s"
    sleep 0.1
  done
  e2e_screenshot archive-scr
  e2e_log "unpacked cinderwick.scr /s: $m_hot hot pixels of $m_pixels"
  e2e_keys space
  e2e_expect_exit 0 30 "a key"
fi
