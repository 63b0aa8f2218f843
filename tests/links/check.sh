#!/usr/bin/env bash
# Checks the shared libraries a test program needs (its ELF NEEDED entries): each name after --needs must
# match one of them, no name after --never may match any. A folder's test program links its library and
# the test support only, so what it needs is what the library carries.
# Usage: check.sh <program> --needs <name>... --never <name>...
set -euo pipefail
program=$1
shift
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || { echo "FAIL: $program needs no shared library at all: not a dynamic program?"; exit 1; }
failures=0
mode=
for arg in "$@"; do
    case "$arg" in
    --needs | --never) mode=$arg ;;
    *)
        if grep -q -- "$arg" <<<"$needed"; then
            [ "$mode" = --never ] && { echo "FAIL: $(basename "$program") needs $(grep -- "$arg" <<<"$needed" | tr '\n' ' ')"; failures=$((failures + 1)); }
        else
            [ "$mode" = --needs ] && { echo "FAIL: $(basename "$program") does not need $arg"; failures=$((failures + 1)); }
        fi
        ;;
    esac
done
echo "$(basename "$program") needs:" $needed
[ "$failures" -eq 0 ]
