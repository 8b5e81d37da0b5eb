#!/usr/bin/env bash
# What playing level 1 costs: the game started on level 1 in a real X11 window (Xvfb) with SDL's
# software renderer and vsync on, as a player would have it, for SECONDS of play. Between the
# 3rd second and the end the processor time of the whole process (every thread) is read from
# /proc; the frames presented meanwhile come from the frame log. Prints per run the share of a
# core, the processor time per frame and the share of the time the loop waited for the next
# frame (and spun), then min/median/max over the runs, with the machine's load.
#
#   scripts/play-bench.sh [BUILD_DIR] [RUNS] [SECONDS]     (defaults: build, 3, 15)
#
# PLAY_BENCH_CPUS keeps the game on those processors (taskset -c; default "0,1", two cores;
# "" for all). SDL_AUDIO_DRIVER picks the audio driver (default dummy). Needs Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
seconds=${3:-15}
cpus=${PLAY_BENCH_CPUS-0,1}
binary=$(realpath "$build/lumbrel")
command -v Xvfb >/dev/null || { echo "play-bench: Xvfb is not installed (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d)
. scripts/xvfb.sh
start_xvfb 141 190 1920x1080x24 || { echo "play-bench: no free X display" >&2; exit 1; }
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  stop_xvfb; rm -rf "$work"
}
trap cleanup EXIT

# Processor time of every thread of a process so far, in nanoseconds.
cpu_ns() {
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$t" 2>/dev/null && total=$((total + run))
  done
  echo "$total"
}

# Walking right and left with jumps now and then (ticks of 36.4 a second).
presses=""
for k in $(seq 0 $((seconds * 36 / 6))); do
  t=$((20 + 6 * k))
  if [ $((k % 40)) -lt 20 ]; then a=right; else a=left; fi
  presses+="${presses:+,}$t:$a"
  [ $((k % 9)) -eq 4 ] && presses+=",$t:jump"
done

echo "play-bench: $(nproc) cores${cpus:+, the game on $cpus}, load $(cut -d' ' -f1-3 /proc/loadavg) before"
: >"$work/figures.txt"
for run in $(seq "$runs"); do
  dir="$work/$run"
  mkdir -p "$dir"
  printf '[video]\nrenderer = software\nvsync = true\n' >"$dir/engine.ini"
  start=$(date +%s.%N)
  (cd "$dir" && exec env SDL_AUDIO_DRIVER="${SDL_AUDIO_DRIVER:-dummy}" DISPLAY="$display" SDL_VIDEO_DRIVER=x11 \
     ${cpus:+taskset -c "$cpus"} "$binary" 1 --debug --frame-log frames.txt --press "$presses" \
     --shot end.bmp --at $((seconds + 2)) >out.txt 2>err.txt) &
  game=$!
  sleep 3
  t1=$(date +%s.%N); c1=$(cpu_ns "$game")
  sleep "$((seconds - 3))"
  t2=$(date +%s.%N); c2=$(cpu_ns "$game")
  wait "$game" || { echo "play-bench: run $run failed:" >&2; cat "$dir/err.txt" >&2; exit 1; }
  game=""
  # The frame log counts from the window's opening, about the first frame's time after the start.
  first_ms=$(sed -n 's/.*startup: first frame after \([0-9]*\) ms.*/\1/p' "$dir/err.txt" | head -n 1)
  waiting=$(sed -n 's/.*video: [0-9]* frames, \(.*\) % of the run waiting for the next, \(.*\) % spinning.*/\1 \2/p' "$dir/err.txt")
  awk -v a="$(echo "$t1 - $start - ${first_ms:-0} / 1000" | bc -l)" -v b="$(echo "$t2 - $start - ${first_ms:-0} / 1000" | bc -l)" \
      -v wall="$(echo "$t2 - $t1" | bc -l)" -v cpu="$((c2 - c1))" -v run="$run" -v waiting="${waiting:--}" '
    /^#/ { next } $1 >= a && $1 < b { n++ }
    END {
      split(waiting, w, " ")
      share = cpu / 1e9 / wall * 100
      printf "  run %d: %d frames in %.1f s (%.1f fps), %.2f %% of a core, %.3f ms of processor time a frame, waiting %s %% of the time (spinning %s %%)\n",
        run, n, wall, n / wall, share, cpu / 1e6 / n, (w[1] == "" ? "-" : w[1]), (w[2] == "" ? "-" : w[2])
      print share, cpu / 1e6 / n > "/dev/stderr"
    }' "$dir/frames.txt" 2>>"$work/figures.txt"
done
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "min %.3f / median %.3f / max %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
echo "play-bench: $runs runs: share of a core $(cut -d' ' -f1 "$work/figures.txt" | spread) %;" \
  "processor time a frame $(cut -d' ' -f2 "$work/figures.txt" | spread) ms"
echo "play-bench: load $(cut -d' ' -f1-3 /proc/loadavg) after"
