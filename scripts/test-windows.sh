#!/usr/bin/env bash
# Builds Lumbrel for Windows and tests it under Wine on this Debian 12 machine: the GoogleTest
# programs, then the outside checks against the Linux build in build/ (the same bytes from the
# tools, the same pictures from --shot), then the player's zip unpacked alone into an empty folder,
# and the program in a window under Xvfb.
#   LUMBREL_JOBS   build and test jobs (default: the processor count, at most 4)
#   LUMBREL_REPEAT run the tests that many times after one build (default 1), stopping at the
#                  first run that fails
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${LUMBREL_JOBS:-$(nproc)}
if [ "$jobs" -gt 4 ]; then jobs=4; fi
export LUMBREL_JOBS=$jobs
start=$SECONDS
step() { echo "test-windows: $* ($((SECONDS - start)) s)"; }

prefix=$(bash scripts/setup-windows.sh)
step "SDL3 for Windows in $prefix"
if [ ! -x build/lumbrel ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build --parallel "$jobs"
fi
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DLUMBREL_SDL3_PREFIX="$prefix" \
  -DLUMBREL_BENCH=OFF > /dev/null
wine_run="$root/cmake/wine-run.sh"
# One Wine server for all the programs the tests start, rather than one per gap between them.
"$wine_run" --keep-server
trap '"$wine_run" --stop-server > /dev/null 2>&1 || true' EXIT
nice cmake --build build-windows --parallel "$jobs"
step "built"
repeat=${LUMBREL_REPEAT:-1}
case "$repeat" in ''|*[!0-9]*|0) echo "test-windows: LUMBREL_REPEAT must be a whole number above 0" >&2; exit 2 ;; esac

work=""
. "$root/scripts/xvfb.sh"
trap 'stop_xvfb; [ -n "$work" ] && rm -rf "$work"; "$wine_run" --stop-server > /dev/null 2>&1 || true' EXIT
failures=0
fail() { echo "test-windows: FAILED: $*" >&2; failures=$((failures + 1)); }

# Runs one command with both builds (the Windows one from folder $1) and compares the bytes
# printed and the exit codes.
same() {
  local dir=$1; shift
  local name=$1; shift
  local linux_rc=0 windows_rc=0
  (cd "$work" && SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy "$root/build/lumbrel" "$@") \
    > "$work/$name.linux" 2> /dev/null || linux_rc=$?
  (cd "$work" && SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy "$wine_run" "$dir/lumbrel.exe" "$@") \
    > "$work/$name.windows" 2> "$work/$name.windows.err" || windows_rc=$?
  if [ "$linux_rc" != "$windows_rc" ]; then
    # wine-run.sh's own lines say whether Wine started the program at all.
    fail "$name: exit $windows_rc on Windows, $linux_rc on Linux$(grep '^wine-run:' "$work/$name.windows.err" | sed 's/^/ | /' | tr -d '\n')"
    return
  fi
  cmp -s "$work/$name.linux" "$work/$name.windows" || fail "$name: the output differs from the Linux build's"
}
# The same for a --shot picture: both builds write it, the files must be equal byte for byte.
same_shot() {
  local dir=$1; shift
  local name=$1; shift
  (cd "$work" && SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy \
     "$root/build/lumbrel" --shot "$work/$name.linux.bmp" "$@") > /dev/null 2>&1 || true
  (cd "$work" && SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy \
     "$wine_run" "$dir/lumbrel.exe" --shot "Z:$work/$name.windows.bmp" "$@") > /dev/null 2>&1 || true
  if [ ! -s "$work/$name.windows.bmp" ]; then fail "$name: no picture from the Windows build"; return; fi
  cmp -s "$work/$name.linux.bmp" "$work/$name.windows.bmp" || fail "$name: the picture differs from the Linux build's"
}

outside_checks() {
  local dir=$1
  same "$dir" selftest --selftest
  grep -c '^PASS' "$work/selftest.windows" | grep -qx 21 || fail "selftest: not 21 PASS lines"
  same "$dir" dump-world --dump-world 1 300 "1-40:right,41:jump"
  for song in 0 3 15; do same "$dir" "dump-opl-$song" --dump-opl "$song" 400; done
  for sound in 0 5 15; do same "$dir" "dump-pcspk-$sound" --dump-pcspk "$sound" 100; done
  for replay in "$root"/tools/demo/replays/*.replay; do
    cp "$replay" "$work/$(basename "$replay")"
    same "$dir" "replay-$(basename "$replay" .replay)" --replay "$(basename "$replay")" --check
  done
  same_shot "$dir" title
  same_shot "$dir" level1 1
}

# One run of the tests: the GoogleTest programs, the outside checks of the build and of the
# unpacked zip, and the window.
run_tests() {
  "$wine_run" --keep-server  # a fresh server and desktop for every run, as for the first
  if ! (cd build-windows && ctest --output-on-failure --parallel "$jobs" --timeout 600); then
    fail "GoogleTest programs under Wine"
    return
  fi
  step "GoogleTest programs passed under Wine"
  work=$(mktemp -d /tmp/lumbrel-windows-check.XXXXXX)
  outside_checks "$root/build-windows"
  step "outside checks against the Linux build done"

  # The player's zip, unpacked alone into an empty folder.
  mkdir "$work/unpacked"
  (cd "$work/unpacked" && unzip -q "$root/$zip_file")
  unpacked=$(find "$work/unpacked" -name lumbrel.exe -printf '%h\n' | head -n 1)
  [ -n "$unpacked" ] || fail "no lumbrel.exe in $zip_file"
  if [ -n "$unpacked" ]; then
    outside_checks "$unpacked"
    step "the unpacked $(basename "$zip_file") checked"

    # The exe carries its icon and version resource, read back with the cross toolchain's tools:
    # the resource types icon (3), icon group (14) and version (16), and the version's strings.
    resources=$(x86_64-w64-mingw32-objdump -p "$unpacked/lumbrel.exe" | sed -n '/Resource Directory section/,$p')
    for type in 0x000003 0x00000e 0x000010; do
      grep -q "^0[0-9a-f]*   Entry: ID: $type," <<< "$resources" || fail "lumbrel.exe: no resource of type $type"
    done
    version=$(sed -nE 's/^project\(Lumbrel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
    strings -el "$unpacked/lumbrel.exe" | grep -qx "$version" || fail "lumbrel.exe: no version $version in its resource"
    strings -el "$unpacked/lumbrel.exe" | grep -qx "Lumbrel" || fail "lumbrel.exe: no product name in its resource"

    # In a Command Prompt the console companion prints before the prompt returns and leaves its
    # exit code in %ERRORLEVEL%: 0 for the self-test, 2 for a dump of a song the game lacks.
    (cd "$unpacked" && SDL_VIDEO_DRIVER=offscreen SDL_AUDIO_DRIVER=dummy \
       "$wine_run" cmd /c "lumbrel-cli.exe --selftest & echo %ERRORLEVEL%") > "$work/cmd.txt" 2> /dev/null || true
    tr -d '\r' < "$work/cmd.txt" > "$work/cmd-lf.txt"
    [ "$(grep -c '^PASS' "$work/cmd-lf.txt")" = 21 ] || fail "cmd: lumbrel-cli --selftest did not print 21 PASS lines"
    [ "$(tail -n 1 "$work/cmd-lf.txt")" = 0 ] || fail "cmd: %ERRORLEVEL% after the self-test is not 0"
    (cd "$unpacked" && "$wine_run" cmd /c "lumbrel-cli.exe --dump-opl 99 & echo %ERRORLEVEL%") \
      > "$work/cmd.txt" 2>&1 || true
    [ "$(tr -d '\r' < "$work/cmd.txt" | tail -n 1)" = 2 ] || fail "cmd: %ERRORLEVEL% of a refused dump is not 2"
    step "the console companion checked in a Command Prompt"

    # In a window under Xvfb: level 1 is shown (--shot alone starts it: a picture of many
    # colours), and the game answers real keys: two presses of Down sent to the window by xdotool
    # change the picture taken at the same time of a run without them.
    # The window's program starts a server and a desktop of its own on the X display: the kept
    # desktop was started without one, and a program that reached it would show no window there.
    # The server goes too, and with it every program of the prefix, so none is left to reach.
    "$wine_run" --stop-server > /dev/null 2>&1 || true
    start_xvfb 90 189 || fail "window: no free X display for Xvfb"
    export DISPLAY=$display
    SDL_AUDIO_DRIVER=dummy timeout 120 "$wine_run" "$unpacked/lumbrel.exe" --shot "Z:$work/window-plain.bmp" \
      --at 6 > "$work/window.out" 2>&1 || fail "window: lumbrel.exe did not run under Xvfb: $(tail -n 5 "$work/window.out")"
    SDL_AUDIO_DRIVER=dummy timeout 120 "$wine_run" "$unpacked/lumbrel.exe" --shot "Z:$work/window-keys.bmp" \
      --at 6 > "$work/window.out" 2>&1 &
    game_pid=$!
    window=$(find_window '^Lumbrel' 60 || true)
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window" 2> /dev/null || true
      sleep 1
      xdotool key --window "$window" Down
      sleep 0.3
      xdotool key --window "$window" Down
    else
      fail "window: no window named Lumbrel appeared"
    fi
    wait "$game_pid" || fail "window: the run with keys ended with $?"
    unset DISPLAY
    python3 "$root/scripts/bmp-has-picture.py" "$work/window-plain.bmp" || fail "window: the picture of level 1 is missing or blank"
    cmp -s "$work/window-plain.bmp" "$work/window-keys.bmp" && fail "window: the game did not answer the keys"
    # The window's server and desktop end while their X display is still there.
    "$wine_run" --stop-server > /dev/null 2>&1 || true
    stop_xvfb
    step "the window under Xvfb checked"
  fi

  rm -rf "$work"
  work=""
  "$wine_run" --stop-server > /dev/null 2>&1 || true
}

bash scripts/package.sh windows > /dev/null
zip_file=$(ls -t dist/lumbrel-*-windows-x86_64.zip | head -n 1)
for run in $(seq 1 "$repeat"); do
  run_tests
  if [ "$failures" -gt 0 ]; then
    echo "test-windows: $failures checks failed in run $run of $repeat" >&2
    exit 1
  fi
  step "run $run of $repeat passed"
done
step "all Windows checks passed"
