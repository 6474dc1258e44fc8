#!/usr/bin/env bash
# Installs a build into a staging folder and runs the installed
# demonstration headless from another folder, as a user of a package would:
# its picture must be found and every wait's screenshot written.
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: scripts/check-install.sh BUILD_DIR}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
for f in usr/bin/dosgfx usr/share/dosgfx/harley.gif usr/share/man/man1/dosgfx.1; do
    [ -f "$stage/$f" ] || { echo "check-install: $f was not installed" >&2; exit 1; }
done
mkdir "$stage/elsewhere"
cd "$stage/elsewhere"
env -u DISPLAY -u WAYLAND_DISPLAY -u DOSGFX_ASSETS "$stage/usr/bin/dosgfx" demo --shots shots >/dev/null
shots=$(find shots -name 'wait-*.png' | wc -l)
[ "$shots" -ge 3 ] || { echo "check-install: the installed demo wrote $shots screenshots" >&2; exit 1; }
echo "check-install: installed into a staging folder; the installed demo ran from another folder ($shots screenshots)"
