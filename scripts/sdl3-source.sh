#!/usr/bin/env bash
# Fetches SDL3's source package from Debian's next release into the folder given and prints the
# path of the unpacked source; with a VERSION, fails unless the package is that version. A private apt configuration holds only a deb-src line for that
# release, on the mirror this machine already uses: the newer release never becomes a binary source.
# Every build of SDL3 (Linux, Windows, the web) starts from this same source.
set -euo pipefail
dest=${1:?usage: sdl3-source.sh DESTDIR [VERSION]}
want=${2:-}
need_sudo=""
if [ "$(id -u)" != 0 ]; then need_sudo="sudo"; fi

mirror=""
if [ -d /etc/apt/sources.list.d ]; then
  mirror=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null \
           | awk '{print $2}' | grep -v -- '-security' | head -n 1 || true)
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(grep -E '^deb ' /etc/apt/sources.list | grep -v -- '-security' \
           | sed -E 's/^deb (\[[^]]*\] )?//' | awk '{print $1}' | head -n 1 || true)
fi
if [ -z "$mirror" ]; then
  echo "setup: no Debian mirror found in the apt sources" >&2
  exit 1
fi

mkdir -p "$dest/apt/lists/partial" "$dest/apt/parts"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" \
  > "$dest/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$dest/apt/sources.list" -o "Dir::Etc::SourceParts=$dest/apt/parts"
          -o "Dir::State::Lists=$dest/apt/lists" -o "APT::Sandbox::User=root")
echo "setup: fetching the SDL3 source package" >&2
$need_sudo apt-get "${apt_opts[@]}" update -qq >&2
(cd "$dest" && $need_sudo apt-get "${apt_opts[@]}" source -qq libsdl3 >/dev/null)
src=$(find "$dest" -maxdepth 1 -type d -name 'libsdl3-*' | head -n 1)
if [ -z "$src" ]; then
  echo "setup: the SDL3 source package did not unpack" >&2
  exit 1
fi
case "$(basename "$src")" in
  "libsdl3-$want"*) ;;
  *) echo "setup: expected SDL3 $want, the source package is $(basename "$src")" >&2; exit 1 ;;
esac
echo "$src"
