#!/usr/bin/env bash
# Checks the formatting of all sources, the scripts, and the library's sources with clang-tidy.
# The tools' version is fixed, because each one formats and warns a little differently.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh build lint
source scripts/as_user.sh scripts/lint.sh

echo "clang-format"
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 -n 40 -P "$(nproc)" clang-format-14 --dry-run --Werror

echo "shellcheck"
shellcheck .ci/run scripts/*.sh

echo "clang-tidy"
# A configuration with the library alone, and without the options that only GCC knows.
cmake --preset release -B build/lint -DKV_DEMUX_BUILD_TESTS=OFF -DKV_DEMUX_BUILD_EXAMPLES=OFF -DKV_DEMUX_LTO=OFF >/dev/null
sed -n 's/^ *"file": "\(.*\)",\?$/\1/p' build/lint/compile_commands.json |
    xargs -d '\n' -n 1 -P "$(nproc)" clang-tidy-14 -p build/lint --quiet --extra-arg=-fno-caret-diagnostics
