#!/usr/bin/env bash
# Builds the library and takes a media file apart into one file for each stream. It shares the release build with
# scripts/test.sh, so that neither builds the library again after the other.
# usage: scripts/demo.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
input=${1:-$root/tests/data/mpeg2_mp2.ts}
build=$root/build/release
output=$build/streams

if [[ ! -f $input ]]; then
    echo "$0: no such file: $input" >&2
    exit 1
fi

"$root/scripts/install_packages.sh" build test
source "$root/scripts/as_user.sh" "$0" "$@"
cmake -S "$root" --preset release >/dev/null
cmake --build "$build" --target demux_to_files

rm -rf "$output"
mkdir "$output"
"$build/demux_to_files" "$input" "$output"
echo
echo "The streams are in $output:"
ls -l "$output"
