#!/usr/bin/env bash
# Builds the Debian package of Tremvale (CPack, from the same install rules as `cmake --install`) and
# prints its path. Install it with: apt install ./<that path>
# Usage: tools/package.sh [build folder]   (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) computes the library dependencies; CPack finds the programs to hand it with file.
tools/install-deps.sh dpkg-dev file >&2

build="${1:-build-package}"
# Progress goes to stderr: the one line on stdout is the package's path.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTREMVALE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/tremvale_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tremvale_*.deb)
echo "$(pwd)/$deb"
