#!/usr/bin/env bash
# Makes the Linux packages with CPack (scripts/package.sh) and checks them as a player's machine
# would meet them: lintian shows no error on the .deb; the metainfo, the desktop entry and the
# manual page pass their validators; the .deb installs into a fresh root (dpkg --root), where the
# program passes its self-test, shows level 1 in a window under Xvfb and saves an options change
# in the player's own engine.ini; dpkg -r removes every file it installed; the tar.gz plays unpacked.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS
step() { echo "test-packages: $* ($((SECONDS - start)) s)"; }
failures=0
fail() { echo "test-packages: FAILED: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/lumbrel-packages.XXXXXX)
. scripts/xvfb.sh
trap 'stop_xvfb; rm -rf "$work"' EXIT

bash scripts/setup.sh  # lintian, the validators, man, Xvfb and xdotool with the rest
bash scripts/package.sh deb > /dev/null
bash scripts/package.sh linux > /dev/null
version=$(sed -nE 's/^project\(Lumbrel VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
deb=dist/lumbrel_${version}_amd64.deb
tgz=dist/lumbrel-$version-linux-x86_64.tar.gz
[ -f "$deb" ] && [ -f "$tgz" ] || { echo "test-packages: no $deb or $tgz" >&2; exit 1; }
for shot in title level1; do
  [ -s "dist/screenshots/$shot.png" ] || fail "no dist/screenshots/$shot.png for the metainfo"
  grep -q "screenshots/$shot.png" packaging/lumbrel.metainfo.xml.in || fail "the metainfo does not name $shot.png"
done
step "packages made"

# The validators, on the files as the .deb holds them.
lintian --fail-on error "$deb" > "$work/lintian.txt" 2>&1 ||
  fail "lintian: $(grep '^E:' "$work/lintian.txt" | head -n 5)"
dpkg-deb -x "$deb" "$work/contents"
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.metainfo.xml > "$work/appstream.txt" 2>&1 ||
  fail "appstreamcli: $(cat "$work/appstream.txt")"
desktop-file-validate "$work/contents/usr/share/applications/lumbrel.desktop" > "$work/desktop.txt" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.txt")"
[ -s "$work/desktop.txt" ] && fail "desktop-file-validate: $(cat "$work/desktop.txt")"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$work/contents/usr/share/man/man6/lumbrel.6.gz" \
  > "$work/man.txt" 2> "$work/man-warnings.txt" || fail "man: it does not render"
[ -s "$work/man-warnings.txt" ] && fail "man: $(head -n 5 "$work/man-warnings.txt")"
grep -q -- "--selftest" "$work/man.txt" || fail "man: the page lacks the tools"
step "lintian, appstreamcli, desktop-file-validate and man checked"

# Installed into a fresh root, with a home of its own.
fresh=$work/root
mkdir -p "$fresh/var/lib/dpkg/updates" "$fresh/var/lib/dpkg/info" "$fresh/home"
touch "$fresh/var/lib/dpkg/status"
dpkg=(dpkg --root="$fresh" --force-script-chrootless --log=/dev/null)
"${dpkg[@]}" --force-depends -i "$deb" > "$work/dpkg.txt" 2>&1 || fail "dpkg -i: $(tail -n 5 "$work/dpkg.txt")"
# The program as the menu entry starts it.
entry=$(sed -n 's/^Exec=//p' "$fresh/usr/share/applications/lumbrel.desktop")
[ "$entry" = /usr/games/lumbrel ] || fail "the menu entry starts '$entry'"
program=$fresh$entry
player=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$fresh/home" SDL_AUDIO_DRIVER=dummy)
ldd "$program" | grep -q "libSDL3.so.0 => $fresh/usr/games/../lib/" || fail "the program does not find its own SDL3"
(cd "$fresh/home" && "${player[@]}" SDL_VIDEO_DRIVER=offscreen "$program" --selftest > "$work/selftest.txt" 2>&1) ||
  fail "selftest: exit $?"
[ "$(grep -c '^PASS' "$work/selftest.txt")" = 21 ] || fail "selftest: not 21 PASS lines"

# An options change (main menu, OPTIONS, difficulty one step right) lands in the player's file.
(cd "$fresh/home" && "${player[@]}" SDL_VIDEO_DRIVER=offscreen "$program" --shot "$work/options.bmp" --at 6 \
  --press "5:action,30:action,70:down,80:down,90:action,120:right" > /dev/null 2>&1) || fail "options: the run failed"
grep -qx "difficulty = medium" "$fresh/home/.config/lumbrel/engine.ini" 2> /dev/null ||
  fail "options: the change is not in ~/.config/lumbrel/engine.ini"

# A window under Xvfb, named Lumbrel, showing level 1 (--shot alone starts it: a picture of many colours).
start_xvfb 190 289 || fail "window: no free X display for Xvfb"
(cd "$fresh/home" && DISPLAY=$display "${player[@]}" timeout 120 "$program" --shot "$work/window.bmp" --at 4 \
  > /dev/null 2>&1) &
game_pid=$!
DISPLAY=$display find_window '^Lumbrel' 60 > /dev/null || fail "window: none named Lumbrel"
wait "$game_pid" || fail "window: the program ended with $?"
python3 scripts/bmp-has-picture.py "$work/window.bmp" || fail "window: the picture of level 1 is missing or blank"
stop_xvfb
step "the installed program checked"

"${dpkg[@]}" -r lumbrel > "$work/dpkg-r.txt" 2>&1 || fail "dpkg -r: $(tail -n 5 "$work/dpkg-r.txt")"
left=$(cd "$fresh" && find . -path ./var -prune -o -path ./home -prune -o ! -type d -print)
[ -z "$left" ] || fail "dpkg -r left: $left"
step "removed"

# The tar.gz, unpacked alone.
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$tgz"
unpacked=$work/unpacked/lumbrel-$version-linux-x86_64
ldd "$unpacked/lumbrel" | grep -q "libSDL3.so.0 => $unpacked/libSDL3.so.0" || fail "tar.gz: the program does not find the SDL3 beside it"
for f in lumbrel libSDL3.so.0 engine.ini README.txt SDL3-LICENSE.txt game/VEQ.COM; do
  [ -e "$unpacked/$f" ] || fail "tar.gz: no $f"
done
(cd "$unpacked" && "${player[@]}" SDL_VIDEO_DRIVER=offscreen ./lumbrel --selftest > "$work/tgz-selftest.txt" 2>&1) ||
  fail "tar.gz selftest: exit $?"
[ "$(grep -c '^PASS' "$work/tgz-selftest.txt")" = 21 ] || fail "tar.gz selftest: not 21 PASS lines"
step "the tar.gz checked"

if [ "$failures" -gt 0 ]; then
  echo "test-packages: $failures checks failed" >&2
  exit 1
fi
step "all package checks passed"
