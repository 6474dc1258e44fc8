#!/usr/bin/env bash
# Checks that the layers hold: every #include "folder/..." in a layer's
# sources names a folder that layer may see. Arrows point down only:
#
#   app/                      anything
#   graphics/ util/ idle/ textscreen/ (the library)
#                             the library's own folders and host/
#   host/                     host/ and pc/
#   lang/                     lang/ and the host's call interface (below)
#   pc/                       pc/ only
#
# tests/, bench/, fuzz/ and scripts/ may include anything. Prints every
# include that breaks a rule, with its file and line, and fails if there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

library="graphics util idle textscreen"
# What the host language sees of the host: the values it computes with and
# the interface it calls host functions through.
lang_host_headers="host/value.h host/ascii.h host/date.h host/call.h"

allowed() {  # layer, included path
    local layer=$1 path=$2 top=${2%%/*}
    case $layer in
    app) return 0 ;;
    pc) [ "$top" = pc ] ;;
    host) [ "$top" = host ] || [ "$top" = pc ] ;;
    lang) [ "$top" = lang ] || [[ " $lang_host_headers " == *" $path "* ]] ;;
    *) [ "$top" = host ] || [[ " $library " == *" $top "* ]] ;;
    esac
}

failures=0
checked=0
for layer in pc host lang $library app; do
    [ -d "$layer" ] || continue
    while IFS= read -r file; do
        checked=$((checked + 1))
        while IFS=: read -r line path; do
            # Only paths into a folder of the tree: a bare "name.h" is the file's own neighbour.
            [[ $path == */* ]] || continue
            if ! allowed "$layer" "$path"; then
                echo "check-layers: $file:$line includes \"$path\" ($layer/ may not see ${path%%/*}/)"
                failures=$((failures + 1))
            fi
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
                 sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
    done < <(find "$layer" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

if [ "$failures" -ne 0 ]; then
    echo "check-layers: $failures include(s) point up or across; see the rules in $0"
    exit 1
fi
echo "check-layers: $checked files, every include points down"
