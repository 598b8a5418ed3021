#!/bin/sh
# exe-check.sh -- what cinderwick.exe is as a file: a 32-bit GUI program that imports only
# system DLLs and carries dialog template 101, the three-image icon group 104 and, given a
# version, a version resource of that version and the file's own name.
# Usage: exe-check.sh objdump cinderwick.exe [VERSION]
set -eu
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: exe-check.sh objdump cinderwick.exe [VERSION]" >&2; exit 2; }
objdump=$1 exe=$2 version=${3:-}
fail() { echo "exe-check: FAIL: $*" >&2; exit 1; }
[ -f "$exe" ] || fail "no program at $exe (make windows builds it)"
headers=$("$objdump" -p "$exe") || fail "$objdump cannot read $exe"

echo "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "not a 32-bit (PE32) image"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000002' || fail "not a GUI-subsystem program"

# The DLLs every Windows since the 32-bit ones ships; a runtime DLL of the compiler
# (libgcc, libstdc++, libwinpthread) would mean the static link failed.
system_dlls="comctl32.dll ddraw.dll gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll"
imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || fail "no import table"
for dll in $imports; do
    case " $system_dlls " in
        *" $dll "*) ;;
        *) fail "imports $dll, which is not a system DLL" ;;
    esac
done
echo "imports:" $imports

# The resource directory as objdump prints it: type entries, then name entries two
# columns further in, then languages. Lists "type/name" pairs of six-digit hex numbers.
resources=$(echo "$headers" | awk '
    /Resource Directory section/ { inside = 1; next }
    inside && /^[0-9a-f]+ +Entry: ID: 0x/ {
        match($0, /^[0-9a-f]+ +/); depth = RLENGTH - length($1)
        id = $0; sub(/.*ID: 0x/, "", id); sub(/,.*/, "", id)
        if (depth == 3) type = id
        else if (depth == 5) print type "/" id
    }
    inside && /^$/ && type != "" { inside = 0 }')
echo "resources (type/id, hex):" $resources
# RT_DIALOG is 5, RT_GROUP_ICON 14 (0x0e), RT_ICON 3; 101 is 0x65, 104 is 0x68.
echo "$resources" | grep -qx '000005/000065' || fail "no dialog template 101"
echo "$resources" | grep -qx '00000e/000068' || fail "no icon group 104"
icons=$(echo "$resources" | grep -c '^000003/' || true)
[ "$icons" -eq 3 ] || fail "the icon group should hold 3 images, the file has $icons"

if [ -n "$version" ]; then
    # RT_VERSION is 16 (0x10). Its fixed part follows the signature 0xfeef04bd and the
    # structure's version: the file version's high and low double words.
    echo "$resources" | grep -qx '000010/000001' || fail "no version resource 1"
    rsrc=$(mktemp)
    trap 'rm -f "$rsrc"' EXIT
    "${objdump%objdump}objcopy" -O binary --only-section=.rsrc "$exe" "$rsrc" || fail "cannot copy out the resources"
    at=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$rsrc" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || fail "the version resource has no fixed part"
    set -- $(od -An -tu4 -j $((at + 8)) -N 8 "$rsrc")
    fixed="$(($1 >> 16)).$(($1 & 65535)).$(($2 >> 16))"
    [ "$fixed.$(($2 & 65535))" = "$version.0" ] || fail "the fixed file version is $fixed.$(($2 & 65535)), not $version.0"
    # The strings, UTF-16 in the file: each name, then its value.
    value() { strings -el "$rsrc" | awk -v name="$1" 'found { print; exit } $0 == name { found = 1 }'; }
    for pair in "FileVersion=$version" "ProductVersion=$version" "OriginalFilename=$(basename "$exe")"; do
        got=$(value "${pair%%=*}")
        [ "$got" = "${pair#*=}" ] || fail "the version resource's ${pair%%=*} is '$got', not '${pair#*=}'"
    done
    echo "version resource: $version, $(basename "$exe")"
fi
echo "exe-check: $exe is a 32-bit GUI program with dialog 101 and icon 104"
