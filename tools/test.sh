#!/usr/bin/env bash
# Builds Tremvale with warnings as errors and runs the whole test suite: the format check, every
# test, the Debian package and the program it installs, every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
# The package check validates the desktop entry and the metainfo and runs lintian.
tools/install-deps.sh clang-format desktop-file-utils appstream lintian

jobs="$(nproc)"

echo "== format check"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build and test"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTREMVALE_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs" | tee build-test/ctest.log

echo "== package: build the Debian package, check it and the program it installs"
deb=$(tools/package.sh build-package | tail -n 1)
tests/package/check.sh "$deb" build-test/tests/package/tremvale_probe.so

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTREMVALE_WERROR=ON -DTREMVALE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" | tee build-asan/ctest.log

echo "== fuzz the WAV inspection, the seconds arithmetic, the conversion, the cue sheets and the disc read-back"
tools/fuzz.sh 10000000

# One closing line for the whole run: the test programs of both builds, the package check and the
# six fuzz runs.
passed=0
for log in build-test/ctest.log build-asan/ctest.log; do
    count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")
    passed=$((passed + count))
done
echo "$((passed + 7)) passed, 0 failed"
