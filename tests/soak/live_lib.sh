# live_lib.sh -- what the live soaks share: driving the program through its windows, and
# sampling what it holds; sourced by live_soak.sh (Linux) and live_wine_soak.sh (Wine).
#
# The caller sets live_pid (the process to sample), live_work (a folder for samples and
# screenshots) and live_log (the statistics lines), and has DISPLAY pointing at its own X
# server. Samples are lines of samples.txt:
#   seconds rss-KiB descriptors threads x-windows x-GCs x-pixmaps x-pictures x-cursors state
# where state names the resolution and full screen the program was left in.

live_fail() {
    echo "FAIL: $*" >&2
    [ -f "$live_work/samples.txt" ] && tail -5 "$live_work/samples.txt" >&2
    exit 1
}

live_start_time=$(date +%s)
live_lost_f12=0
live_actions=0

# The window ids now (start-up and mode changes may make new X windows).
live_find_windows() {
    local tries
    live_main="" live_dialog=""
    for tries in $(seq 100); do
        live_main=$(xdotool search --onlyvisible --name '^Cinderwick$' 2>/dev/null | head -1) || true
        [ -n "$live_main" ] && break
        kill -0 "$live_pid" 2>/dev/null || live_fail "the program ended (step $live_actions)"
        sleep 0.1
    done
    [ -n "$live_main" ] || live_fail "no window \"Cinderwick\""
    live_dialog=$(xdotool search --onlyvisible --name '^Cinderwick Controls - Have Fun!$' 2>/dev/null | head -1) || true
}

live_size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# X resources the server holds for the program (xrestop's counts for its process id).
live_x_resources() {
    xrestop -b -m 1 2>/dev/null | awk -v pid="$live_x_pid" '
        /^[0-9]+ - / { mine = ($0 ~ "PID: *" pid " *\\)") }
        mine && /windows/ {w=$3} mine && /GCs/ {g=$3} mine && /pixmaps  / {p=$3}
        mine && /pictures/ {q=$3} mine && /cursors/ {c=$3}
        END { if (w == "") print "- - - - -"; else print w, g, p, q, c }'
}

# One sample line, in the state given.
live_sample() {
    local now rss fds threads
    [ -d "/proc/$live_pid" ] || live_fail "the program ended before a sample (step $live_actions)"
    now=$(($(date +%s) - live_start_time))
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$live_pid/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$live_pid/status")
    fds=$(ls "/proc/$live_pid/fd" | wc -l)
    echo "$now $rss $fds $threads $(live_x_resources) $1" >>"$live_work/samples.txt"
}

# Fraction of the window's pixels in flame colours (red high, blue low); screenshots kept.
live_flame_share() {
    local shot="$live_work/shot-$(($(date +%s) - live_start_time)).png"
    timeout 20 import -window "$1" "$shot" 2>/dev/null || { echo 0; return; }
    convert "$shot" -fx '(r > 0.6 && b < 0.2 && g < r) ? 1 : 0' -format '%[fx:mean]' info: 2>/dev/null || echo 0
}

live_more_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Keys to a window. Wine reads only keys typed on the keyboard (XTEST), not keys sent to a
# window: with LIVE_TYPED_KEYS set, the window is clicked (the fire window at the play
# point) and the keys typed.
live_keys() {
    local target=$1
    shift
    if [ -n "${LIVE_TYPED_KEYS:-}" ]; then
        [ "$target" = "$live_main" ] && xdotool mousemove --window "$live_main" "$PLAY_X" "$PLAY_Y" click 1
        xdotool key --delay 40 "$@"
    else
        [ "$target" = "$live_main" ] && { xdotool windowfocus "$live_main" 2>/dev/null || true; }
        xdotool key --window "$target" "$@"
    fi
}

live_type() {
    if [ -n "${LIVE_TYPED_KEYS:-}" ]; then xdotool type --delay 40 "$2"; else xdotool type --delay 20 --window "$1" "$2"; fi
}

# F12 on the fire window until its size says it changed (a press can be lost while the
# focus moves); the presses that were lost are counted.
live_toggle_full_screen() {
    local before after tries
    live_find_windows
    before=$(live_size "$live_main")
    for tries in 1 2 3 4 5; do
        [ -n "${LIVE_TYPED_KEYS:-}" ] || xdotool windowfocus --sync "$live_main" 2>/dev/null || true
        sleep 0.2
        live_keys "$live_main" F12
        for _ in $(seq 30); do
            sleep 0.1
            live_find_windows
            after=$(live_size "$live_main")
            [ "$after" != "$before" ] && return 0
        done
        live_lost_f12=$((live_lost_f12 + 1))
    done
    live_fail "F12 did not change the fire window ($before) in five presses"
}

# The dialog's client origin on its X window (its frame, when the window has one drawn in).
live_dialog_origin() {
    local size w h
    size=$(live_size "$live_dialog")
    w=${size%x*} h=${size#*x}
    live_ox=$(((w - DIALOG_CLIENT_W) / 2))
    [ "$live_ox" -ge 0 ] || live_ox=0
    live_oy=$((h - DIALOG_CLIENT_H - live_ox))
    [ "$live_oy" -ge 0 ] || live_oy=0
}

# A click at a point of the dialog's client area, with the keyboard focus given to the
# dialog first, as a user's first click gives it.
live_dialog_click() {
    xdotool windowfocus "$live_dialog" 2>/dev/null || true
    # Without a window manager nothing keeps Wine's dialog above a grown fire window.
    [ -n "${LIVE_TYPED_KEYS:-}" ] && { xdotool windowraise "$live_dialog" 2>/dev/null || true; sleep 0.2; }
    live_dialog_origin
    xdotool mousemove --window "$live_dialog" $((live_ox + $1)) $((live_oy + $2)) click 1
    sleep 0.15
}

# The dialog's client size, and its controls' centres in its client area (the template's
# dialog units at 6 x 13 pixels per 4 x 8 units).
DIALOG_CLIENT_W=351 DIALOG_CLIENT_H=211
PARTICLES_X=87 PARTICLES_Y=189
# Where keys and clicks on the fire window go (a caller may move it off a covering dialog).
PLAY_X=100 PLAY_Y=100

# Types a particle count into the Particles field: its old text goes first.
live_set_particles() {
    live_dialog_click "$PARTICLES_X" "$PARTICLES_Y"
    live_keys "$live_dialog" End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    live_type "$live_dialog" "$1"
    sleep 0.2
}

# The resolutions of the dialog's list, by row.
RESOLUTIONS="320x240 640x480 800x600 1024x768 1152x864 1280x1024 1600x1200"
live_resolution_changes=0 live_resolution_misses=0
# Waits up to 5 s for the fire window to take the size of resolution ROW; counts a miss
# when it does not (the largest two do not fit the screen and are not waited for).
live_expect_resolution() {
    local want
    want=$(echo "$RESOLUTIONS" | cut -d' ' -f$(($1 + 1)))
    [ "$1" -le 4 ] || return 0
    for _ in $(seq 50); do
        live_find_windows
        [ "$(live_size "$live_main")" = "$want" ] && { live_resolution_changes=$((live_resolution_changes + 1)); return 0; }
        sleep 0.1
    done
    live_resolution_misses=$((live_resolution_misses + 1))
    echo "resolution row $1: the fire window is $(live_size "$live_main"), not $want" >>"$live_work/misses.txt"
}

# Keys and clicks on the fire window: freeze, comet, emitter, explosions, a drag.
live_play() {
    local w h
    live_find_windows
    for key in space space Return BackSpace; do
        live_keys "$live_main" "$key"
        sleep 0.1
    done
    xdotool mousemove --window "$live_main" "$PLAY_X" "$PLAY_Y" click 3
    xdotool mousemove --window "$live_main" $((PLAY_X + 100)) $((PLAY_Y + 50)) mousedown 1 \
        mousemove --window "$live_main" $((PLAY_X + 200)) $((PLAY_Y + 150)) \
        mousemove --window "$live_main" $((PLAY_X + 150)) $((PLAY_Y + 100)) mouseup 1
    sleep 0.2
}

# The samples after the first minute, grouped by state: resident size within 1 MiB of the
# group's first, descriptors, threads and X resources the same as its first. Prints the
# figures and fails on a difference.
live_check_flat() {
    local warm=$1
    awk -v warm="$warm" '
        $1 < warm { next }
        {
            s = $10
            if (!(s in first)) { first[s] = $0; lo[s] = $2; hi[s] = $2; n[s] = 0; order[++k] = s }
            n[s]++
            if ($2 < lo[s]) lo[s] = $2
            if ($2 > hi[s]) hi[s] = $2
            split(first[s], f, " ")
            base = f[2]
            if ($2 - base > 1024 || base - $2 > 1024) { bad = bad sprintf("RSS %d KiB at %d s against %d KiB (%s)\n", $2, $1, base, s) }
            for (i = 3; i <= 9; i++)
                if ($i != f[i]) bad = bad sprintf("column %d is %s at %d s against %s (%s)\n", i, $i, $1, f[i], s)
        }
        END {
            for (j = 1; j <= k; j++) {
                s = order[j]; split(first[s], f, " ")
                printf "state %s: %d samples, RSS %d..%d KiB, descriptors %s, threads %s, X windows %s GCs %s pixmaps %s pictures %s cursors %s\n", s, n[s], lo[s], hi[s], f[3], f[4], f[5], f[6], f[7], f[8], f[9]
            }
            if (bad != "") { printf "%s", bad; exit 1 }
        }' "$live_work/samples.txt"
}
