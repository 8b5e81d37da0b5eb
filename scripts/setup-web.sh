#!/usr/bin/env bash
# Installs what the web build and its browser test need on a Debian 12 machine: Debian's Emscripten
# and Chromium, and SDL3 built for the web (without threads) into its own prefix, once per machine.
# Safe to run again: once everything is in place it only checks. Prints the prefix of SDL3 for the web.
#   LUMBREL_SDL3_WEB   where SDL3 for the web goes (default /opt/lumbrel/sdl3-web)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prefix=${LUMBREL_SDL3_WEB:-/opt/lumbrel/sdl3-web}
patch_file="$here/web/sdl3-emscripten-3.1.6.patch"
need_sudo=""
if [ "$(id -u)" != 0 ]; then need_sudo="sudo"; fi

# Debian's emscripten runs its JavaScript tools with the system node, which finds acorn only here.
export NODE_PATH=/usr/share/nodejs
# Its cache is frozen and complete: a cache folder of our own would make every compile fail.
unset EM_CACHE

packages=(emscripten chromium python3 cmake ninja-build patch dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  start=$SECONDS
  echo "setup-web: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $need_sudo apt-get update -qq
  $need_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup-web: installed in $((SECONDS - start)) s" >&2
fi

# SDL3 options for the web: static, no threads (the program renders its sound in the audio
# callback), no camera, no tests or examples.
sdl_options=(-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_PTHREADS=OFF
             -DSDL_CAMERA=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF)
# The stamp names what the prefix was built from: a change of patch or options builds it again.
stamp="sdl3 3.2.10 $(sha256sum "$patch_file" | cut -c1-16) ${sdl_options[*]}"
if [ -f "$prefix/lib/libSDL3.a" ] && [ "$(cat "$prefix/build.stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d /tmp/lumbrel-sdl3-web.XXXXXX)
trap 'rm -rf "$work"' EXIT
start=$SECONDS
src=$(bash "$here/sdl3-source.sh" "$work" 3.2.10)
patch -d "$src" -p1 --quiet < "$patch_file"
echo "setup-web: fetched and patched $(basename "$src") in $((SECONDS - start)) s" >&2

start=$SECONDS
echo "setup-web: building SDL3 for the web (several minutes)" >&2
emcmake cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${sdl_options[@]}" > "$work/configure.log" 2>&1 \
  || { tail -n 40 "$work/configure.log" >&2; exit 1; }
nice cmake --build "$work/build" --parallel 2 > "$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log" >&2; exit 1; }
$need_sudo rm -rf "$prefix.new"
$need_sudo mkdir -p "$(dirname "$prefix")"
# Installed beside the prefix and moved in place, so that a broken build leaves no half prefix.
$need_sudo cmake --install "$work/build" --prefix "$prefix.new" > /dev/null
echo "$stamp" | $need_sudo tee "$prefix.new/build.stamp" > /dev/null
$need_sudo rm -rf "$prefix"
$need_sudo mv "$prefix.new" "$prefix"
echo "setup-web: SDL3 for the web built in $((SECONDS - start)) s into $prefix" >&2
echo "$prefix"
