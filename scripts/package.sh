#!/usr/bin/env bash
# Writes the players' packages into dist/:
#   dist/lumbrel-VERSION-windows-x86_64.zip   lumbrel.exe, SDL3.dll, the demo game, engine.ini,
#                                            README.txt and SDL3's licence
#   dist/lumbrel-VERSION-linux-x86_64.tar.gz  lumbrel, libSDL3.so.0 beside it (found through the
#                                            program's rpath $ORIGIN), the same other files
# Usage: scripts/package.sh [windows|linux|all] (default all). The Windows package comes from
# build-windows (scripts/test-windows.sh or the README's build command), the Linux one from a
# build of its own in build-dist-linux; the demo game from build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
which=${1:-all}
jobs=${LUMBREL_JOBS:-$(nproc)}
if [ "$jobs" -gt 4 ]; then jobs=4; fi
version=$(sed -nE 's/^project\(Lumbrel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
mkdir -p dist
stage=$(mktemp -d /tmp/lumbrel-package.XXXXXX)
trap 'rm -rf "$stage"' EXIT

if [ ! -f build/game/VEQ.COM ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build --parallel "$jobs" --target demo_game
fi

# What both packages hold besides the program: the demo game, the settings with their comments,
# the README as text with the line ends of the package's system.
common() {
  local dir=$1 eol=$2
  cp -r build/game "$dir/game"
  if [ "$eol" = crlf ]; then
    sed 's/$/\r/' scripts/package/engine.ini > "$dir/engine.ini"
    sed 's/$/\r/' README.md > "$dir/README.txt"
  else
    cp scripts/package/engine.ini "$dir/engine.ini"
    cp README.md "$dir/README.txt"
  fi
}

if [ "$which" = windows ] || [ "$which" = all ]; then
  [ -f build-windows/lumbrel.exe ] || { echo "package: no build-windows/lumbrel.exe (scripts/test-windows.sh builds it)" >&2; exit 1; }
  prefix=$(bash scripts/setup-windows.sh)
  name=lumbrel-$version-windows-x86_64
  dir=$stage/$name
  mkdir -p "$dir"
  x86_64-w64-mingw32-strip -o "$dir/lumbrel.exe" build-windows/lumbrel.exe
  cp "$prefix/bin/SDL3.dll" "$dir/SDL3.dll"
  sed 's/$/\r/' "$prefix/share/licenses/SDL3/LICENSE.txt" > "$dir/SDL3-LICENSE.txt"
  common "$dir" crlf
  rm -f "dist/$name.zip"
  (cd "$stage" && zip -q -r -X "$root/dist/$name.zip" "$name")
  echo "dist/$name.zip"
fi

if [ "$which" = linux ] || [ "$which" = all ]; then
  # The program alone, with its rpath at its own folder, where libSDL3.so.0 goes.
  cmake -S . -B build-dist-linux -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMBREL_TESTS=OFF \
    -DLUMBREL_BENCH=OFF -DLUMBREL_KIT=OFF -DLUMBREL_DEMO_DIR="$root/build/game" \
    -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON '-DCMAKE_INSTALL_RPATH=$ORIGIN' > /dev/null
  cmake --build build-dist-linux --parallel "$jobs" --target lumbrel > /dev/null
  name=lumbrel-$version-linux-x86_64
  dir=$stage/$name
  mkdir -p "$dir"
  strip -o "$dir/lumbrel" build-dist-linux/lumbrel
  sdl=$(ldd build-dist-linux/lumbrel | awk '/libSDL3\.so/ {print $3}')
  [ -n "$sdl" ] || { echo "package: the program does not name libSDL3" >&2; exit 1; }
  cp -L "$sdl" "$dir/libSDL3.so.0"
  sdl_licence=$(find /usr/local/share/licenses /usr/share/licenses -path '*SDL3*' -iname 'LICENSE*' 2> /dev/null | head -n 1 || true)
  if [ -z "$sdl_licence" ]; then sdl_licence=$(bash scripts/setup-windows.sh)/share/licenses/SDL3/LICENSE.txt; fi
  cp "$sdl_licence" "$dir/SDL3-LICENSE.txt"
  common "$dir" lf
  tar -C "$stage" --owner=0 --group=0 -czf "dist/$name.tar.gz" "$name"
  echo "dist/$name.tar.gz"
fi
