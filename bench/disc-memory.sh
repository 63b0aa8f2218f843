#!/usr/bin/env bash
# Peak memory of making a disc against its length: the whole run as the dialog makes it (the song menu and the
# ISO image included) with tremvale_makedisc, on silent sources that are sparse (headers only, extended
# without data), so a disc of hours costs only the disc's own bytes: a 60- and a 300-minute 16/48 stereo disc
# and a 224-minute 24/96 stereo disc, as full as an 8.5 GB disc holds by the estimate. Prints for each the
# growth of the process's peak resident memory over what it held when the run began, the packs of the title
# and the seconds. Everything lives in a temporary folder removed at the end; the full disc needs about
# 17 GB free (its folder and its image).
# Usage: bench/disc-memory.sh [build-dir] [16:MINUTES | 24:MINUTES ...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
shift || true
discs=("$@")
[ ${#discs[@]} -gt 0 ] || discs=(16:60 16:300 24:224)
"$root/tools/install-deps.sh" ffmpeg dvdauthor genisoimage python3

makedisc=$build/bench/tremvale_makedisc
if [ ! -x "$makedisc" ]; then
    echo "Build the benchmarks first: bench/run.sh builds them into $build" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tremvale-discmemory.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$makedisc" "$work" "${discs[@]}" <<'PY'
import os, shutil, struct, subprocess, sys, time

makedisc, work = sys.argv[1], sys.argv[2]

def sparse_wav(path, bits, rate, channels, frames):
    block = channels * bits // 8
    size = frames * block
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + size) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits) +
                b"data" + struct.pack("<I", size))
        f.truncate(44 + size)

for disc in sys.argv[3:]:
    bits, minutes = disc.split(":")
    bits, minutes = int(bits), float(minutes)
    rate = 48000 if bits == 16 else 96000
    src = os.path.join(work, "src")
    out = os.path.join(work, "out")
    shutil.rmtree(src, ignore_errors=True)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(src)
    os.makedirs(out)
    # Tracks of at most 45 minutes: a WAV file stays under 2 GB even at 24/96.
    total = int(minutes * 60 * rate)
    sources, left = [], total
    while left > 0:
        frames = min(left, 45 * 60 * rate + 17 * len(sources))
        path = os.path.join(src, f"t{len(sources) + 1:02d}.wav")
        sparse_wav(path, bits, rate, 2, frames)
        sources.append(path)
        left -= frames
    start = time.monotonic()
    run = subprocess.run([makedisc, os.path.join(out, "DVD-Video")] + sources, capture_output=True, text=True)
    seconds = time.monotonic() - start
    values = {}
    for line in run.stdout.splitlines():
        parts = line.split(" ", 1)
        if len(parts) == 2:
            values[parts[0]] = parts[1]
    folder = os.path.join(out, "DVD-Video", "VIDEO_TS")
    vobs = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder)
               if n.startswith("VTS_01_") and n.endswith(".VOB") and n != "VTS_01_0.VOB") if os.path.isdir(folder) else 0
    image = os.path.join(out, "DVD-Video.iso")
    iso = os.path.getsize(image) if os.path.exists(image) else 0
    print(f"== {bits}-bit {rate // 1000} kHz stereo, {minutes:g} min, {len(sources)} tracks: {values.get('result', run.stderr.strip())}")
    print(f"   title {vobs / 1e6:,.0f} MB ({vobs // 2048:,} packs), image {iso / 1e6:,.0f} MB, {seconds:.1f} s")
    print(f"   peak memory growth {float(values.get('peak_kb_growth', 'nan')) / 1024:.1f} MB over "
          f"{float(values.get('peak_kb_start', 'nan')) / 1024:.1f} MB resident at the start   goal < 32 MB", flush=True)
    shutil.rmtree(out)
PY
