#!/usr/bin/env bash
# Compares two builds of bench_gif: the programs take turns, ROUNDS times each,
# every run with its own interleaved repetitions, pinned to one processor
# where taskset is at hand; then, for each picture, the median over the
# rounds of GIFSHOWVES against giflib (the ratio each run prints at its end)
# for both builds, and the change. A ratio taken inside one run cancels most
# of a change of load on the machine; the rounds taking turns cancel most of
# the rest. Run a build against a copy of itself first to see how far two
# equal builds differ on this machine.
#
#   scripts/bench-gif-compare.sh BASE NEW [ROUNDS] [REPETITIONS]
#   scripts/bench-gif-compare.sh build-before/bench_gif build/bench_gif 4
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
base=$1
new=$2
rounds=${3:-3}
repetitions=${4:-5}
for b in "$base" "$new"; do
    [ -x "$b" ] || { echo "bench-gif-compare: $b is not a program" >&2; exit 2; }
done

pin=()
if command -v taskset >/dev/null 2>&1; then
    cpus=$(nproc)
    pin=(taskset -c $((cpus > 1 ? cpus - 1 : 0)))
fi

# One run: "picture build rate ratio" for each line of the ratio table.
run() {
    "${pin[@]}" "$1" --benchmark_filter='GIFSHOWVES|giflib' --benchmark_repetitions="$repetitions" 2>/dev/null |
        awk -v build="$2" '$3 == "M" && $8 ~ /x$/ { sub(/x$/, "", $8); print $1, build, $2, $8 }'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((i = 1; i <= rounds; ++i)); do
    run "$base" base >>"$results"
    run "$new" new >>"$results"
done

# Medians per picture and build.
sort -k1,1 -k2,2 -k4,4n "$results" | awk '
    function median(list, n,    half) {
        half = int((n + 1) / 2)
        return n % 2 ? list[half] : (list[half] + list[half + 1]) / 2
    }
    function flush() {
        if (picture == "") return
        b = median(ratios_base, nb); n = median(ratios_new, nn)
        printf "%-24s %8.2fx %8.2fx %+8.1f %%\n", picture, b, n, 100 * (n / b - 1)
    }
    BEGIN { printf "%-24s %9s %9s %10s\n", "picture", "base", "new", "change" }
    $1 != picture { flush(); picture = $1; nb = 0; nn = 0 }
    $2 == "base" { ratios_base[++nb] = $4 }
    $2 == "new" { ratios_new[++nn] = $4 }
    END { flush() }'
