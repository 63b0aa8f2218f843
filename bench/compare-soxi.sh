#!/usr/bin/env bash
# Whole process against whole process: our duration printer against `soxi -D`, each given the same
# 10,000 files in one process, timed by hyperfine. Goal: ours at least 1.7 times faster.
# Usage: bench/compare-soxi.sh [build-dir] [corpus-dir]   (a corpus is made when none is given)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
corpus=${2:-}
"$root/tools/install-deps.sh" hyperfine sox

playtimes=$build/bench/tremvale_playtimes
if [ ! -x "$playtimes" ]; then
    echo "Build the benchmarks first: bench/run.sh builds them into $build" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$corpus" ]; then
    corpus=$work/corpus
    "$build/bench/tremvale_makecorpus" "$corpus" 10000
fi
cd "$corpus"
files=(*.wav)
if [ ${#files[@]} -ne 10000 ]; then
    echo "$corpus must hold exactly 10,000 files, not ${#files[@]}" >&2
    exit 1
fi

# Both must describe every file before their times mean anything.
"$playtimes" "${files[@]}" >"$work/ours.txt"
soxi -D "${files[@]}" >"$work/soxi.txt"
[ "$(wc -l <"$work/ours.txt")" -eq 10000 ] && [ "$(wc -l <"$work/soxi.txt")" -eq 10000 ]

# No shell between hyperfine and the commands (-N): the short names keep the one command string
# under the kernel's limit for a single argument. Rounds alternate which command goes first.
for round in 1 2 3 4 5; do
    if [ $((round % 2)) -eq 1 ]; then order=(ours soxi); else order=(soxi ours); fi
    commands=()
    for who in "${order[@]}"; do
        if [ "$who" = ours ]; then
            commands+=(-n ours "$playtimes ${files[*]}")
        else
            commands+=(-n soxi "soxi -D ${files[*]}")
        fi
    done
    hyperfine -N --style none --warmup 1 --runs 10 --output null --export-json "$work/round$round.json" \
        "${commands[@]}" >/dev/null
done

python3 - "$work"/round*.json <<'PY'
import json, statistics, sys
ratios = []
for path in sys.argv[1:]:
    results = {r["command"]: r for r in json.load(open(path))["results"]}
    ours, soxi = results["ours"], results["soxi"]
    ratios.append(soxi["median"] / ours["median"])
    print(f"round: ours {ours['median'] * 1e3:.1f} ms (user {ours['user'] * 1e3:.1f}, system {ours['system'] * 1e3:.1f}),"
          f" soxi -D {soxi['median'] * 1e3:.1f} ms (user {soxi['user'] * 1e3:.1f}, system {soxi['system'] * 1e3:.1f}),"
          f" ratio {ratios[-1]:.2f}")
ratio = statistics.median(ratios)
print(f"soxi -D / tremvale_playtimes, 10,000 files, median of {len(ratios)} rounds: {ratio:.2f}"
      f" (goal >= 1.7): {'met' if ratio >= 1.7 else 'NOT met'}")
PY
