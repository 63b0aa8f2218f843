#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each:
# the WAV inspection, the seconds arithmetic against its big-integer reference, and the read-back of a
# finished disc (IFO and VOB packs), the last time-boxed to a minute.
# Usage: tools/fuzz.sh [runs]   (default 10 million executions of each)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
tools/install-deps.sh clang-14 libclang-rt-14-dev libgmp-dev pkg-config

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTREMVALE_BUILD_TESTS=OFF -DTREMVALE_FUZZ=ON -DTREMVALE_SANITIZE=ON -DTREMVALE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wavinspection fuzz_secondsarithmetic fuzz_seeds \
    fuzz_discreader fuzz_discseeds

corpus="$build/corpus"
rm -rf "$corpus" && mkdir -p "$corpus/wav" "$corpus/arithmetic" "$corpus/disc"
"$build/tests/fuzz/fuzz_seeds" "$corpus/wav"
"$build/tests/fuzz/fuzz_discseeds" "$corpus/disc"

# Any input taking over a second is a hang; any leak, crash or out-of-memory fails the run.
"$build/tests/fuzz/fuzz_wavinspection" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/wav"
# Two operands of 13 bytes and one byte for the operation: longer inputs add nothing. The entropic
# schedule costs more than the arithmetic here, so the plain one keeps the run fast.
"$build/tests/fuzz/fuzz_secondsarithmetic" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=27 -entropic=0 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/arithmetic"
# A title set IFO of a few chapters is some kilobytes; a pack is 2048 bytes. A minute of it is enough for CI.
"$build/tests/fuzz/fuzz_discreader" -runs="$runs" -max_total_time=60 -timeout=1 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/disc"
