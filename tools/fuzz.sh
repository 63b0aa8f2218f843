#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each:
# the WAV inspection, the seconds arithmetic against its big-integer reference, and the conversion.
# Usage: tools/fuzz.sh [runs] [convert-seconds]
#   (default 10 million executions of each of the first two, and 3 minutes of the conversion, which
#   writes a file for every input and so runs at about a hundred inputs a second)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
convert_seconds="${2:-180}"
tools/install-deps.sh clang-14 libclang-rt-14-dev libgmp-dev pkg-config libsndfile1-dev libsoxr-dev

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTREMVALE_BUILD_TESTS=OFF -DTREMVALE_FUZZ=ON -DTREMVALE_SANITIZE=ON -DTREMVALE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wavinspection fuzz_secondsarithmetic fuzz_seeds \
    fuzz_convertfile fuzz_convertseeds

corpus="$build/corpus"
rm -rf "$corpus" && mkdir -p "$corpus/wav" "$corpus/arithmetic" "$corpus/convert"
"$build/tests/fuzz/fuzz_seeds" "$corpus/wav"
"$build/tests/fuzz/fuzz_convertseeds" "$corpus/convert"

# Any input taking over a second is a hang; any leak, crash or out-of-memory fails the run.
"$build/tests/fuzz/fuzz_wavinspection" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/wav"
# Two operands of 13 bytes and one byte for the operation: longer inputs add nothing. The entropic
# schedule costs more than the arithmetic here, so the plain one keeps the run fast.
"$build/tests/fuzz/fuzz_secondsarithmetic" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=27 -entropic=0 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/arithmetic"
# A file in, a temporary folder out: every input decodes, resamples and writes, so this one is timed
# rather than counted. Ten seconds for one input of at most 8 KiB is a hang.
"$build/tests/fuzz/fuzz_convertfile" -max_total_time="$convert_seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/convert"
