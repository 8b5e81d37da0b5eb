#!/usr/bin/env bash
# Builds the web version into OUT/site, a folder that any static web server can serve:
# index.html (our page), lumbrel.js, lumbrel.wasm and lumbrel.data (the demo game, preloaded).
#   scripts/web/build-web.sh [OUT]        (default build-web)
# Sets the machine up first when needed (scripts/setup.sh for the data kit, scripts/setup-web.sh
# for Emscripten and SDL3 for the web). The demo game comes from the Linux build in build/
# (its demo_game target), or from LUMBREL_DEMO_DIR when that names a folder.
# Prints the site folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-web}
jobs=${LUMBREL_JOBS:-4}

demo=${LUMBREL_DEMO_DIR:-}
if [ -z "$demo" ]; then
  # The kit runs on this machine: the Linux build writes the demo game.
  bash "$root/scripts/setup.sh" >&2
  if [ ! -f "$root/build/build.ninja" ]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$root/build" --target demo_game --parallel "$jobs" >&2
  demo=$root/build/game
fi
[ -f "$demo/VEQ.COM" ] || { echo "build-web: no demo game in $demo" >&2; exit 1; }

prefix=$(bash "$root/scripts/setup-web.sh")
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
if [ ! -f "$out/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLUMBREL_KIT=OFF -DLUMBREL_TESTS=OFF -DLUMBREL_BENCH=OFF \
    -DLUMBREL_DEMO_DIR="$demo" -DSDL3_DIR="$prefix/lib/cmake/SDL3" >/dev/null
fi
cmake --build "$out" --parallel "$jobs" >&2
echo "$out/site"
