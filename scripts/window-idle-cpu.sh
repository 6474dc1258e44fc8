#!/usr/bin/env bash
# The CPU time a window costs while a program waits for a key on a still
# screen: dosgfx run --window under a private Xvfb, a 60-second INKEY on the
# 640x480x256 picture and on a text screen (blinking cursor), less a 2-second
# run of the same, as a share of one core.
#   scripts/window-idle-cpu.sh [build/dosgfx] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
dosgfx=${1:-build/dosgfx}
seconds=${2:-60}
command -v Xvfb >/dev/null || { echo "needs Xvfb (scripts/install-deps.sh --tools)"; exit 1; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1

cpu_of() {  # seconds of CPU (user + system) of one run lasting $1 seconds
    local wait=$1; shift
    local times
    times=$(mktemp)
    DISPLAY=$display /usr/bin/time -o "$times" -f "%U %S" timeout "$((wait + 2))" \
        "$dosgfx" run --window "$@" -e "? INKEY($wait)" </dev/null >/dev/null 2>&1 || true
    tail -1 "$times" | awk '{print $1 + $2}'
    rm -f "$times"
}

report() {
    local what=$1; shift
    local long short
    long=$(cpu_of "$seconds" "$@")
    short=$(cpu_of 2 "$@")
    awk -v w="$what" -v l="$long" -v s="$short" -v t="$seconds" \
        'BEGIN { printf "%-28s %5.2f s CPU in %d s: %.2f %% of one core\n", w, l - s, t - 2, 100 * (l - s) / (t - 2) }'
}

report "picture (VESA 101h)" --drive assets -e 'VESAMODE(257)' -e 'GIFSHOWVES("harley.gif")'
report "text screen, cursor blinks" -e '? "Push any key"'
