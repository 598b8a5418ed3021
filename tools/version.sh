#!/bin/sh
# version.sh -- prints the project's version, as the top-level CMakeLists.txt's project() sets
# it, for the scripts and make targets that name files after it; fails when there is none.
set -eu
version=$(sed -n 's/^project(cinderwick VERSION \([0-9][0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ -n "$version" ] || { echo "version.sh: no project(cinderwick VERSION ...) in CMakeLists.txt" >&2; exit 1; }
echo "$version"
