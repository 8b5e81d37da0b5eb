#!/usr/bin/env bash
# Installs what the Windows build and its tests need on a Debian 12 machine: mingw-w64 (posix
# threads), Wine, Xvfb and xdotool from Debian's packages, and SDL3 cross-built for Windows into its own
# prefix, once per machine. Safe to run again: once everything is in place it only checks.
# Prints the prefix of SDL3 for Windows.
#   LUMBREL_SDL3_WINDOWS   where SDL3 for Windows goes (default /opt/lumbrel/sdl3-windows)
#   LUMBREL_JOBS           build jobs for SDL3 (default: the processor count, at most 4)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
prefix=${LUMBREL_SDL3_WINDOWS:-/opt/lumbrel/sdl3-windows}
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
need_sudo=""
if [ "$(id -u)" != 0 ]; then need_sudo="sudo"; fi

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev wine wine64 xvfb xauth xdotool zip unzip cmake ninja-build dpkg-dev libgtest-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  start=$SECONDS
  echo "setup-windows: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $need_sudo apt-get update -qq
  $need_sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
  echo "setup-windows: installed in $((SECONDS - start)) s" >&2
fi

# SDL3 options for Windows: a DLL, its own libgcc linked in so that SDL3.dll needs only Windows.
# Debian's source has the pre-built Direct3D and GPU shader headers removed, so those renderers are
# left out: the OpenGL and software renderers remain.
sdl_options=(-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF
             -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF
             -DSDL_RENDER_D3D12=OFF -DSDL_GPU=OFF -DSDL_RENDER_GPU=OFF
             "-DCMAKE_SHARED_LINKER_FLAGS=-static-libgcc")
# The stamp names what the prefix was built from: a change of toolchain or options builds it again.
stamp="sdl3 3.2.10 $(sha256sum "$toolchain" | cut -c1-16) ${sdl_options[*]}"
if [ -f "$prefix/bin/SDL3.dll" ] && [ "$(cat "$prefix/build.stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d /tmp/lumbrel-sdl3-windows.XXXXXX)
trap 'rm -rf "$work"' EXIT
start=$SECONDS
src=$(bash "$here/sdl3-source.sh" "$work" 3.2.10)
echo "setup-windows: fetched $(basename "$src") in $((SECONDS - start)) s" >&2

jobs=${LUMBREL_JOBS:-$(nproc)}
if [ "$jobs" -gt 4 ]; then jobs=4; fi
start=$SECONDS
echo "setup-windows: cross-building SDL3 for Windows (several minutes)" >&2
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${sdl_options[@]}" > "$work/configure.log" 2>&1 \
  || { tail -n 40 "$work/configure.log" >&2; exit 1; }
nice cmake --build "$work/build" --parallel "$jobs" > "$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log" >&2; exit 1; }
$need_sudo rm -rf "$prefix.new"
$need_sudo mkdir -p "$(dirname "$prefix")"
# Installed beside the prefix and moved in place, so that a broken build leaves no half prefix.
$need_sudo cmake --install "$work/build" --prefix "$prefix.new" > /dev/null
echo "$stamp" | $need_sudo tee "$prefix.new/build.stamp" > /dev/null
$need_sudo rm -rf "$prefix"
$need_sudo mv "$prefix.new" "$prefix"
echo "setup-windows: SDL3 for Windows built in $((SECONDS - start)) s into $prefix" >&2
echo "$prefix"
