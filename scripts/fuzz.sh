#!/usr/bin/env bash
# Builds the fuzzers, seeds them with the tests' fixtures, and runs them side by side, with a line as each starts and
# ends. With 0 seconds, each only goes through its seeds and cases. Corpora, logs and findings stay in build/fuzz; a
# finding belongs in fuzz/cases/TARGET.
# usage: scripts/fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A seeds_of=([demux_file]=media [split_file]=media [demux_feed]=media [split_feed]=media
                     [load_index]=index [open_folder]=folder [parse_stream]=stream)
seconds=${1:-1200}
targets=("${@:2}")
((${#targets[@]} > 0)) || targets=("${!seeds_of[@]}")
work=$PWD/build/fuzz

scripts/install_packages.sh build test fuzz
source scripts/as_user.sh scripts/fuzz.sh "$@"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p "$work"
echo "Seeding the fuzzers with the fixtures of the tests"
if ! KV_DEMUX_SEEDS=$work/seeds scripts/test.sh >"$work/seeds.log" 2>&1; then
    tail -n 60 "$work/seeds.log"
    echo "The tests failed, so the fuzzers did not run. Their output is in $work/seeds.log" >&2
    exit 1
fi

run() {
    local target=$1 length=-max_total_time=$seconds span="for $seconds s"
    local folders=("$work/corpus/$target" "$work/seeds/${seeds_of[$target]}")
    ((seconds > 0)) || length=-runs=0 span="through its seeds and cases"
    [[ ! -d fuzz/cases/$target ]] || folders+=("fuzz/cases/$target")
    mkdir -p "${folders[0]}"
    echo "$target: started, $span"
    if "$work/$target" "$length" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$work/$target-" \
        "${folders[@]}" >"$work/$target.log" 2>&1; then
        echo "$target: $(grep -a "^Done" "$work/$target.log")"
    else
        tail -n 60 "$work/$target.log"
        echo "$target: failed, as the lines above from $work/$target.log show" >&2
        return 1
    fi
}

jobs=()
for target in "${targets[@]}"; do
    run "$target" &
    jobs+=($!)
done
status=0
for job in "${jobs[@]}"; do wait "$job" || status=1; done
exit "$status"
