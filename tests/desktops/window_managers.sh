# window_managers.sh -- how the desktop tests start each window manager on their own X server
# (sourced; bash). The caller has DISPLAY, a session bus of its own and a writable HOME.
#
#   start_window_manager NAME LOG   starts it (wm_pid) and waits until it manages the screen:
#                                   _NET_SUPPORTING_WM_CHECK on the root names a window whose
#                                   own property names itself, as EWMH has a ready manager do
#   stop_window_manager             ends it
#
# What each needs: fluxbox and icewm write their settings under HOME; i3 reads a config of
# its own (without one it starts its first-run wizard); xfwm4 and kwin_x11 read settings
# over the session bus; mutter runs as an X11 window manager only with --x11.
WINDOW_MANAGERS="openbox fluxbox icewm xfwm4 metacity mutter i3 kwin_x11"
wm_pid=""

window_manager_command() {
    case "$1" in
    openbox) echo "openbox" ;;
    fluxbox) echo "fluxbox" ;;
    icewm) echo "icewm" ;;
    xfwm4) echo "xfwm4 --compositor=off" ;;
    metacity) echo "metacity" ;;
    mutter) echo "mutter --x11" ;;
    i3)
        printf '# i3 config file (v4)\nfont pango:monospace 8\nfloating_modifier Mod1\n' >"$HOME/i3.config"
        echo "i3 -c $HOME/i3.config"
        ;;
    kwin_x11) echo "kwin_x11" ;;
    *) return 1 ;;
    esac
}

# The window the root's _NET_SUPPORTING_WM_CHECK names, when that window names itself too.
supporting_wm_window() {
    local root own
    root=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [ -n "$root" ] || return 1
    own=$(xprop -id "$root" _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [ "$own" = "$root" ] && echo "$root"
}

start_window_manager() {
    local command
    command=$(window_manager_command "$1") || { echo "window_managers.sh: no window manager '$1'" >&2; return 1; }
    command -v "${command%% *}" >/dev/null || { echo "window_managers.sh: ${command%% *} is missing (tools/install-deps.sh desktops)" >&2; return 1; }
    QT_QPA_PLATFORM=xcb $command >"$2" 2>&1 </dev/null &
    wm_pid=$!
    for _ in $(seq 300); do
        supporting_wm_window >/dev/null && return 0
        kill -0 "$wm_pid" 2>/dev/null || { echo "window_managers.sh: $1 ended: $(tail -3 "$2")" >&2; return 1; }
        sleep 0.1
    done
    echo "window_managers.sh: $1 did not take the screen in 30 s" >&2
    return 1
}

stop_window_manager() {
    [ -n "$wm_pid" ] || return 0
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
}
