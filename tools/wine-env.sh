# wine-env.sh -- the Wine settings every test run shares; sourced by the other wine-*.sh
#
# A private 32-bit prefix, no debug channels, and no prompts to fetch Mono or Gecko: the
# prefix never needs .NET or the HTML engine.
: "${WINEPREFIX:?WINEPREFIX must name the test run's private prefix}"
export WINEPREFIX
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
command -v wine >/dev/null || { echo "wine is missing (tools/install-deps.sh windows)" >&2; exit 1; }
