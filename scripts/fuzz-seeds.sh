#!/usr/bin/env bash
# Runs each fuzz target of a fuzz build for a few seconds, starting from its
# seeds (fuzz/AREA/seeds); what it finds goes into a scratch folder of the
# build, never into the seeds. Fails on the first target that finds a fault.
#   scripts/fuzz-seeds.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1
seconds=$2
for f in "$build"/fuzz_*; do
    [ -x "$f" ] || continue
    name=${f##*/fuzz_}
    # A folder of one source makes fuzz_AREA; a folder of several makes one
    # target per source, named after it (fuzz/fli/fuzz_flc_word_delta.cpp).
    area=$name
    for source in fuzz/*/"fuzz_$name.cpp"; do
        [ -f "$source" ] && { area=${source#fuzz/}; area=${area%%/*}; }
    done
    scratch=$build/corpus-$name
    mkdir -p "$scratch"
    seeds=
    [ -d "fuzz/$area/seeds" ] && seeds=fuzz/$area/seeds
    echo "== $f ($seconds s on ${seeds:-no seeds})"
    if ! "$f" -max_total_time="$seconds" -artifact_prefix="$build/" "$scratch" $seeds >"$scratch.log" 2>&1; then
        tail -n 40 "$scratch.log"
        echo "$f found a fault (input saved in $build/)"
        exit 1
    fi
    grep -E '^Done|^#[0-9]+.*DONE' "$scratch.log" | tail -n 1 || true
done
