#!/usr/bin/env bash
# Sets up the web toolchain if needed, builds the smoke program for the web and runs its browser
# test in headless Chromium. Prints how long each stage took.
#   scripts/web/test-smoke.sh [OUT]      (default build-web-smoke)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-web-smoke}

start=$SECONDS
LUMBREL_SDL3_WEB=$(bash "$root/scripts/setup-web.sh")
export LUMBREL_SDL3_WEB
echo "test-smoke: set-up checked in $((SECONDS - start)) s"

start=$SECONDS
bash "$here/build-smoke.sh" "$out" > /dev/null
echo "test-smoke: smoke program built in $((SECONDS - start)) s"

start=$SECONDS
status=0
python3 "$here/smoke_test.py" "$out" || status=$?
echo "test-smoke: browser test ran in $((SECONDS - start)) s"
exit $status
