#!/usr/bin/env bash
# Making the disc, whole run against today's bare chain run by this script on the same inputs (ffmpeg's
# full encode of the still video, mplex, dvdauthor, genisoimage: the yardstick from before the program
# stream was Tremvale's own):
# a 60-minute 16/48 stereo disc and a 30-minute 24/96 stereo disc (its VOB crosses the 1 GiB split, so
# the self-check reads VTS_01_1.VOB and VTS_01_2.VOB), each with a black picture and with a detailed one
# (ffmpeg's testsrc2 test card, 800x600, scaled into the frame by both), with the song menu as the dialog
# makes it. Prints the ratio, Tremvale's own byte work (the
# program stream, written while dvdauthor reads it, and the read-back), the growth of peak memory, the peak disk use
# against the audio and the seconds per minute of audio. mplex (mjpegtools) is installed for the yardstick only. Noise WAVs (about 1.7 GB) and every output live
# in a temporary folder removed at the end; it needs about 8 GB free.
# Usage: bench/compare-disc.sh [build-dir] [minutes-scale] [rounds] [16|24] [black|detailed]
#   scale 0.25 makes 15- and 7.5-minute discs; rounds defaults to 1 at full size, 2 below; the fourth
#   argument makes only the 16/48 or only the 24/96 disc, the fifth only one of the pictures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
scale=${2:-1}
rounds=${3:-0}
only=${4:-}
picture=${5:-}
"$root/tools/install-deps.sh" ffmpeg mjpegtools dvdauthor genisoimage python3

makedisc=$build/bench/tremvale_makedisc
if [ ! -x "$makedisc" ]; then
    echo "Build the benchmarks first: bench/run.sh builds them into $build" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tremvale-disc.XXXXXX")
trap 'rm -rf "$work"' EXIT
need=$((8 * 1024 * 1024 * 1024))
free=$(df --output=avail -B1 "$work" | tail -1)
if [ "$free" -lt "$need" ]; then
    echo "$work has $((free / 1048576)) MB free; the disc benchmark needs 8 GB" >&2
    exit 1
fi

ffmpeg -v error -f lavfi -i testsrc2=size=800x600 -frames:v 1 "$work/detailed.png"

python3 - "$makedisc" "$work" "$scale" "$rounds" "$only" "$picture" <<'PY'
import json, os, shutil, struct, subprocess, sys, threading, time

makedisc, work, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
rounds_wanted = int(sys.argv[4]) or (2 if scale < 1 else 1)
only = sys.argv[5]
only_picture = sys.argv[6]

def wav(path, bits, rate, channels, frames):
    # Full-scale noise, written in blocks; the header is the canonical 44 bytes.
    block = channels * bits // 8
    size = frames * block
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + size) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits) +
                b"data" + struct.pack("<I", size))
        left = size
        while left:
            n = min(left, 1 << 24)
            f.write(os.urandom(n))
            left -= n
    return size

def used(path):
    total = 0
    for dirpath, dirnames, filenames in os.walk(path):
        for name in filenames:
            try:
                total += os.lstat(os.path.join(dirpath, name)).st_blocks * 512
            except FileNotFoundError:
                pass
    return total

class DiskPeak:
    """Polls the bytes under a folder while a run goes and keeps the largest."""
    def __init__(self, path):
        self.path, self.peak, self.stop = path, 0, False
        self.thread = threading.Thread(target=self.run)
    def run(self):
        while not self.stop:
            self.peak = max(self.peak, used(self.path))
            time.sleep(0.2)
    def __enter__(self):
        self.thread.start()
        return self
    def __exit__(self, *args):
        self.stop = True
        self.thread.join()
        self.peak = max(self.peak, used(self.path))

def tremvale(sources, out, picture):
    os.makedirs(out)
    with DiskPeak(out) as disk:
        text = subprocess.run([makedisc] + picture + [os.path.join(out, "DVD-Video")] + sources, check=True,
                              capture_output=True, text=True).stdout
    values = {}
    for line in text.splitlines():
        parts = line.split(" ")
        if parts[0] == "step":
            values["step " + parts[1]] = float(parts[2])
        elif parts[0] in ("seconds", "stream", "peak_kb_start", "peak_kb_growth", "made"):
            values[parts[0]] = float(parts[1])
        elif parts[0] == "result":
            values["result"] = line[7:]
    values["disk"] = disk.peak
    vobs = sorted(n for n in os.listdir(os.path.join(out, "DVD-Video", "VIDEO_TS")) if n.startswith("VTS_01_") and n.endswith(".VOB") and n != "VTS_01_0.VOB")
    values["vobs"] = vobs
    return values

def bare(sources, out, picture):
    # The inputs the programs take are written first, untimed: the script only runs the programs.
    os.makedirs(out)
    calls = subprocess.run([makedisc] + picture + ["--commands", out, os.path.join(out, "unused")] + sources,
                           check=True, capture_output=True, text=True).stdout.splitlines()
    start = time.monotonic()
    for call in calls:
        call = json.loads(call)
        subprocess.run(call, cwd=out, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The encode's output: the multiplexer drops the last picture without the end code.
        if call[-1] == "still.m2v":
            with open(os.path.join(out, "still.m2v"), "ab") as f:
                f.write(b"\x00\x00\x01\xb7")
    return time.monotonic() - start

def compare(label, picture_label, picture, sources, audio, minutes):
    rounds = []
    for r in range(rounds_wanted):
        for order in ((0, 1) if r % 2 == 0 else (1, 0)):
            out = os.path.join(work, f"run{r}{order}")
            if order == 0:
                t = tremvale(sources, out, picture)
            else:
                b = bare(sources, out, picture)
            shutil.rmtree(out)
        rounds.append((t, b))
    t, b = rounds[-1]
    ratios = sorted(tt["seconds"] / bb for tt, bb in rounds)
    ratio = ratios[len(ratios) // 2]
    own = t["stream"] + t["step verify"]
    print(f"== {label}, {picture_label} picture, {minutes:g} min, {audio / 1e6:,.0f} MB of audio, VOBs {', '.join(t['vobs'])}")
    print(f"   {t['result']}")
    print(f"   Tremvale {t['seconds']:.1f} s, bare programs {b:.1f} s: ratio {ratio:.3f} (median of {len(rounds)}: "
          + ", ".join(f"{x:.3f}" for x in ratios) + ")   goal <= 0.15")
    print(f"   own byte work {own:.1f} s (program stream {t['stream']:.1f} s, written while dvdauthor reads it, "
          f"read-back {t['step verify']:.1f} s)   for the record")
    print("   steps: " + ", ".join(f"{k[5:]} {v:.1f} s" for k, v in t.items() if k.startswith("step ")))
    print(f"   peak memory growth {t['peak_kb_growth'] / 1024:.1f} MB over "
          f"{t['peak_kb_start'] / 1024:.1f} MB resident at the start   goal < 64 MB")
    print(f"   peak disk {t['disk'] / 1e6:,.0f} MB = {t['disk'] / audio:.2f} x the audio   goal <= 3")
    print(f"   {t['seconds'] / minutes:.2f} s per minute of audio", flush=True)

pictures = [("black", []), ("detailed", ["--picture", os.path.join(work, "detailed.png")])]
cases = [("16/48 stereo", 16, 48000, 60), ("24/96 stereo", 24, 96000, 30)]
for label, bits, rate, minutes in cases:
    if only and str(bits) != only:
        continue
    minutes *= scale
    src = os.path.join(work, "src")
    shutil.rmtree(src, ignore_errors=True)
    os.makedirs(src)
    # Four tracks of odd lengths making up the programme.
    total = int(minutes * 60 * rate)
    lengths = [total // 4 + 17, total // 4 - 1003, total // 4 + 2001]
    lengths.append(total - sum(lengths))
    sources, audio = [], 0
    for k, frames in enumerate(lengths):
        path = os.path.join(src, f"t{k + 1:02d}.wav")
        audio += wav(path, bits, rate, 2, frames)
        sources.append(path)
    subprocess.run(["sync"])
    for picture_label, picture in pictures:
        if not only_picture or picture_label == only_picture:
            compare(label, picture_label, picture, sources, audio, minutes)
PY
