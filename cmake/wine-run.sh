#!/usr/bin/env bash
# Runs a Windows program on this machine under Wine: the build's CMAKE_CROSSCOMPILING_EMULATOR.
# The Wine prefix is made once (LUMBREL_WINEPREFIX, default ~/.cache/lumbrel/wine), quietly and
# without the optional .NET and browser parts; Wine's own messages are kept off the output.
#   wine-run.sh PROGRAM.exe ARGS...   runs the program
#   wine-run.sh --keep-server         keeps the prefix's Wine server running between programs
#   wine-run.sh --stop-server         ends it (and any program still running in the prefix)
set -eu
export WINEPREFIX=${LUMBREL_WINEPREFIX:-${WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/lumbrel/wine}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=${LUMBREL_WINE:-}
if [ -z "$wine" ]; then
  for w in /usr/lib/wine/wine64 wine64 wine; do
    if command -v "$w" > /dev/null 2>&1; then wine=$w; break; fi
  done
fi
[ -n "$wine" ] || { echo "wine-run: Wine is not installed (scripts/setup-windows.sh)" >&2; exit 127; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one of them makes the prefix, the others wait for it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      DISPLAY= "$wine" wineboot -i > /dev/null 2>&1 || true
      "${wine%64}server" -w > /dev/null 2>&1 || wineserver -w > /dev/null 2>&1 || true
    fi
  ) 9> "$WINEPREFIX.lock"
fi
server="${wine%64}server"
command -v "$server" > /dev/null 2>&1 || server=wineserver
case "${1:-}" in
  --keep-server)
    # The server, and Wine's own background programs started with nothing for their output: they
    # live as long as the server, and would otherwise hold the output of the first program open.
    "$server" -p
    "$wine" cmd.exe /c exit < /dev/null > /dev/null 2>&1
    exit 0
    ;;
  --stop-server) exec "$server" -k ;;
esac
exec "$wine" "$@"
