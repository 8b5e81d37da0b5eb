#!/usr/bin/env bash
# The web version: sets the machine up if needed, builds it into build-web/site and tests it in
# headless Chromium. Ends with "N passed, N failed" and exits non-zero when anything failed.
#   scripts/web/test-web.sh               set-up, build, browser test
#   scripts/web/test-web.sh --build-only  set-up and build only (prints the site folder)
# Serve the site with any static server, e.g. `cd build-web/site && python3 -m http.server`.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$root/build-web

started=$SECONDS
if ! site=$(bash "$here/build-web.sh" "$out"); then
  echo "test-web: the web build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "test-web: built $site in $((SECONDS - started)) s"
for f in "$site"/*; do printf 'test-web: %-14s %9d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"; done
if [ "${1:-}" = "--build-only" ]; then
  exit 0
fi

# The second game the test picks is written by the Linux build's data kit.
kit=${LUMBREL_KIT_BINARY:-$root/build/lumbrel-kit}
if [ ! -x "$kit" ]; then
  cmake --build "$root/build" --target lumbrel-kit --parallel "${LUMBREL_JOBS:-4}" >&2 || true
fi
if [ ! -x "$kit" ]; then
  echo "test-web: no data kit at $kit"
  echo "0 passed, 1 failed"
  exit 1
fi
# Its last line is the count of passed and failed checks.
exec python3 "$here/web_test.py" "$site" "$kit"
