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
# Debian's own compiler and linker flags: hardening (stack protector, fortified functions, read-only
# relocations bound at start, a position-independent program).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTREMVALE_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/tremvale_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tremvale_*.deb)
echo "$(pwd)/$deb"
