#!/usr/bin/env bash
# Installs the Debian packages dosgfx needs. Idempotent: quiet and quick when
# everything is there.
#   scripts/install-deps.sh program   what the program needs (`make demo`)
#   scripts/install-deps.sh all       that, and the test and benchmark tools
#                                     (`make test`; the default)
#   scripts/install-deps.sh --tools   all, and what the measuring scripts need
#                                     besides (scripts/window-idle-cpu.sh)
set -euo pipefail

kind=${1:-all}
case $kind in
program | all | --tools) ;;
*)
    echo "usage: scripts/install-deps.sh [program|all|--tools]" >&2
    exit 2
    ;;
esac

program=(
    build-essential cmake pkg-config
    libpng-dev zlib1g-dev
    libsdl2-dev         # the window and the speaker's sound
    console-data        # the console fonts loaded into the video ROM
)
testing=(
    libgtest-dev libgmock-dev libbenchmark-dev
    libgif-dev          # the independent GIF decoder the tests compare against
    python3-pil imagemagick  # the tests' animated GIF fixtures and their composited frames
    valgrind            # memcheck over the optimised GIF decoder's instructions
    libstb-dev          # stb_image, a peer in the GIF benchmark
    libavcodec-dev libavutil-dev  # ffmpeg's flic decoder, the peer in the FLI benchmark
    liblua5.4-dev lua5.4  # Lua, the peer in the sorting, language and start-up benchmarks
    libsqlite3-dev      # SQLite, the peer in the tables' benchmark
    python3-dbf python3-dbfread  # independent readers and writers of the tables the tests check
    clang               # libFuzzer and sanitizers (runtime package below)
)
# No test needs a display: the tests run the program headless (no DISPLAY).
tools=(
    xvfb time hyperfine # a private display, the CPU time of a run under it, whole-run timings
    xdotool tmux        # driving a window (close requests, keys) and a terminal in the checks
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

install() {
    local missing=()
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "install-deps: installing ${missing[*]}"
    if [ "$updated" -eq 0 ]; then
        $sudo apt-get update -qq
        updated=1
    fi
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install "${program[@]}"
[ "$kind" = program ] && exit 0
install "${testing[@]}"
if [ "$kind" = --tools ]; then
    install "${tools[@]}"
fi

# The sanitizer and libFuzzer runtime of the clang that is installed: the
# package of its major version where the release has one, else the
# release's generic one.
if ! [ -f "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then
    major=$(clang -dumpversion | cut -d. -f1)
    runtime=libclang-rt-dev
    if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
        runtime=libclang-rt-$major-dev
    fi
    install "$runtime"
fi
