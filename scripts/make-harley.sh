#!/usr/bin/env bash
# Builds the picture generator and renders assets/harley.gif (our own asset:
# a motorcycle at sunset, 640x480, 256 colours, not interlaced). Needs a C++
# compiler and giflib (libgif-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
tool="$(mktemp -d)/make-harley"
trap 'rm -rf "$(dirname "$tool")"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$tool" scripts/make-harley.cpp -lgif
mkdir -p assets
"$tool" "${1:-assets/harley.gif}"
