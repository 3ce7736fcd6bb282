#!/usr/bin/env bash
# Builds the benchmark and runs it on media files, which should have some hundred megabytes.
# usage: scripts/bench.sh FILE... [--benchmark_OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install_packages.sh" build test bench
source "$root/scripts/as_user.sh" "$0" "$@"
cmake -S "$root" --preset release -DKV_DEMUX_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build/release" --target kv_demux_bench
"$root/build/release/kv_demux_bench" "$@"
