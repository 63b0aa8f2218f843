#!/usr/bin/env bash
# Builds the WAV inspection fuzzer (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it. Usage: tools/fuzz.sh [runs]   (default 10 million executions)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
tools/install-deps.sh clang-14 libclang-rt-14-dev

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTREMVALE_BUILD_TESTS=OFF -DTREMVALE_FUZZ=ON -DTREMVALE_SANITIZE=ON -DTREMVALE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wavinspection fuzz_seeds

corpus="$build/corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$build/tests/fuzz/fuzz_seeds" "$corpus"

# Any input taking over a second is a hang; any leak, crash or out-of-memory fails the run.
"$build/tests/fuzz/fuzz_wavinspection" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
