#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each:
# the WAV inspection, the seconds arithmetic against its big-integer reference, the conversion, the
# cue sheet parser, the read-back of a finished disc (IFO and VOB packs) and the audit of its program stream.
# Usage: tools/fuzz.sh [runs] [seconds]
#   runs: executions of each of the first two (default 10 million); seconds: how long each of the
#   others runs (default 120; the disc read-back, a minute at most), since a conversion writes a file
#   for every input and so runs at about a hundred inputs a second
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
seconds="${2:-120}"
tools/install-deps.sh clang-14 libclang-rt-14-dev libgmp-dev pkg-config libsndfile1-dev libsoxr-dev

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTREMVALE_BUILD_TESTS=OFF -DTREMVALE_FUZZ=ON -DTREMVALE_SANITIZE=ON -DTREMVALE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wavinspection fuzz_secondsarithmetic fuzz_seeds \
    fuzz_convertfile fuzz_convertseeds fuzz_cuesheet fuzz_discreader fuzz_discseeds fuzz_streamaudit

corpus="$build/corpus"
rm -rf "$corpus" && mkdir -p "$corpus/wav" "$corpus/arithmetic" "$corpus/convert" "$corpus/cue" "$corpus/disc" "$corpus/stream"
"$build/tests/fuzz/fuzz_seeds" "$corpus/wav"
"$build/tests/fuzz/fuzz_convertseeds" "$corpus/convert"
cp tests/fuzz/cue/seeds/* "$corpus/cue/"
"$build/tests/fuzz/fuzz_discseeds" "$corpus/disc" "$corpus/stream"

# Any input taking over a second is a hang; any leak, crash or out-of-memory fails the run.
"$build/tests/fuzz/fuzz_wavinspection" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/wav"
# Two operands of 13 bytes and one byte for the operation: longer inputs add nothing. The entropic
# schedule costs more than the arithmetic here, so the plain one keeps the run fast.
"$build/tests/fuzz/fuzz_secondsarithmetic" -runs="$runs" -timeout=1 -rss_limit_mb=2048 -max_len=27 -entropic=0 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/arithmetic"
# A file in, a temporary folder out: every input decodes, resamples and writes, so this one is timed
# rather than counted. Ten seconds for one input of at most 8 KiB is a hang.
"$build/tests/fuzz/fuzz_convertfile" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/convert"
# Cue sheets: the dictionary holds the keywords, which random bytes would take long to find.
"$build/tests/fuzz/fuzz_cuesheet" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
    -dict=tests/fuzz/cue/cue.dict -print_final_stats=1 -artifact_prefix="$build/" "$corpus/cue"
# A title set IFO of a few chapters is some kilobytes; a pack is 2048 bytes. A minute of it is enough for CI.
"$build/tests/fuzz/fuzz_discreader" -runs="$runs" -max_total_time=60 -timeout=1 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/disc"
# The audit of a title: cell sectors and packs. Its seed title is some hundred packs; a minute is enough for CI.
"$build/tests/fuzz/fuzz_streamaudit" -runs="$runs" -max_total_time=60 -timeout=1 -rss_limit_mb=2048 -max_len=262144 \
    -print_final_stats=1 -artifact_prefix="$build/" "$corpus/stream"
