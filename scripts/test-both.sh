#!/usr/bin/env bash
# Builds and runs the test suite in each build folder given, one after the
# other (never side by side, so their output does not interleave), and ends
# with one summary of all the runs. The exit status is 0 only when every build
# and every test passed.
#
#   scripts/test-both.sh JOBS NAME=FOLDER... [-- CTEST ARGUMENTS]
set -uo pipefail

jobs=$1
shift
runs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    runs+=("$1")
    shift
done
[ "${1:-}" = "--" ] && shift
ctest_args=("$@")

summary=()
status=0
# Added up over the runs for the closing line; a skipped test is counted
# apart from the passed ones (ctest counts it as passed).
total_passed=0
total_failed=0
total_skipped=0
for run in "${runs[@]}"; do
    name=${run%%=*}
    dir=${run#*=}
    echo "== $name tests ($dir)"
    if ! cmake --build "$dir" -j "$jobs"; then
        summary+=("$(printf '%-11s build failed' "$name:")")
        status=1
        continue
    fi
    log=$(mktemp)
    (cd "$dir" && ctest "${ctest_args[@]}") 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    result=$(grep -E '[0-9]+% tests passed' "$log" | tail -n 1)
    if [[ $result =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=${BASH_REMATCH[1]}
        skipped=$(sed -n '/The following tests did not run/,/^$/p' "$log" | grep -c '(Skipped)$' || true)
        total_failed=$((total_failed + failed))
        total_skipped=$((total_skipped + skipped))
        total_passed=$((total_passed + BASH_REMATCH[2] - failed - skipped))
        result+=", $skipped skipped"
    fi
    summary+=("$(printf '%-11s %s' "$name:" "${result:-no test result (ctest exit $rc)}")")
    # The names of the failed tests, as ctest lists them at its end.
    while IFS= read -r line; do
        summary+=("             $line")
    done < <(sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
    rm -f "$log"
    [ "$rc" -ne 0 ] && status=1
done

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed, $total_skipped skipped"
exit $status
