#!/usr/bin/env bash
# Builds the Debian package of Tremvale and prints its path; install it with: apt install ./<that path>
#
# CPack's DEB generator makes it from the same install rules as `cmake --install`, so what a package
# holds and what a source install puts in place cannot drift apart, the version comes from
# CMakeLists.txt alone, and no debian/ folder or debhelper build is kept beside the CMake build.
# dpkg-shlibdeps still computes the library dependencies; the copyright and changelog files a
# Debian package must carry are installed from data/.
# Usage: tools/package.sh [build folder] [CMake options...]   (default build-package)
#   The options are added to the configuration: the test command builds its tests in the same tree
#   (-DTREMVALE_BUILD_TESTS=ON -DTREMVALE_WERROR=ON); only the install rules decide what is packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh >&2

build="${1:-build-package}"
shift $(($# > 0 ? 1 : 0))
# Debian's own compiler and linker flags: hardening (stack protector, fortified functions, read-only
# relocations bound at start, a position-independent program).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Progress goes to stderr: the one line on stdout is the package's path.
# CMake's Release flags would add -O3 after Debian's -O2: only NDEBUG is kept from them.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DTREMVALE_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/tremvale_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tremvale_*.deb)
echo "$(pwd)/$deb"
