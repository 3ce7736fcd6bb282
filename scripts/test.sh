#!/usr/bin/env bash
# Builds the library and runs its tests, after installing the packages that are missing.
# usage: scripts/test.sh [release | asan | tsan | windows] [CMAKE_OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=release
if [[ ${1:--} != -* ]]; then
    preset=$1
    shift
fi

groups=(build test)
[[ $preset != windows ]] || groups+=(windows)
scripts/install_packages.sh "${groups[@]}"
source scripts/as_user.sh scripts/test.sh "$preset" "$@"

cmake --preset "$preset" "$@"
cmake --build --preset "$preset"
ctest --preset "$preset"
