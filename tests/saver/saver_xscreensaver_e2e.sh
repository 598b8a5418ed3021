#!/bin/bash
# saver_xscreensaver_e2e.sh -- cinderwick-saver under the real xscreensaver daemon, run as an
# unprivileged user (the daemon starts no screensaver as root), with a home of its own whose
# ~/.xscreensaver names the saver alone: `xscreensaver-command -activate` starts it on the
# daemon's window, where fire shows; `-deactivate` ends it, with nothing said on the way.
# Usage: saver_xscreensaver_e2e.sh PATH-TO-cinderwick-saver PATH-TO-saver_window_probe
set -euo pipefail

saver=$1
probe=$2
. "$(dirname "$0")/../lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xscreensaver xscreensaver-command
[ -x "$probe" ] || fail "no probe at $probe"
# Root runs the daemon as nobody; anyone else as themselves.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: setpriv is missing (util-linux)"; exit 77; }
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # Where the unprivileged user cannot run a program at all (a root folder of mode 0700, as
  # some chroots have), there is no daemon to test.
  if ! cannot=$("${as_user[@]}" env true 2>&1); then
    echo "SKIP: the user nobody cannot run programs here: $cannot"
    exit 77
  fi
fi
# The user reaches the saver and its home through folders of its own.
chmod 755 "$work"
mkdir "$work/home"
cp "$saver" "$work/cinderwick-saver"
cat >"$work/home/.xscreensaver" <<SETTINGS
timeout: 0:30:00
lock: False
splash: False
fade: False
unfade: False
dpmsEnabled: False
mode: one
selected: 0
programs: "Cinderwick" $work/cinderwick-saver --root --stats \\n
SETTINGS
[ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$work/home"
start_xvfb 1024x768x24 "$work/xvfb.log" || fail "no Xvfb of our own: $(tail -3 "$work/xvfb.log")"
as_daemon_user() { "${as_user[@]}" env HOME="$work/home" DISPLAY="$DISPLAY" SDL_VIDEODRIVER=x11 "$@"; }

# The daemon's log holds the saver's standard error, its statistics lines with it.
as_daemon_user xscreensaver -no-splash -verbose >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do
  as_daemon_user xscreensaver-command -time >/dev/null 2>&1 && break
  kill -0 "$app_pid" 2>/dev/null || fail "the daemon ended: $(tail -5 "$work/app.log")"
  sleep 0.1
done
as_daemon_user xscreensaver-command -activate >/dev/null || fail "-activate refused: $(tail -5 "$work/app.log")"
wait_for_frames 3 0 || fail "the daemon's saver drew no frames: $(grep -v '^Average' "$work/app.log" | tail -5)"
line=$(grep -m1 'forked ".*cinderwick-saver --root --stats" in pid [0-9]* on window 0x' "$work/app.log") ||
  fail "the daemon did not say where it started the saver"
saver_pid=$(echo "$line" | sed 's/.* in pid \([0-9]*\) on window .*/\1/')
window=$(echo "$line" | sed 's/.* on window \(0x[0-9a-f]*\).*/\1/')
lit() {
  local seen
  seen=$("$probe" look "$window") || return 1
  set -- $seen
  [ "$2" -gt $((($2 + $4 + $6) / 200)) ]
}
wait_until 20 lit || fail "no fire in the daemon's window $window: $("$probe" look "$window")"
shown=$("$probe" look "$window")

as_daemon_user xscreensaver-command -deactivate >/dev/null || fail "-deactivate refused"
for _ in $(seq 100); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$saver_pid" 2>/dev/null || fail "the saver (pid $saver_pid) still runs after -deactivate"
said=$(grep -E 'cinderwick-saver:|portable layer|Cinderwick screen saver' "$work/app.log") || true
[ -z "$said" ] || fail "the saver spoke under the daemon: $said"
echo "PASS: -activate showed fire in window $window ($shown), -deactivate ended the saver"
