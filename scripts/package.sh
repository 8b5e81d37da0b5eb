#!/usr/bin/env bash
# Writes the players' packages into dist/ with CPack (the rules are in cmake/install.cmake):
#   dist/lumbrel_VERSION_amd64.deb              GNU layout under /usr, SDL3 in /usr/lib/.../lumbrel
#   dist/lumbrel-VERSION-linux-x86_64.tar.gz    one folder: lumbrel, libSDL3.so.0, the demo game,
#                                               engine.ini, README.txt, SDL3's licence
#   dist/lumbrel-VERSION-windows-x86_64.zip     the same for Windows, with lumbrel-cli.exe
# Usage: scripts/package.sh [deb|linux|windows|all] (default all). Each comes from a build of its
# own (build-deb, build-dist-linux, build-dist-windows); the Windows one takes the demo game and the
# icon from build/, which a Linux build writes first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
which=${1:-all}
jobs=${LUMBREL_JOBS:-$(nproc)}
if [ "$jobs" -gt 4 ]; then jobs=4; fi
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMBREL_TESTS=OFF -DLUMBREL_BENCH=OFF)
mkdir -p dist

package() {  # build folder, then the configure arguments
  local dir=$1; shift
  cmake -S . -B "$dir" "${common[@]}" "$@" > /dev/null
  cmake --build "$dir" --parallel "$jobs" > /dev/null
  (cd "$dir" && cpack -q) | sed -n 's/.*package: \(.*\) generated.*/\1/p'
}

if [ "$which" = deb ] || [ "$which" = all ]; then
  package build-deb -DCMAKE_INSTALL_PREFIX=/usr
  # The screenshots the metainfo names, for the home page: dist/screenshots/.
  cmake --build build-deb --target screenshots > /dev/null
  mkdir -p dist/screenshots
  cp build-deb/screenshots/*.png dist/screenshots/
fi
if [ "$which" = linux ] || [ "$which" = all ]; then
  package build-dist-linux -DLUMBREL_FLAT_PACKAGE=ON
fi
if [ "$which" = windows ] || [ "$which" = all ]; then
  if [ ! -f build/game/VEQ.COM ] || [ ! -f build/icons/lumbrel.ico ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
    cmake --build build --parallel "$jobs" --target demo_game icons > /dev/null
  fi
  prefix=$(bash scripts/setup-windows.sh)
  package build-dist-windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DLUMBREL_SDL3_PREFIX="$prefix" -DLUMBREL_KIT=OFF -DLUMBREL_DEMO_DIR="$root/build/game" \
    -DLUMBREL_FLAT_PACKAGE=ON
fi
