#!/usr/bin/env bash
# Builds Tremvale with warnings as errors and runs the whole test suite: the format check, every
# test in the package's own Release build, the Debian package and the program it installs, every test
# again in a Debug build (its assertions on) under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzzers, built in that same tree, each replaying its corpus and then exploring for a short time.
# Ends with the time each part took and one line "N passed, M failed" counted from what ran: each test
# program of both builds, the package check and each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
# The package check validates the desktop entry and the metainfo and runs lintian; the sanitizer tree is
# built with clang, whose libFuzzer it shares with the fuzzers.
tools/install-deps.sh clang-format desktop-file-utils appstream lintian clang-14 libclang-rt-14-dev

jobs="$(nproc)"
passed=0
failed=0

# part <title>: starts a part of the run, and ends the one before with its time.
times=()
part_title=""
part_start=$SECONDS
part() {
    [ -z "$part_title" ] || times+=("$part_title: $((SECONDS - part_start)) s")
    part_title=$1
    part_start=$SECONDS
    [ -z "$1" ] || echo "== $1"
}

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

part "format check"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

part "package build with the tests, warnings as errors"
# One Release tree for the package and the tests: the package holds what the install rules name only.
deb=$(tools/package.sh build-package -DTREMVALE_BUILD_TESTS=ON -DTREMVALE_WERROR=ON | tail -n 1)
part "tests in the package build"
ctest_counted build-package

part "package: check it and the program it installs"
if tests/package/check.sh "$deb" build-package/tests/package/tremvale_probe.so; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi

part "build under AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzzers"
# clang builds this tree: it compiles a debug build faster than g++, and its libFuzzer lets the fuzzers
# share the tree instead of building the code a third time.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DTREMVALE_WERROR=ON \
    -DTREMVALE_SANITIZE=ON -DTREMVALE_FUZZ=ON >/dev/null
cmake --build build-asan -j"$jobs"
part "tests under the sanitizers"
ctest_counted build-asan ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

part "fuzzing: each target replays its corpus, then explores"
tools/fuzz.sh --build build-asan | tee build-asan/fuzz.log || true
fuzz_passed=$(grep -c '^fuzz .*: passed$' build-asan/fuzz.log || true)
fuzz_failed=$(grep -c '^fuzz .*: failed$' build-asan/fuzz.log || true)
passed=$((passed + fuzz_passed))
# The fuzzers' build or seeds failing leaves no result line: one failure for the step.
failed=$((failed + fuzz_failed + (fuzz_passed + fuzz_failed == 0 ? 1 : 0)))

part ""
echo "== times"
printf '%s\n' "${times[@]}"
echo "in all: $SECONDS s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
