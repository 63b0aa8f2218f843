#!/usr/bin/env bash
# Times the README's test command as a newcomer's two-core machine runs it: a fresh clone of this checkout's
# HEAD in a temporary folder, tools/test.sh pinned to two cores (taskset), and the time of each of its parts
# as it prints them. Package installs are done before the clock starts, so only the command's own work is
# timed. Not part of the tests.
# Usage: bench/test-command.sh [cores]   (default 0,1: the cores taskset pins the run to)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Everything the command would install, installed now, so the timed run finds it present.
"$root/tools/install-deps.sh" clang-format desktop-file-utils appstream lintian clang-14 libclang-rt-14-dev \
    libgmp-dev pkg-config libsndfile1-dev libsoxr-dev util-linux

git clone -q "$root" "$work/tremvale"
echo "== tools/test.sh on cores $cores, from a fresh clone of $(git -C "$root" rev-parse --short HEAD)"
start=$SECONDS
status=0
taskset -c "$cores" "$work/tremvale/tools/test.sh" >"$work/test.log" 2>&1 || status=$?
elapsed=$((SECONDS - start))
sed -n '/^== times$/,$p' "$work/test.log"
echo "wall time: $((elapsed / 60)) min $((elapsed % 60)) s, exit status $status"
[ "$status" -eq 0 ] || tail -n 60 "$work/test.log"
exit "$status"
