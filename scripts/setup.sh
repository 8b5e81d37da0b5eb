#!/usr/bin/env bash
# Installs what building and testing Lumbrel needs on a Debian 12 machine. Safe to run again:
# once everything is in place it only checks.
set -euo pipefail

need_sudo=""
if [ "$(id -u)" != 0 ]; then need_sudo="sudo"; fi

packages=(
  build-essential g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev clang llvm libclang-rt-14-dev
  dpkg-dev libpng-dev python3
  lintian appstream desktop-file-utils man-db groff-base xvfb xdotool
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev libxss-dev
  libxtst-dev libxkbcommon-dev
  libwayland-dev wayland-protocols libdecor-0-dev
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
  libegl1-mesa-dev libgl1-mesa-dev libgles2-mesa-dev libdrm-dev libgbm-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $need_sudo apt-get update -qq
  $need_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

sdl_ok() {
  local v
  v=$(PKG_CONFIG_PATH=/usr/local/lib/pkgconfig:/usr/local/lib64/pkgconfig:${PKG_CONFIG_PATH:-} \
      pkg-config --modversion sdl3 2>/dev/null) || return 1
  [ "$(printf '%s\n3.2.0\n' "$v" | sort -V | head -n 1)" = "3.2.0" ]
}

if sdl_ok; then
  exit 0
fi

work=$(mktemp -d /tmp/lumbrel-sdl3.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$(bash "$(dirname "$0")/sdl3-source.sh" "$work")
echo "setup: building SDL3 from $(basename "$src")"
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr/local -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_STATIC=OFF \
  -DSDL_SHARED=ON >/dev/null
cmake --build "$work/build" --parallel "$(nproc)" >/dev/null
$need_sudo cmake --install "$work/build" >/dev/null
$need_sudo ldconfig
sdl_ok || { echo "setup: SDL3 still not found after building it" >&2; exit 1; }
echo "setup: SDL3 $(PKG_CONFIG_PATH=/usr/local/lib/pkgconfig pkg-config --modversion sdl3) installed"
