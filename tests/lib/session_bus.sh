# session_bus.sh -- a D-Bus session bus of the test's own, for its whole run (part of e2e_lib.sh)
#
# SDL asks the session bus for the screen saver and input methods. With no bus named
# (DBUS_SESSION_BUS_ADDRESS unset), libdbus starts one by itself through dbus-launch over
# the test's X display, whose window and process outlive the program; a bus named by the
# caller is someone else's. Sourced by e2e_lib.sh in a bash script, before the script starts
# anything: the script runs again under dbus-run-session, with the same arguments, and its
# bus goes when it ends.
if [ -z "${CINDER_TEST_SESSION_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null ||
    { echo "FAIL: dbus-run-session is missing (tools/install-deps.sh installs dbus-daemon)" >&2; exit 1; }
  export CINDER_TEST_SESSION_BUS=$$
  exec dbus-run-session -- "$BASH" "$0" "$@"
fi
