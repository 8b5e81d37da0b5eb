#!/usr/bin/env bash
# Builds the web smoke program into a folder that any static web server can serve:
# index.html (our page), smoke.js, smoke.wasm and smoke.data (the preloaded package).
#   scripts/web/build-smoke.sh [OUT]      (default build-web-smoke)
# Needs scripts/setup-web.sh to have run; LUMBREL_SDL3_WEB names SDL3's web prefix as there.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-web-smoke}
prefix=${LUMBREL_SDL3_WEB:-/opt/lumbrel/sdl3-web}
if [ ! -f "$prefix/lib/libSDL3.a" ]; then
  echo "build-smoke: no SDL3 for the web in $prefix; run scripts/setup-web.sh first" >&2
  exit 1
fi
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE

# -O3 at the link runs Binaryen's optimiser on the wasm and minifies the JavaScript; with
# SDL's for-of loop rewritten by our patch, Emscripten 3.1.6 links at every level.
compile_flags=(-std=c++20 -O2 -Wall -Wextra -I"$prefix/include")
link_flags=(
  -O3
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # What SDL's EM_JS_DEPS would name on a newer Emscripten.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['\$dynCall','\$stringToNewUTF8','\$autoResumeAudioContext']"
  # The page mounts the persistent folder before main and syncs it afterwards.
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  -lidbfs.js
)

mkdir -p "$out"
work=$(mktemp -d /tmp/lumbrel-smoke.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The package: the smoke program's data folder, plus filler so that loading shows progress.
cp -r "$here/smoke/data" "$work/data"
head -c 1048576 /dev/zero > "$work/data/filler.bin"

em++ "${compile_flags[@]}" -c "$here/smoke/smoke.cpp" -o "$work/smoke.o"
em++ "$work/smoke.o" "$prefix/lib/libSDL3.a" "${link_flags[@]}" \
  --preload-file "$work/data@/data" -o "$out/smoke.js"
sed -e 's/@PROGRAM@/smoke/g' -e 's/@TITLE@/Lumbrel web smoke/g' "$root/web/index.html" \
  > "$out/index.html"
echo "$out"
