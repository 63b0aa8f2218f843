#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for a
# fixed time: the WAV inspection, the seconds arithmetic against its big-integer reference, the conversion,
# the cue sheet parser, the read-back of a finished disc (IFO and VOB packs), the audit of its program
# stream and the read-back of its ISO image's tree.
# Usage: tools/fuzz.sh [seconds]
#   seconds: how long each target runs; without it each runs its own time from the table below.
# Prints one line "fuzz <target>: passed" or "fuzz <target>: failed" per target and fails when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
only_seconds="${1:-}"
tools/install-deps.sh clang-14 libclang-rt-14-dev libgmp-dev pkg-config libsndfile1-dev libsoxr-dev

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTREMVALE_BUILD_TESTS=OFF -DTREMVALE_FUZZ=ON -DTREMVALE_SANITIZE=ON -DTREMVALE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wavinspection fuzz_secondsarithmetic fuzz_seeds \
    fuzz_convertfile fuzz_convertseeds fuzz_cuesheet fuzz_discreader fuzz_discseeds fuzz_streamaudit fuzz_isoimage

corpus="$build/corpus"
rm -rf "$corpus" && mkdir -p "$corpus/wav" "$corpus/arithmetic" "$corpus/convert" "$corpus/cue" "$corpus/disc" "$corpus/stream" "$corpus/iso"
"$build/tests/fuzz/fuzz_seeds" "$corpus/wav"
"$build/tests/fuzz/fuzz_convertseeds" "$corpus/convert"
cp tests/fuzz/cue/seeds/* "$corpus/cue/"
"$build/tests/fuzz/fuzz_discseeds" "$corpus/disc" "$corpus/stream"
# An image of a small disc folder from the volume descriptor to the last directory (sectors 16-25).
iso_dir="$build/iso-seed"
rm -rf "$iso_dir" && mkdir -p "$iso_dir/dvd/VIDEO_TS" "$iso_dir/dvd/AUDIO_TS"
printf 'DVDVIDEO-VTS' >"$iso_dir/dvd/VIDEO_TS/VTS_01_0.IFO"
head -c 5000 /dev/zero >"$iso_dir/dvd/VIDEO_TS/VTS_01_1.VOB"
genisoimage -quiet -V SEED -o "$iso_dir/seed.iso" "$iso_dir/dvd"
dd if="$iso_dir/seed.iso" of="$corpus/iso/seed" bs=2048 skip=16 count=10 2>/dev/null

# fuzz <target> <seconds> <corpus> [options]: runs one target for its time; any input taking longer than
# -timeout is a hang, and any hang, leak, crash or out-of-memory fails it, leaving the input in the build
# folder. The output goes to <build>/<target>.log; the result line to stdout.
fuzz() {
    local target=$1 seconds=$2 dir=$3
    shift 3
    [ -z "$only_seconds" ] || seconds=$only_seconds
    if "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/" "$@" "$corpus/$dir" >"$build/$target.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done ' "$build/$target.log" | sed "s/^/$target: /"
        echo "fuzz $target: passed"
    else
        tail -n 40 "$build/$target.log"
        echo "fuzz $target: failed"
        return 1
    fi
}

# Each target's time keeps the inputs of the counted runs it replaces: the WAV inspection runs about
# 250,000 inputs a second under the sanitizers, so 40 s are ten million; the arithmetic runs 14,000 to
# 22,000 a second, so ten minutes are about ten million.
lane_arithmetic() {
    local failed=0
    # Two operands of 13 bytes and one byte for the operation: longer inputs add nothing. The entropic
    # schedule costs more than the arithmetic here, so the plain one keeps the run fast.
    fuzz fuzz_secondsarithmetic 600 arithmetic -timeout=1 -max_len=27 -entropic=0 || failed=1
    return "$failed"
}
lane_others() {
    local failed=0
    fuzz fuzz_wavinspection 40 wav -timeout=1 -max_len=4096 || failed=1
    # A file in, a temporary folder out: every input decodes, resamples and writes, so it runs at about a
    # hundred inputs a second. Ten seconds for one input of at most 8 KiB is a hang.
    fuzz fuzz_convertfile 120 convert -timeout=10 -max_len=8192 || failed=1
    # Cue sheets: the dictionary holds the keywords, which random bytes would take long to find.
    fuzz fuzz_cuesheet 120 cue -timeout=1 -max_len=4096 -dict=tests/fuzz/cue/cue.dict || failed=1
    # A title set IFO of a few chapters is some kilobytes; a pack is 2048 bytes.
    fuzz fuzz_discreader 60 disc -timeout=1 -max_len=8192 || failed=1
    # The audit of a title: three cell sectors, then packs; the seed title is some thirty packs.
    fuzz fuzz_streamaudit 60 stream -timeout=1 -max_len=262144 || failed=1
    # The ISO image's tree: ten sectors hold the seed's descriptor and directories. A minute, as the disc's.
    fuzz fuzz_isoimage 60 iso -timeout=1 -max_len=24576 || failed=1
    return "$failed"
}

# Two lanes side by side, one per core: the longest target alone, the others one after another. A
# target's inputs per second are those of a run alone as long as each lane has a core.
status=0
lane_arithmetic >"$build/lane1.out" &
lane1=$!
lane_others >"$build/lane2.out" || status=1
wait "$lane1" || status=1
cat "$build/lane1.out" "$build/lane2.out"
exit "$status"
