#!/usr/bin/env bash
# Instruction counts of the speed benchmarks, which a busy machine does not disturb as it does
# their times: valgrind's callgrind counts the instructions of one part of a benchmark (the FM
# chip's minute of a busy song, one play frame, one fading play frame) and this prints them per
# iteration.
#
#   scripts/bench-counts.sh [BUILD_DIR]      (default: build; needs valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
command -v valgrind >/dev/null || { echo "bench-counts: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count NAME BINARY FILTER FUNCTION: instructions per iteration of FUNCTION in benchmark FILTER.
count() {
  local name=$1 binary=$2 filter=$3 function=$4
  (cd "$(dirname "$binary")" && valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" \
     --toggle-collect="$function" "$binary" --benchmark_filter="$filter" >"$work/$name.log" 2>&1) || {
    echo "bench-counts: $name failed:" >&2; tail -n 20 "$work/$name.log" >&2; exit 1; }
  local total iterations
  total=$(sed -n 's/.*I *refs: *//p' "$work/$name.log" | tr -d ,)
  # The benchmark's line: name, time, unit, processor time, unit, iterations.
  iterations=$(awk '$1 ~ /^BM_/ { print $6; exit }' "$work/$name.log")
  awk -v name="$name" -v total="$total" -v n="$iterations" \
    'BEGIN { printf "bench-counts: %-22s %14.0f instructions an iteration (%d iterations)\n", name, total / n, n }'
}

count opl-busy-song "$build/bench_opl" 'BM_OplBusySongMono/' '*BM_OplBusySongMono*'
count play-frame "$build/bench_play" 'BM_PlayFrameCounted' '*play_one_frame*'
count play-frame-fading "$build/bench_play" 'BM_PlayFrameFadingCounted' '*play_one_frame*'
echo "bench-counts: load $(cut -d' ' -f1-3 /proc/loadavg)"
