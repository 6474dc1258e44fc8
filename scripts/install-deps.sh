#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the demo and the
# tools need. Idempotent: quiet and quick when everything is there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev zlib1g-dev
    libgif-dev          # the independent GIF decoder the tests compare against
    libstb-dev          # stb_image, a peer in the GIF benchmark
    liblua5.4-dev       # Lua, the peer in the sorting and language benchmarks
    libsdl2-dev         # the window and the speaker's sound
    console-data        # the console fonts loaded into the video ROM
    clang libclang-rt-14-dev  # libFuzzer and sanitizers
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
