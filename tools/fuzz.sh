#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs them on the
# readers of outside input: the WAV inspection, the seconds arithmetic against its big-integer reference,
# the conversion, the cue sheet parser, the read-back of a finished disc (IFO and VOB packs), the audit of
# its program stream and the read-back of its ISO image's tree.
#
# Usage: tools/fuzz.sh [--build DIR]          the test command's run: every target replays its corpus, then
#                                            explores for about 20 s, two targets at a time
#        tools/fuzz.sh --campaign [seconds]  the long campaign: each target for its own time from the table
#                                            below (or for the seconds given), then what it found that adds
#                                            coverage is merged into tests/fuzz/corpus/, to be committed
#   --build DIR: the fuzzers of a tree already configured with clang and TREMVALE_FUZZ=ON (the test
#   command's sanitizer tree, which builds them beside the tests); without it they are built in build-fuzz,
#   optimised, as a campaign wants them.
#
# A target's corpus is its seeds, written by the seed programs from the same builders the tests use, plus
# the inputs committed in tests/fuzz/corpus/<target>/: those a campaign found to add coverage and those
# that once failed. Prints one line "fuzz <target>: passed" or "fuzz <target>: failed" per target and
# fails when any failed; a failing input is left in <build>/fuzzing/.
set -euo pipefail
cd "$(dirname "$0")/.."

campaign=0
campaign_seconds=""
build=""
while [ $# -gt 0 ]; do
    case "$1" in
    --campaign)
        campaign=1
        if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then
            campaign_seconds=$2
            shift
        fi
        ;;
    --build)
        [ $# -gt 1 ] || { echo "usage: tools/fuzz.sh [--build DIR] [--campaign [seconds]]" >&2; exit 2; }
        build=$2
        shift
        ;;
    *)
        echo "usage: tools/fuzz.sh [--build DIR] [--campaign [seconds]]" >&2
        exit 2
        ;;
    esac
    shift
done
# The short run's time for each target of the first lane (three targets) and of the second (four): about
# 20 s a target, both lanes ending together.
short_one=23
short_two=17

tools/install-deps.sh clang-14 libclang-rt-14-dev libgmp-dev pkg-config libsndfile1-dev libsoxr-dev

if [ -z "$build" ]; then
    build=build-fuzz
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
        -DTREMVALE_BUILD_TESTS=OFF -DTREMVALE_FUZZ=ON -DTREMVALE_SANITIZE=ON -DTREMVALE_WERROR=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target fuzz_wavinspection fuzz_secondsarithmetic fuzz_seeds \
    fuzz_convertfile fuzz_convertseeds fuzz_cuesheet fuzz_discreader fuzz_discseeds fuzz_streamaudit fuzz_isoimage

# The working corpora: the seeds, then the committed inputs. The fuzzers add to these copies only.
out="$build/fuzzing"
corpus="$out/corpus"
rm -rf "$out" && mkdir -p "$out"
committed=tests/fuzz/corpus
dirs=(wav arithmetic convert cue disc stream iso)
rm -rf "$corpus"
for dir in "${dirs[@]}"; do
    mkdir -p "$corpus/$dir"
done
"$build/tests/fuzz/fuzz_seeds" "$corpus/wav"
"$build/tests/fuzz/fuzz_convertseeds" "$corpus/convert"
cp tests/fuzz/cue/seeds/* "$corpus/cue/"
"$build/tests/fuzz/fuzz_discseeds" "$corpus/disc" "$corpus/stream"
# An image of a small disc folder from the volume descriptor to the last directory (sectors 16-25).
iso_dir="$out/iso-seed"
rm -rf "$iso_dir" && mkdir -p "$iso_dir/dvd/VIDEO_TS" "$iso_dir/dvd/AUDIO_TS"
printf 'DVDVIDEO-VTS' >"$iso_dir/dvd/VIDEO_TS/VTS_01_0.IFO"
head -c 5000 /dev/zero >"$iso_dir/dvd/VIDEO_TS/VTS_01_1.VOB"
genisoimage -quiet -V SEED -o "$iso_dir/seed.iso" "$iso_dir/dvd"
dd if="$iso_dir/seed.iso" of="$corpus/iso/seed" bs=2048 skip=16 count=10 2>/dev/null
for dir in "${dirs[@]}"; do
    if [ -d "$committed/$dir" ]; then
        find "$committed/$dir" -maxdepth 1 -type f -exec cp -t "$corpus/$dir" {} +
    fi
done
# What the run starts from, so that a campaign can tell what it found.
cp -r "$corpus" "$out/start"

# fuzz <target> <campaign seconds> <corpus> [options]: replays the target's whole corpus, each input once
# (-runs=0 runs the corpus and mutates nothing), then explores from it for the short time or, in a
# campaign, for its own time. Any input taking longer than -timeout is a hang, and any hang, leak, crash or
# out-of-memory fails it, leaving the input in the build folder. The output goes to
# <build>/fuzzing/<target>.log; the result line to stdout.
fuzz() {
    local target=$1 seconds=$2 dir=$3
    shift 3
    if [ "$campaign" -eq 0 ]; then
        seconds=$short_two
        [ "$lane" != one ] || seconds=$short_one
    elif [ -n "$campaign_seconds" ]; then
        seconds=$campaign_seconds
    fi
    local binary="$build/tests/fuzz/$target" log="$out/$target.log"
    local common=(-rss_limit_mb=2048 -artifact_prefix="$out/" "$@")
    if "$binary" -runs=0 "${common[@]}" "$corpus/$dir" >"$log" 2>&1 &&
        "$binary" -max_total_time="$seconds" -print_final_stats=1 "${common[@]}" "$corpus/$dir" >>"$log" 2>&1; then
        grep -m 1 -E 'INITED' "$log" | sed "s/^/$target: replayed: /"
        grep -E '^stat::number_of_executed_units|^Done ' "$log" | sed "s/^/$target: /"
        echo "fuzz $target: passed"
    else
        tail -n 40 "$log"
        echo "fuzz $target: failed"
        return 1
    fi
}

# Each target's campaign time keeps the inputs of the counted runs it replaces: the WAV inspection runs
# about 250,000 inputs a second under the sanitizers, so 40 s are ten million; the arithmetic runs 14,000
# to 22,000 a second, so ten minutes are about ten million.
lane_one() {
    local failed=0 lane=one
    # Two operands of 13 bytes and one byte for the operation: longer inputs add nothing. The entropic
    # schedule costs more than the arithmetic here, so the plain one keeps the run fast.
    fuzz fuzz_secondsarithmetic 600 arithmetic -timeout=1 -max_len=27 -entropic=0 || failed=1
    if [ "$campaign" -eq 0 ]; then
        lane_two_share || failed=1
    fi
    return "$failed"
}
# The targets that share the arithmetic's lane in the short run, so both lanes take about as long.
lane_two_share() {
    local failed=0
    # A file in, a temporary folder out: every input decodes, resamples and writes, so it runs at about a
    # hundred inputs a second. Ten seconds for one input of at most 8 KiB is a hang.
    fuzz fuzz_convertfile 120 convert -timeout=10 -max_len=8192 || failed=1
    # The audit of a title: three cell sectors, then packs; the seed title is some thirty packs.
    fuzz fuzz_streamaudit 60 stream -timeout=1 -max_len=262144 || failed=1
    return "$failed"
}
lane_two() {
    local failed=0 lane=two
    fuzz fuzz_wavinspection 40 wav -timeout=1 -max_len=4096 || failed=1
    if [ "$campaign" -eq 1 ]; then
        lane_two_share || failed=1
    fi
    # Cue sheets: the dictionary holds the keywords, which random bytes would take long to find.
    fuzz fuzz_cuesheet 120 cue -timeout=1 -max_len=4096 -dict=tests/fuzz/cue/cue.dict || failed=1
    # A title set IFO of a few chapters is some kilobytes; a pack is 2048 bytes.
    fuzz fuzz_discreader 60 disc -timeout=1 -max_len=8192 || failed=1
    # The ISO image's tree: ten sectors hold the seed's descriptor and directories. A minute, as the disc's.
    fuzz fuzz_isoimage 60 iso -timeout=1 -max_len=24576 || failed=1
    return "$failed"
}

# Two lanes side by side, one per core. A target's inputs per second are those of a run alone as long as
# each lane has a core.
status=0
lane_one >"$out/lane1.out" &
lane1=$!
lane_two >"$out/lane2.out" || status=1
wait "$lane1" || status=1
cat "$out/lane1.out" "$out/lane2.out"

# A campaign keeps what it learnt: the inputs that add coverage to the committed ones (libFuzzer's merge
# keeps the smallest input for each new feature), for the developer to commit.
if [ "$campaign" -eq 1 ]; then
    merge() {
        local target=$1 dir=$2 merged="$out/merged/$2" added=0
        rm -rf "$merged" && mkdir -p "$out/merged" "$committed/$dir" && cp -r "$out/start/$dir" "$merged"
        if ! "$build/tests/fuzz/$target" -merge=1 -rss_limit_mb=2048 "$merged" "$corpus/$dir" \
            >"$out/$target.merge.log" 2>&1; then
            echo "merge of $target failed: see $out/$target.merge.log"
            return
        fi
        for input in "$merged"/*; do
            if [ ! -e "$out/start/$dir/$(basename "$input")" ]; then
                cp "$input" "$committed/$dir/"
                added=$((added + 1))
            fi
        done
        echo "$target: $added new inputs in $committed/$dir"
    }
    merge fuzz_wavinspection wav
    merge fuzz_secondsarithmetic arithmetic
    merge fuzz_convertfile convert
    merge fuzz_cuesheet cue
    merge fuzz_discreader disc
    merge fuzz_streamaudit stream
    merge fuzz_isoimage iso
    echo "New inputs in $committed: review them with git status, and commit them."
fi
exit "$status"
