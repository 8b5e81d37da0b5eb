#!/usr/bin/env bash
# The frame times of a whole scripted session in a real X11 window (Xvfb) with SDL's software
# renderer: title, main menu, options (the sound device and the screen changed there and back),
# START GAME, level 1 and every later level by debug_next_level, pause, back to the main menu.
# Prints, per run and over all runs, the worst frame and the 99th percentile of the time between
# presented frames (the first frame, which waits for the start-up, is shown apart).
#
#   scripts/frame-bench.sh [BUILD_DIR] [RUNS]      (defaults: build, 3)
#
# FRAME_BENCH_VIDEO adds lines to [video] of the run's engine.ini (such as "scale = 4");
# SDL_AUDIO_DRIVER picks the audio driver (default dummy; "sdl": SDL's own choice);
# FRAME_BENCH_CPUS keeps the game on those processors (taskset -c, such as "0,1" for two).
# Needs Xvfb (apt-get install xvfb). The machine's load is printed with the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
binary=$(realpath "$build/lumbrel")
command -v Xvfb >/dev/null || { echo "frame-bench: Xvfb is not installed (apt-get install xvfb)" >&2; exit 1; }

work=$(mktemp -d)
. scripts/xvfb.sh
start_xvfb 90 140 1920x1080x24 || { echo "frame-bench: no free X display" >&2; exit 1; }
cleanup() { stop_xvfb; rm -rf "$work"; }
trap cleanup EXIT

# Session ticks (36.4 a second): the title and its picture skipped; options is the third entry of
# the main menu; its second entry is the sound device and its third the screen, each changed and
# changed back; START GAME; the introduction left; six later levels; pause, then its third entry.
presses="10:jump,30:jump,50:down,55:down,60:jump"
presses+=",70:down,75:jump,100:jump,110:down,115:jump,140:jump,155:menu"
presses+=",170:up,175:up,180:jump,205:jump"
for k in 0 1 2 3 4 5; do presses+=",$((270 + 35 * k)):debug_next_level"; done
presses+=",500:pause,505:down,510:down,515:jump"

# The audio driver: SDL_AUDIO_DRIVER's, or dummy; "sdl" leaves the choice to SDL.
audio=("SDL_AUDIO_DRIVER=${SDL_AUDIO_DRIVER:-dummy}")
[ "${SDL_AUDIO_DRIVER:-}" = sdl ] && audio=(-u SDL_AUDIO_DRIVER)
echo "frame-bench: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) before"
for run in $(seq "$runs"); do
  mkdir -p "$work/$run"
  printf '[video]\nrenderer = software\n%b\n' "${FRAME_BENCH_VIDEO:-}" >"$work/$run/engine.ini"
  (cd "$work/$run" && env "${audio[@]}" DISPLAY="$display" SDL_VIDEO_DRIVER=x11 \
     ${FRAME_BENCH_CPUS:+taskset -c "$FRAME_BENCH_CPUS"} "$binary" --debug --frame-log frames.txt --press "$presses" --shot end.bmp --at 16 >out.txt 2>err.txt) || {
    echo "frame-bench: run $run failed:" >&2; cat "$work/$run/err.txt" >&2; exit 1; }
  grep -E "^(startup|video: longest)" "$work/$run/err.txt" | sed "s/^/  run $run: /"
  awk '/^#/ { next } { n++ } n == 1 { print "first", $2, $3; next } { print $2, $0 }' "$work/$run/frames.txt" \
    | sort -k1,1 -g | awk -v run="$run" '
      $1 == "first" { first = $2; first_doing = $3; next }
      { n++; ms[n] = $1; line[n] = $0 }
      END {
        p99 = ms[int(n * 0.99 + 0.999)]
        split(line[n], w, " ")
        doing = ""; for (k = 4; k in w; k++) doing = doing (k > 4 ? " " : "") w[k]
        printf "  run %d: %d frames, first %.1f ms (%s), worst %.1f ms at %.1f s (%s), 99th percentile %.1f ms\n", run, n, first, first_doing, ms[n], w[2], doing, p99
      }'
  awk '/^#/ { next } NR > 2 { print $2 }' "$work/$run/frames.txt" >>"$work/all.txt"
done
sort -n "$work/all.txt" | awk '{ ms[NR] = $1 } END {
  printf "frame-bench: %d frames over all runs: worst %.1f ms, 99th percentile %.1f ms\n", NR, ms[NR], ms[int(NR * 0.99 + 0.999)] }'
echo "frame-bench: load $(cut -d' ' -f1-3 /proc/loadavg) after"
