#!/usr/bin/env bash
# Builds Tremvale and opens its window. Outputs are written next to the program (build/src/app/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREMVALE_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/src/app/tremvale "$@"
