#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the benchmarks and
# the demo need. Idempotent: quiet and quick when everything is there.
#   scripts/install-deps.sh            what `make test` and `make demo` need
#   scripts/install-deps.sh --tools    that, and what the measuring scripts
#                                      need besides (scripts/window-idle-cpu.sh)
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev zlib1g-dev
    libgif-dev          # the independent GIF decoder the tests compare against
    libstb-dev          # stb_image, a peer in the GIF benchmark
    libavcodec-dev libavutil-dev  # ffmpeg's flic decoder, the peer in the FLI benchmark
    liblua5.4-dev       # Lua, the peer in the sorting and language benchmarks
    libsdl2-dev         # the window and the speaker's sound
    console-data        # the console fonts loaded into the video ROM
    clang               # libFuzzer and sanitizers (runtime package below)
)
# No test needs a display: the tests run the program headless (no DISPLAY).
tools=(
    xvfb time           # a private display and the CPU time of a run under it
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

install "${packages[@]}"
if [ "${1:-}" = --tools ]; then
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
