#!/usr/bin/env bash
# Builds Tremvale with warnings as errors and runs the whole test suite: the format check, every
# test in the package's own Release build, the Debian package and the program it installs, every test
# again in a Debug build (its assertions on) under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzzers. Ends with one line "N passed, M failed" counted from what ran: each test program of
# both builds, the package check and each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
# The package check validates the desktop entry and the metainfo and runs lintian.
tools/install-deps.sh clang-format desktop-file-utils appstream lintian

jobs="$(nproc)"
passed=0
failed=0

# ctest_counted <build folder> [environment...]: runs the folder's tests and adds them to the counts; a
# run that ends without ctest's summary counts as one failure.
ctest_counted() {
    local build=$1
    shift
    env "$@" ctest --test-dir "$build" --output-on-failure -j"$jobs" 2>&1 | tee "$build/ctest.log" || true
    local summary total bad
    summary=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$build/ctest.log" | tail -n 1 || true)
    if [ -z "$summary" ]; then
        failed=$((failed + 1))
        return
    fi
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}

echo "== format check"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== package build with the tests, warnings as errors, and its tests"
# One Release tree for the package and the tests: the package holds what the install rules name only.
deb=$(tools/package.sh build-package -DTREMVALE_BUILD_TESTS=ON -DTREMVALE_WERROR=ON | tail -n 1)
ctest_counted build-package

echo "== package: check it and the program it installs"
if tests/package/check.sh "$deb" build-package/tests/package/tremvale_probe.so; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTREMVALE_WERROR=ON -DTREMVALE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest_counted build-asan ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== fuzz the WAV inspection, the seconds arithmetic, the conversion, the cue sheets, the disc and ISO read-backs"
tools/fuzz.sh | tee build-fuzz.log || true
fuzz_passed=$(grep -c '^fuzz .*: passed$' build-fuzz.log || true)
fuzz_failed=$(grep -c '^fuzz .*: failed$' build-fuzz.log || true)
passed=$((passed + fuzz_passed))
# The fuzzers' build or seeds failing leaves no result line: one failure for the step.
failed=$((failed + fuzz_failed + (fuzz_passed + fuzz_failed == 0 ? 1 : 0)))

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
