#!/usr/bin/env bash
# Conversion to a DVD-Video format, whole process against whole process, plus the header rewrite
# and the peak memory of a long file. Every figure is a median of per-round ratios measured in the
# same run. The files (about 5 GB at most at once) live in a temporary folder removed at the end.
# Usage: bench/compare-convert.sh [build-dir]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
"$root/tools/install-deps.sh" sox ffmpeg python3

convert=$build/bench/tremvale_convertfiles
if [ ! -x "$convert" ]; then
    echo "Build the benchmarks first: bench/run.sh builds them into $build" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tremvale-convert.XXXXXX")
trap 'rm -rf "$work"' EXIT
need=$((6 * 1024 * 1024 * 1024))
free=$(df --output=avail -B1 "$work" | tail -1)
if [ "$free" -lt "$need" ]; then
    echo "$work has $((free / 1048576)) MB free; the conversion benchmark needs 6 GB" >&2
    exit 1
fi

python3 - "$convert" "$work" <<'PY'
import math, os, re, shutil, statistics, struct, subprocess, sys, time

convert, work = sys.argv[1], sys.argv[2]
ROUNDS = 5

def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def fresh(name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path

cores = {}  # name -> CPU seconds of the child processes over wall seconds, per round
cpu_seconds = {}  # name -> CPU seconds of the child processes, per round

def interleaved(series, rounds=ROUNDS):
    """series: name -> function(outdir) returning nothing. Returns name -> list of seconds."""
    names = list(series)
    times = {n: [] for n in names}
    for r in range(rounds):
        order = names[r % len(names):] + names[:r % len(names)]
        for n in order:
            out = fresh("out-" + n)
            os.sync()  # the last round's writes are not charged to this one
            before = os.times()
            start = time.perf_counter()
            series[n](out)
            wall = time.perf_counter() - start
            after = os.times()
            cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
            times[n].append(wall)
            cores.setdefault(n, []).append(cpu / wall)
            cpu_seconds.setdefault(n, []).append(cpu)
            shutil.rmtree(out)
    return times

def ratio(times, a, b):
    return statistics.median(x / y for x, y in zip(times[a], times[b]))

def tone_bytes(rate, bits):
    """One second of a 997 Hz stereo sine at -1 dBFS: 997 whole periods, so it repeats seamlessly."""
    full = 2 ** (bits - 1)
    amp = 10 ** (-1 / 20)
    out = bytearray()
    for n in range(rate):
        for c in range(2):
            v = round(amp * math.sin(2 * math.pi * 997 * n / rate + c * math.pi / 2) * full)
            out += v.to_bytes(4, "little", signed=True)[: bits // 8]
    return bytes(out)

def write_wav(path, rate, bits, seconds, extensible):
    block = tone_bytes(rate, bits)
    data = len(block) * seconds
    align = 2 * bits // 8
    if extensible:
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, 2, rate, rate * align, align, bits, 22, bits, 3)
        fmt += bytes([1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    else:
        fmt = struct.pack("<HHIIHH", 1, 2, rate, rate * align, align, bits)
    head = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", data)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(head) + data) + head)
        for _ in range(seconds):
            f.write(block)

results = []
def line(label, value, goal, met):
    results.append(f"{label:<62} {value:>8}   goal {goal:<10} {'met' if met else 'NOT met'}")

# 1. One three-minute CD-length file, 44.1 kHz 24-bit stereo, to 48 kHz 24-bit.
song_a = os.path.join(work, "a.wav")
song_b = os.path.join(work, "b.wav")
write_wav(song_a, 44100, 24, 180, False)
shutil.copy(song_a, song_b)
print("== 44.1 -> 48 kHz, 24 bit, 3 minutes: ours, sox rate -v, ffmpeg soxr precision 28")
t = interleaved({
    "ours": lambda out: run([convert, "-j", "1", out, song_a]),
    "sox": lambda out: run(["sox", song_a, "-b", "24", "-r", "48000", os.path.join(out, "a.wav"), "rate", "-v"]),
    "ffmpeg": lambda out: run(["ffmpeg", "-v", "error", "-y", "-i", song_a, "-af",
                               "aresample=resampler=soxr:precision=28", "-ar", "48000", "-c:a", "pcm_s24le",
                               os.path.join(out, "a.wav")]),
})
for n in t:
    print(f"   {n}: median {statistics.median(t[n]):.3f} s")
r = ratio(t, "ours", "ffmpeg")
line("1. ours / ffmpeg soxr 28-bit, one file 44.1 -> 48 kHz", f"{r:.2f}", "<= 1", r <= 1)
r = ratio(t, "ours", "sox")
peer = ratio(t, "ffmpeg", "sox")
line("1. ours / sox rate -v, one file 44.1 -> 48 kHz", f"{r:.2f}", f"<= {peer:.2f}", r <= peer)
line("   ffmpeg / sox (the fastest peer's own ratio)", f"{peer:.2f}", "-", True)

print("== Two files on two cores against one after the other")
t = interleaved({
    "two": lambda out: run([convert, "-j", "2", out, song_a, song_b]),
    "one": lambda out: run([convert, "-j", "1", out, song_a, song_b]),
})
r = ratio(t, "two", "one")
line("2. two files, two threads / one thread", f"{r:.2f}", "<= 0.6", r <= 0.6)
# Below about 1.8 cores the machine did not have two free cores to give, whatever the program does.
print(f"   cores in use on average: two threads {statistics.median(cores['two']):.2f},"
      f" one thread {statistics.median(cores['one']):.2f}")
# Near 1 when the threads share nothing that makes either work more: then only free cores are missing.
cpu = statistics.median(x / y for x, y in zip(cpu_seconds["two"], cpu_seconds["one"]))
line("2. CPU seconds, two threads / one thread (for the record)", f"{cpu:.2f}", "-", True)
os.remove(song_a)
os.remove(song_b)

# 3. Header rewrite of a 1 GB extensible 24/48 file against a plain copy of it.
print("== 1 GB extensible 24/48 file: header rewrite against cp")
big = os.path.join(work, "big.wav")
write_wav(big, 48000, 24, 3472, True)
t = interleaved({
    "ours": lambda out: run([convert, "-j", "1", out, big]),
    "cp": lambda out: run(["cp", big, os.path.join(out, "big.wav")]),
}, rounds=3)
r = ratio(t, "ours", "cp")
line("3. header rewrite / cp, 1 GB", f"{r:.2f}", "<= 1.5", r <= 1.5)
print(f"   ours median {statistics.median(t['ours']):.2f} s, cp {statistics.median(t['cp']):.2f} s")

def peak(args):
    out = fresh("out-peak")
    text = subprocess.run([convert, "-j", "1", out] + args, check=True, capture_output=True, text=True).stdout
    shutil.rmtree(out)
    return int(re.search(r"conversion: (-?\d+) KiB", text).group(1)), int(re.search(r"after: (\d+) KiB", text).group(1))

extra, total = peak([big])
line("4. peak RSS of the header rewrite, 1 GB, MB beyond start-up", f"{extra / 1024:.1f}", "< 64", extra < 65536)
os.remove(big)
long_song = os.path.join(work, "long.wav")
write_wav(long_song, 44100, 24, 3779, False)
print("== 1 GB 24/44.1 file resampled to 24/48 (about half a minute)")
extra, total = peak([long_song])
line("4. peak RSS resampling 1 GB 44.1 -> 48 kHz, MB beyond start-up", f"{extra / 1024:.1f}", "< 64", extra < 65536)
print(f"   whole process peak {total / 1024:.1f} MB")

# 5. An album of eight 20-second files, 44.1 kHz 24-bit to 48 kHz 24-bit, joined into one stream (one
# resampler for the album, each decoder opened once) against file by file, both on one thread.
album = [os.path.join(work, f"track{k}.wav") for k in range(8)]
for path in album:
    write_wav(path, 44100, 24, 20, False)
print("== An album of 8 x 20 s, 44.1 -> 48 kHz: joined against file by file, one thread")
t = interleaved({
    "joined": lambda out: run([convert, "-j", "1", "-J", "1", out] + album),
    "apart": lambda out: run([convert, "-j", "1", out] + album),
})
r = ratio(t, "joined", "apart")
line("5. album joined / file by file, 8 x 20 s", f"{r:.2f}", "<= 1", r <= 1)
print(f"   joined median {statistics.median(t['joined']):.2f} s, apart {statistics.median(t['apart']):.2f} s")
for path in album:
    os.remove(path)

print("\n== Summary (ratios against baselines measured in the same run)")
print("\n".join(results))
PY
