#!/usr/bin/env bash
# The soak run: the sanitizer build (build-asan: AddressSanitizer, UndefinedBehaviorSanitizer and
# the leak checker) plays the demo game on its own at full speed under the offscreen video and
# dummy audio drivers, with random presses (quick save and quick load among them), keys given to
# other actions, a virtual gamepad that comes and goes, the menus, the options screen and every
# level, for MINUTES of game time (default 60), at low priority. The saves go to the run's own
# folder (build-asan/soak/work/saves).
#
#   scripts/soak.sh [MINUTES]
#
# The program's resident memory is sampled every two seconds (build-asan/soak/samples.txt:
# wall seconds and KB); a small quarantine keeps the sanitizer's own holding of freed memory from
# hiding a trend. The run fails on a crash, on any sanitizer report (a leak counts when any
# frame of its stack is in Lumbrel's own code: the system's graphics driver keeps memory from
# code that is unloaded by the end, as the window tests note), or on memory that keeps growing:
# the least of the last third of the samples above the most of the first third (after the first
# tenth, the warm-up) by more than 16 MB and a tenth.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
minutes=${1:-60}
case "$minutes" in ''|*[!0-9]*) echo "soak.sh: MINUTES must be a whole number" >&2; exit 2 ;; esac
[ "$minutes" -gt 0 ] || { echo "soak.sh: MINUTES must be above 0" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  # The folder ./test also builds its sanitizer tests in: the tests stay on for it.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMBREL_SANITIZE=ON \
    -DLUMBREL_BENCH=OFF >/dev/null
fi
nice -n 10 cmake --build "$build" --parallel "${LUMBREL_JOBS:-$(nproc)}" --target lumbrel demo_game

out="$build/soak"
rm -rf "$out"
mkdir -p "$out/work"
# Its own engine.ini: the options screen saves there; SDL's software renderer keeps the system's
# OpenGL driver (and the memory it never gives back) out of the leak check.
printf '[engine]\ngame_dir = %s/game\nsave_dir = %s\n\n[video]\nrenderer = software\n' "$build" "$out/work/saves" \
  > "$out/work/engine.ini"

echo "soak.sh: $minutes minutes of game time"
cd "$out/work"
SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy \
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=32" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp" \
  nice -n 10 "$build/lumbrel" --soak $((minutes * 60)) >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
start=$(date +%s)
: > "$out/samples.txt"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(( $(date +%s) - start )) $rss" >> "$out/samples.txt"
  sleep 2
done
set +e
wait "$pid"
status=$?
set -e

cat "$out/stdout.txt"
failed=0
# Leak reports, and those among them with a frame in Lumbrel's own code.
leaks=$(grep -cE '^(Direct|Indirect) leak' "$out/stderr.txt" || true)
own_leaks=$(awk -v src="$root/" '
  /^(Direct|Indirect) leak/ { inside = 1; own = 0; next }
  inside && /^ *#[0-9]/ { if (index($0, src) || index($0, "lumbrel+")) own = 1; next }
  inside { if (own) count++; inside = 0 }
  END { if (inside && own) count++; print count + 0 }' "$out/stderr.txt")
others=$(grep -E 'ERROR: AddressSanitizer|runtime error:' "$out/stderr.txt" || true)
if [ -n "$others" ] || [ "$own_leaks" -gt 0 ]; then
  echo "soak.sh: sanitizer report:" >&2
  grep -E 'ERROR:|runtime error:|SUMMARY:' "$out/stderr.txt" | head -n 10 >&2
  [ "$own_leaks" -gt 0 ] && echo "soak.sh: $own_leaks leaks from Lumbrel's code (see $out/stderr.txt)" >&2
  failed=1
elif [ "$leaks" -gt 0 ]; then
  echo "soak.sh: $leaks leak reports, all from system libraries unloaded by the end (not counted)"
fi
# The leak checker's own exit code (23) is judged above; anything else is a crash.
if [ "$status" -ne 0 ] && ! { [ "$status" -eq 23 ] && [ -z "$others" ]; }; then
  echo "soak.sh: the program ended with status $status" >&2
  failed=1
fi
if grep -q 'bound twice' "$out/stdout.txt"; then
  echo "soak.sh: a key was bound to two actions" >&2
  failed=1
fi
if [ -z "$(ls -A "$out/work/saves" 2>/dev/null)" ]; then
  echo "soak.sh: no quick save was ever kept" >&2
  failed=1
fi
if ! grep -q '^soak: done' "$out/stdout.txt"; then
  echo "soak.sh: the soak did not run to its end" >&2
  failed=1
fi
if ! awk '
  { t[NR] = $1; kb[NR] = $2 }
  END {
    n = NR; skip = int(n / 10); if (skip < 1) skip = 1
    m = n - skip
    if (m < 6) { printf "soak.sh: %d memory samples, too few to judge growth\n", n; exit 0 }
    third = int(m / 3); first_max = 0; last_min = -1
    for (i = skip + 1; i <= skip + third; i++) if (kb[i] > first_max) first_max = kb[i]
    for (i = n - third + 1; i <= n; i++) if (last_min < 0 || kb[i] < last_min) last_min = kb[i]
    limit = 16384; if (first_max / 10 > limit) limit = first_max / 10
    printf "soak.sh: %d samples over %d s; resident memory %d KB at first, %d KB at last; ", n, t[n], kb[1], kb[n]
    printf "first third at most %d KB, last third at least %d KB\n", first_max, last_min
    if (last_min - first_max > limit) { print "soak.sh: memory keeps growing"; exit 1 }
  }' "$out/samples.txt"; then
  failed=1
fi
[ "$failed" -eq 0 ] && echo "soak.sh: passed"
exit "$failed"
