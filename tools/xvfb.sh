# xvfb.sh -- an X server of the caller's own for the test scripts; sourced by them (POSIX sh)
#
#   start_xvfb WxHxD [LOG]   starts Xvfb with one screen of that size and depth, waits until
#                            it takes connections and exports DISPLAY; xvfb_pid is its id.
#                            The server's output goes to LOG (default: thrown away).
#   stop_xvfb                stops it and waits for it to end; harmless when none runs.
#
# The caller calls stop_xvfb from its exit trap. Should the caller die without running it
# (killed outright, by a time limit), a watcher stops the server within a second.
#
# The server picks a free display number itself and writes it down only once it listens
# (-displayfd), so no other server, starting or still shutting down, is taken for ours.
# -noreset: the readiness check is a client too, and an X server resets when its last
# client leaves; a program connecting during that reset would find no display.

xvfb_pid="" xvfb_watcher_pid="" xvfb_dir=""

xvfb_fail() { echo "xvfb.sh: $*" >&2; stop_xvfb; return 1; }

start_xvfb() {
    xvfb_geometry=$1 xvfb_log=${2:-/dev/null}
    command -v Xvfb >/dev/null || { echo "xvfb.sh: Xvfb is missing (tools/install-deps.sh)" >&2; return 1; }
    command -v xdpyinfo >/dev/null || { echo "xvfb.sh: xdpyinfo is missing (tools/install-deps.sh)" >&2; return 1; }
    xvfb_dir=$(mktemp -d) || return 1
    Xvfb -displayfd 3 -noreset -screen 0 "$xvfb_geometry" -nolisten tcp \
        3>"$xvfb_dir/display" </dev/null >"$xvfb_log" 2>&1 &
    xvfb_pid=$!
    xvfb_caller=$$
    # Its own output nowhere near the caller's: a test runner waits for those to close.
    (
        while kill -0 "$xvfb_caller" 2>/dev/null && kill -0 "$xvfb_pid" 2>/dev/null; do sleep 1; done
        kill "$xvfb_pid" 2>/dev/null
    ) </dev/null >/dev/null 2>&1 &
    xvfb_watcher_pid=$!
    xvfb_tries=0
    xvfb_number=""
    while [ -z "$xvfb_number" ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_fail "Xvfb $xvfb_geometry ended at once"; return 1; }
        xvfb_tries=$((xvfb_tries + 1))
        [ $xvfb_tries -le 200 ] || { xvfb_fail "Xvfb $xvfb_geometry gave no display number in 20 s"; return 1; }
        sleep 0.1
        xvfb_number=$(tr -dc '0-9' <"$xvfb_dir/display")
    done
    DISPLAY=":$xvfb_number"
    export DISPLAY
    xvfb_tries=0
    until xdpyinfo >/dev/null 2>&1; do
        xvfb_tries=$((xvfb_tries + 1))
        [ $xvfb_tries -le 100 ] || { xvfb_fail "Xvfb on $DISPLAY does not answer"; return 1; }
        kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_fail "Xvfb on $DISPLAY ended"; return 1; }
        sleep 0.1
    done
}

stop_xvfb() {
    if [ -n "$xvfb_watcher_pid" ]; then
        kill "$xvfb_watcher_pid" 2>/dev/null || true
        wait "$xvfb_watcher_pid" 2>/dev/null || true
        xvfb_watcher_pid=""
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    if [ -n "$xvfb_dir" ]; then
        rm -rf "$xvfb_dir"
        xvfb_dir=""
    fi
}
