#!/usr/bin/env bash
# Checks that the layers hold: every #include "folder/..." in a layer's
# sources names a folder that layer may see. Arrows point down only:
#
#   app/                      anything
#   graphics/ util/ idle/ textscreen/ library/ (the library; library/ its registry)
#                             the library's own folders and host/
#   rtl/                      rtl/, host/ and db/ (the Clipper runtime library)
#   db/                       db/ and host/ (the tables)
#   host/                     host/ and pc/
#   lang/                     lang/ and, of host/, only its call interface,
#                             values, ASCII folding, dates and errors (below)
#   pc/                       pc/ only
#
# tests/, bench/, fuzz/ and scripts/ may include anything. Prints every
# include that breaks a rule, with its file and line, and fails if there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

library="graphics util idle textscreen library"
# What the host language sees of the host: the values it computes with
# (value.h, with dates in date.h, case folding in ascii.h and the PC's
# character set in cp437.h) and the interface it calls host functions
# through, with the host's errors (host.h).
# Nothing else of the host, and no layer but app/ sees lang/.
lang_host_headers="host/host.h host/value.h host/ascii.h host/cp437.h host/date.h"

allowed() {  # layer, included path
    local layer=$1 path=$2 top=${2%%/*}
    case $layer in
    app) return 0 ;;
    pc) [ "$top" = pc ] ;;
    host) [ "$top" = host ] || [ "$top" = pc ] ;;
    rtl) [ "$top" = rtl ] || [ "$top" = host ] || [ "$top" = db ] ;;
    db) [ "$top" = db ] || [ "$top" = host ] ;;
    lang) [ "$top" = lang ] || [[ " $lang_host_headers " == *" $path "* ]] ;;
    library) [ "$top" = host ] || [[ " $library " == *" $top "* ]] ;;
    # The parts of the library see each other and host/, never the registry.
    *) [ "$top" = host ] || { [ "$top" != library ] && [[ " $library " == *" $top "* ]]; } ;;
    esac
}

failures=0
checked=0
for layer in pc host db rtl lang $library app; do
    [ -d "$layer" ] || continue
    while IFS= read -r file; do
        checked=$((checked + 1))
        while IFS=: read -r line path; do
            # Only paths into a folder of the tree: a bare "name.h" is the file's own neighbour.
            [[ $path == */* ]] || continue
            if ! allowed "$layer" "$path"; then
                if [ "$layer" = lang ] && [ "${path%%/*}" = host ]; then
                    echo "check-layers: $file:$line includes \"$path\" (lang/ sees only $lang_host_headers of host/)"
                else
                    echo "check-layers: $file:$line includes \"$path\" ($layer/ may not see ${path%%/*}/)"
                fi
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
