#!/bin/bash
# live_cost.sh -- what the live program costs left running, and full screen's pace
#
# On an X server of its own (one per desktop size), the program at 640 x 480 with 300
# particles typed into its dialog's Particles field: over SECONDS (20) of wall time its CPU
# seconds per wall second and its resident size (/proc), and its frames a second and
# present ("blit") time by its statistics lines; then the same in full screen (F12). The
# full-screen present is divided by one memcpy of a desktop-size 32-bit frame
# (frame_copy_time). Targets: at most 0.15 of a core and 50 MB windowed; a full-screen
# present at most 3 such copies and a full-screen frame rate at least 0.95 of the windowed.
# With the screensaver and the tests' window probe given, the screensaver the same way beside
# the program on each desktop: at 640 x 480 in a 640 x 480 window another process made, and at
# 640 x 480 on the whole root window, against the program windowed and full screen (target:
# no more of a core and no larger than the program there).
# Usage: live_cost.sh PATH-TO-cinderwick PATH-TO-frame_copy_time [OUT-FILE [PATH-TO-cinderwick-saver
#        PATH-TO-saver_window_probe]]
#   LIVE_DESKTOPS: the desktop sizes, "1280x1024 3840x2160" by default.
set -euo pipefail

program=$1 copy_time=$2 out=${3:-/dev/null} saver=${4:-} window_probe=${5:-}
seconds=${LIVE_SECONDS:-20}
desktops=${LIVE_DESKTOPS:-1280x1024 3840x2160}
here=$(dirname "$0")
# The live end-to-end scripts' work folder, cleanup, failure and window lookup.
. "$here/../tests/lib/e2e_lib.sh"
e2e_native_begin
require_tools Xvfb xdpyinfo xdotool xwininfo awk
[ -x "$program" ] && [ -x "$copy_time" ] || fail "usage: live_cost.sh cinderwick frame_copy_time [out]"
ticks_per_second=$(getconf CLK_TCK)
ratios=""
maker_pid=""

# One row of the table for the process app_pid, after it has drawn a while.
measure_row() {
    sleep 4
    read -r cores fps blit rss threads <<<"$(measure)"
    printf '%-10s %-12s %6.3f %6.1f %9.3f %8.1f %7d\n' "$desktop" "$1" "$cores" "$fps" "$blit" \
        "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" "$threads"
}
# The screensaver measured as the program was: in a 640 x 480 window of the probe's and on the
# root window, each at 640 x 480 with its default 300 particles. Sets saver_window_* and
# saver_root_* (cores and resident KiB).
measure_saver() {
    local target
    for target in window root; do
        if [ "$target" = window ]; then
            : >"$work/window.id"
            "$window_probe" make 640x480+0+0 >"$work/window.id" &
            maker_pid=$!
            while [ ! -s "$work/window.id" ]; do sleep 0.1; done
            SDL_VIDEODRIVER=x11 "$saver" --stats --window-id "$(cat "$work/window.id")" >"$work/app.log" 2>&1 &
        else
            SDL_VIDEODRIVER=x11 "$saver" --stats --root --resolution 640x480 >"$work/app.log" 2>&1 &
        fi
        app_pid=$!
        for _ in $(seq 100); do grep -q '^Average burn in' "$work/app.log" && break; sleep 0.1; done
        measure_row "saver-$target"
        eval "saver_${target}_cores=\$cores saver_${target}_rss=\$rss"
        kill "$app_pid"
        wait "$app_pid" 2>/dev/null || true
        app_pid=""
        [ -z "$maker_pid" ] || { kill "$maker_pid"; wait "$maker_pid" 2>/dev/null || true; maker_pid=""; }
    done
}

size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# Over $seconds: "cpu-ratio frames-per-second mean-blit-ms rss-KiB threads".
measure() {
    local t0 t1 n0 n1 s0 s1
    t0=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    n0=$(grep -c '^Average burn in' "$work/app.log" || true)
    s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    n1=$(grep -c '^Average burn in' "$work/app.log" || true)
    s1=$(date +%s.%N)
    # The statistics lines of the window, each the average of ten frames.
    grep '^Average burn in' "$work/app.log" | sed -n "$((n0 + 1)),${n1}p" |
        awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$ticks_per_second" -v n="$((n1 - n0))" \
            -v rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")" \
            -v threads="$(awk '/^Threads:/ {print $2}' "/proc/$app_pid/status")" '
            { sub(/ ms\.$/, "", $0); blit += $NF; lines++ }
            END { wall = s1 - s0
                  printf "%.4f %.1f %.3f %d %d\n", (t1 - t0) / hz / wall, n * 10 / wall, lines ? blit / lines : 0, rss, threads }'
}

{
printf '%-10s %-12s %6s %6s %9s %8s %7s\n' desktop display cores fps blit-ms rss-MB threads
for desktop in $desktops; do
    start_xvfb "${desktop}x24" "$work/xvfb.log" || fail "no Xvfb $desktop"
    SDL_VIDEODRIVER=x11 "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    # Start-up may replace its first X windows while it sets the mode: the ids are taken
    # once frames run.
    for _ in $(seq 100); do grep -q '^Average burn in' "$work/app.log" && break; sleep 0.1; done
    sleep 2
    main=$(wait_for_window Cinderwick) || fail "no fire window"
    dialog=$(wait_for_window "Cinderwick Controls - Have Fun!") || fail "no dialog"
    # 300 particles, typed into the Particles field (the dialog's only way in).
    xdotool windowfocus "$dialog" 2>/dev/null || true
    xdotool mousemove --window "$dialog" 87 189 click 1
    xdotool key --window "$dialog" End BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --window "$dialog" 300
    [ "$(size "$main")" = 640x480 ] || fail "the fire window is $(size "$main"), not 640x480"
    measure_row windowed
    windowed_fps=$fps windowed_cores=$cores windowed_rss=$rss
    [ "$desktop" = "${desktops%% *}" ] && { first_cores=$cores first_rss=$rss; }
    for _ in 1 2 3 4 5; do
        xdotool windowfocus --sync "$main" 2>/dev/null || true
        xdotool key --window "$main" F12
        sleep 1.5
        [ "$(size "$main")" = "$desktop" ] && break
    done
    [ "$(size "$main")" = "$desktop" ] || fail "F12 did not go full screen on $desktop"
    measure_row full-screen
    full_cores=$cores full_rss=$rss
    copy=$("$copy_time" "${desktop%x*}" "${desktop#*x}")
    ratios="$ratios$(printf '%-10s present/memcpy %.2f (memcpy %.3f ms, target <= 3)   full-screen fps/windowed %.3f (target >= 0.95)' \
        "$desktop" "$(awk -v a="$blit" -v b="$copy" 'BEGIN {print a / b}')" "$copy" \
        "$(awk -v a="$fps" -v b="$windowed_fps" 'BEGIN {print a / b}')")"$'\n'
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    if [ -n "$saver" ]; then
        measure_saver
        ratios="$ratios$(printf '%-10s saver/program: in a window %.2f of the cores, %.2f of the size; on the root %.2f, %.2f (targets <= 1)' \
            "$desktop" "$(awk -v a="$saver_window_cores" -v b="$windowed_cores" 'BEGIN {print a / b}')" \
            "$(awk -v a="$saver_window_rss" -v b="$windowed_rss" 'BEGIN {print a / b}')" \
            "$(awk -v a="$saver_root_cores" -v b="$full_cores" 'BEGIN {print a / b}')" \
            "$(awk -v a="$saver_root_rss" -v b="$full_rss" 'BEGIN {print a / b}')")"$'\n'
    fi
    stop_xvfb
done
printf 'windowed at 640 x 480, 300 particles: %.3f of a core (target <= 0.15), %.1f MB resident (target <= 50)\n' \
    "$first_cores" "$(awk -v k="$first_rss" 'BEGIN {print k / 1024}')"
printf '%s' "$ratios"
} | tee "$out"
