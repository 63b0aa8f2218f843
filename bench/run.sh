#!/usr/bin/env bash
# Runs every benchmark and prints each ratio against its goal. Installs what it needs, builds the
# benchmarks in Release into build-bench (or $TREMVALE_BENCH_BUILD), makes the corpora in a
# temporary folder and removes them afterwards. Takes a few minutes; not part of the test suite.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TREMVALE_BENCH_BUILD:-$root/build-bench}
"$root/tools/install-deps.sh" libbenchmark-dev hyperfine sox ffmpeg strace python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTREMVALE_BUILD_BENCH=ON -DTREMVALE_BUILD_TESTS=OFF \
    -DTREMVALE_WERROR=ON >/dev/null
cmake --build "$build" -j2 --target tremvale_bench_core tremvale_bench_window tremvale_bench_memory \
    tremvale_playtimes tremvale_makecorpus tremvale_convertfiles >/dev/null
bin=$build/bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TREMVALE_BENCH_CORPUS=$work/corpus
export QT_QPA_PLATFORM=offscreen
echo "== Making 32,767 canonical files (sparse, no audio written) in $work"
"$bin/tremvale_makecorpus" "$TREMVALE_BENCH_CORPUS" 32767
# Written back before measuring, so the kernel's writeback of the new files does not run alongside.
sync -f "$TREMVALE_BENCH_CORPUS"

echo "== Inspection, chunk walk, project writing"
"$bin/tremvale_bench_core" --benchmark_out="$work/core.json" --benchmark_out_format=json
echo "== Drop into the window, row editing"
"$bin/tremvale_bench_window" --benchmark_out="$work/window.json" --benchmark_out_format=json

echo "== Peak memory of a full drop"
"$bin/tremvale_bench_memory" | tee "$work/memory.txt"

echo "== System calls per canonical file (strace -c, 2,000 files less 1,000 files, over 1,000)"
# The printing of the results (write) is the tool's, not the inspection's, and is left out.
syscalls() {
    local files=()
    for ((i = 0; i < $1; i++)); do files+=("$(printf 't%05d.wav' "$i")"); done
    (cd "$TREMVALE_BENCH_CORPUS" && strace -c -o "$work/strace$1.txt" "$bin/tremvale_playtimes" "${files[@]}" >/dev/null)
    awk '$NF != "total" && $NF != "write" && $4 ~ /^[0-9]+$/ { n += $4 } END { print n }' "$work/strace$1.txt"
}
small=$(syscalls 1000)
large=$(syscalls 2000)
python3 -c "print(($large - $small) / 1000)" >"$work/syscalls.txt"
awk '$NF != "total" && $4 ~ /^[0-9]+$/ && $4 >= 1000 { print "  " $NF ": " $4 " calls for 2,000 files" }' "$work/strace2000.txt"

echo "== Against soxi -D, whole process, 10,000 files"
"$root/bench/compare-soxi.sh" "$build" | tee "$work/soxi.txt"

python3 - "$work" <<'PY'
import json, os, re, sys
work = sys.argv[1]
bench = {}
for name in ("core", "window"):
    for b in json.load(open(os.path.join(work, name + ".json")))["benchmarks"]:
        bench[b["name"].split("/iterations")[0]] = b

def line(label, value, goal, met):
    print(f"{label:<58} {value:>10}   goal {goal:<12} {'met' if met else 'NOT met'}")

print("\n== Summary (ratios against baselines measured in the same run)")
for n in ("1000", "10000"):
    b = bench[f"BM_InspectCanonical/{n}"]
    line(f"1. GetPlayTime / header read, {int(n):,} files", f"{b['ratio']:.2f}", "<= 1.5", b["ratio"] <= 1.5)
    print(f"   {b['baseline_us_per_file']:.2f} us per file for the header read; its own system calls alone:"
          f" {b['calls_only_ratio']:.2f}, with a 512-byte first read {b['calls_512_ratio']:.2f}")
calls = float(open(os.path.join(work, "syscalls.txt")).read())
line("1. system calls per canonical file", f"{calls:.2f}", "<= 5", calls <= 5)
b = bench["BM_InspectSparseVsTwins"]
line("1. 200 sparse 50 MB files / 44-byte twins", f"{b['ratio']:.2f}", "<= 1.2", b["ratio"] <= 1.2)
for arg, what in (("1", "6.5 million empty chunks"), ("0", "no chunk")):
    b = bench[f"BM_ChunkWalk/{arg}"]
    line(f"2. 50 MB file, {what}: ms (vs one full read {b['ratio']:.3f})", f"{b['subject_ms']:.2f}",
         "<= 50 ms", b["subject_ms"] <= 50)
small, full = bench["BM_Drop/8192"], bench["BM_Drop/32767"]
line("3. drop of 32,767 / (2 x append and paint + inspection)", f"{full['vs_goal']:.2f}", "<= 1", full["vs_goal"] <= 1)
print(f"   drop {full['drop_ms']:.0f} ms, inspection {full['inspect_ms']:.0f} ms, append and paint {full['append_ms']:.1f} ms,"
      f" one CalcTotals {full['calctotals_ms']:.1f} ms; drop less inspection = {full['extra_vs_append']:.1f} x append")
growth = full["extra_us_per_row"] / small["extra_us_per_row"]
line("3. per-row cost beyond inspection, 32,767 rows / 8,192 rows", f"{growth:.2f}", "~1 (linear)", growth < 1.3)
for arg, what in (("0", "DeleteRow"), ("1", "MoveRowUp"), ("2", "MoveRowDown")):
    b = bench[f"BM_Edit/delete0_up1_down2:{arg}"]
    line(f"4. {what} / (removal + CalcTotals), 32,767 rows", f"{b['ratio']:.2f}", "<= 2", b["ratio"] <= 2)
b = bench["BM_WriteProject"]
line(f"5. WriteProjectFile / one write of the bytes ({b['megabytes']:.1f} MB)", f"{b['ratio']:.2f}", "<= 5", b["ratio"] <= 5)
print(f"   forming the bytes {b['encode_ms']:.0f} ms, plain write {b['baseline_ms']:.0f} ms;"
      f" atomic write of formed bytes / plain write {b['write_only_ratio']:.2f}")
soxi = re.search(r"rounds: ([0-9.]+)", open(os.path.join(work, "soxi.txt")).read())
if soxi:
    r = float(soxi.group(1))
    line("6. soxi -D / ours, whole process, 10,000 files", f"{r:.2f}", ">= 1.7", r >= 1.7)
mem = re.search(r"per row: ([0-9]+) bytes", open(os.path.join(work, "memory.txt")).read())
if mem:
    m = int(mem.group(1))
    line("7. peak resident memory per row of a full drop, bytes", f"{m}", "< 2048", m < 2048)
PY

echo
echo "== Conversion to a DVD-Video format (its own files, in its own temporary folder)"
"$root/bench/compare-convert.sh" "$build"
