#!/bin/sh
# format.sh -- formats the project's C and C++ sources with clang-format-14 (.clang-format)
# Usage: tools/format.sh           formats every source git tracks, in place
#        tools/format.sh --check   lists the sources that are not formatted; exit 1 if any
# Every source in the tree is the project's own, so none is left out. The formatter is
# Debian 12's clang-format-14 by name: another version lays the same code out differently.
set -eu

formatter=clang-format-14
root=$(cd "$(dirname "$0")/.." && pwd)

case "${1:-}" in
  "") check=0 ;;
  --check) check=1 ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac

command -v "$formatter" >/dev/null ||
  { echo "FAIL: $formatter is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
cd "$root"
files=$(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp') ||
  { echo "FAIL: $root is not a git checkout: format.sh formats the files git tracks" >&2; exit 1; }
[ -n "$files" ] || { echo "FAIL: git lists no C or C++ source under $root" >&2; exit 1; }

# The files among $1 that one pass of the formatter would change, one a line. (The names
# hold no blanks; git would quote them.)
changed_by_a_pass() {
  for file in $1; do
    "$formatter" --style=file:.clang-format "$file" | cmp -s - "$file" || echo "$file"
  done
}

if [ "$check" -eq 1 ]; then
  unformatted=$(changed_by_a_pass "$files")
  [ -z "$unformatted" ] && exit 0
  echo "$unformatted"
  echo "format.sh: $(echo "$unformatted" | wc -l) file(s) not formatted; tools/format.sh (make format) formats them" >&2
  exit 1
fi

# A second pass can move what the first left (a comment inside a braced list, say): the
# files are formatted again until a pass leaves them as they are, which --check asks.
pending=$files
for pass in 1 2 3; do
  # shellcheck disable=SC2086
  "$formatter" -i --style=file:.clang-format $pending
  pending=$(changed_by_a_pass "$pending")
  [ -z "$pending" ] && exit 0
done
echo "$pending"
echo "format.sh: the formatter still changes these after $pass passes; lay them out by hand" >&2
exit 1
