#!/usr/bin/env bash
# Installs the release build into a scratch folder, then builds and runs hosts against that copy, through the CMake
# package and through pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install build/release --prefix "$scratch/prefix"
PKG_CONFIG_PATH=$(find "$scratch/prefix" -name pkgconfig)
export PKG_CONFIG_PATH
read -ra flags <<<"$(pkg-config --cflags --libs kv_demux_mp2)"

# usage: check_host SOURCE [ARGUMENT...]
check_host() {
    local source=$PWD/$1 build
    shift
    build=$(mktemp -d -p "$scratch")

    cmake -S tests/install -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" -DHOST_SOURCE="$source" >/dev/null
    cmake --build "$build"
    "$build/host" "$@"

    cc -std=c99 -Wall -Wextra -Werror "$source" "${flags[@]}" -o "$build/pkg_config_host"
    LD_LIBRARY_PATH=$(pkg-config --variable=libdir kv_demux_mp2) "$build/pkg_config_host" "$@"
}

check_host tests/install/print_version.c
mkdir "$scratch/streams"
check_host examples/demux_to_files.c tests/data/mpeg2_mp2.ts "$scratch/streams"
