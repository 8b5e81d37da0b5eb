#!/usr/bin/env bash
# Runs a Windows program on this machine under Wine: the build's CMAKE_CROSSCOMPILING_EMULATOR.
# The Wine prefix is made once (LUMBREL_WINEPREFIX, default ~/.cache/lumbrel/wine), quietly and
# without the optional .NET and browser parts; Wine's own messages are kept off the output.
#   wine-run.sh PROGRAM.exe ARGS...   runs the program
#   wine-run.sh --keep-server         keeps the prefix's Wine server running between programs, and
#                                     its desktop (below)
#   wine-run.sh --stop-desktop        lets the desktop end (a program then starts a new one, as for
#                                     a window on another X display)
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
# Debian's Wine has no preloader, so nothing keeps Wine's fixed addresses free before the program
# starts: with address randomisation the kernel puts the loader's heap anywhere in the gigabyte
# above the loader (0x7d000000), and about one start in five thousand it lands on the shared user
# data page at 0x7ffe0000. Wine then ends at once with exit code 1 ("failed to map the shared user
# data"), before the program has run a line, and prints nothing under WINEDEBUG=-all; a program
# that the test starts in turn fails the same way in CreateProcess ("Internal error"). So the
# programs start without randomisation: the heap then follows the loader directly, far below that
# page. Programs started from these inherit it, and so do Wine's own.
norandom=()
if setarch -R true 2> /dev/null; then norandom=(setarch -R); fi
wine=("${norandom[@]}" "$wine")
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one of them makes the prefix, the others wait for it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      DISPLAY= "${wine[@]}" wineboot -i > /dev/null 2>&1 || true
      "${wine[-1]%64}server" -w > /dev/null 2>&1 || wineserver -w > /dev/null 2>&1 || true
    fi
  ) 9> "$WINEPREFIX.lock"
fi
server="${wine[-1]%64}server"
command -v "$server" > /dev/null 2>&1 || server=wineserver
keeper="$WINEPREFIX.desktop-keeper"
stop_desktop() {
  if [ -f "$keeper.pid" ]; then
    kill "$(cat "$keeper.pid")" 2> /dev/null || true
    rm -f "$keeper.pid" "$keeper.fifo"
    sleep 2  # the desktop ends a second after its last program
  fi
}
case "${1:-}" in
  --keep-server)
    # The server, and Wine's own background programs started with nothing for their output: they
    # live as long as the server, and would otherwise hold the output of the first program open.
    "$server" -p 2> /dev/null || true  # fails when a server is running already
    "${wine[@]}" cmd.exe /c exit < /dev/null > /dev/null 2>&1
    # The desktop likewise. Wine starts its desktop program for the first program that needs a
    # window (SDL's hidden ones included) and hands it that program's standard error; it ends a
    # second after the last such program. Meanwhile a test's output file was held open by it (its
    # reader found it empty) and CTest waited for the end of a test's output. So the desktop is
    # started here with nothing for its output, and kept by a program that waits for input that
    # never comes (it holds its own pipe's other end) until the desktop or the server is stopped.
    if [ ! -f "$keeper.pid" ] || ! kill -0 "$(cat "$keeper.pid")" 2> /dev/null; then
      rm -f "$keeper.fifo"
      mkfifo "$keeper.fifo"
      (exec 9<> "$keeper.fifo"; exec "${wine[@]}" cmd.exe < "$keeper.fifo" > /dev/null 2>&1) &
      echo $! > "$keeper.pid"
      sleep 0.5
      "${wine[@]}" rundll32.exe user32.dll,GetDesktopWindow < /dev/null > /dev/null 2>&1 || true
    fi
    exit 0
    ;;
  --stop-desktop) stop_desktop; exit 0 ;;
  --stop-server)
    stop_desktop
    "$server" -k || true
    # Until it has gone: a program started meanwhile would reach the server that is ending.
    exec "$server" -w
    ;;
esac

# A program that Wine failed to start says so with Wine's exit code and Wine's own lines: the
# program's standard error is copied aside meanwhile, and the errors Wine reports when it fails to
# start one (address space, modules) are shown.
case "$WINEDEBUG" in -all) WINEDEBUG=-all,err+virtual,err+module ;; esac
errors=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
exec 4> >(tee "$errors" >&2)
copier=$!
"${wine[@]}" "$@" 2>&4 4>&- <&0 &
program=$!
exec 4>&-
trap 'kill -TERM "$program" 2> /dev/null' TERM INT HUP
while :; do
  rc=0
  wait "$program" || rc=$?
  kill -0 "$program" 2> /dev/null || break
done
if [ "$rc" -ne 0 ]; then
  # The copy is whole once everything that holds the program's standard error has let it go
  # (at most a short while: Wine's desktop may hold it a second longer).
  for _ in $(seq 40); do kill -0 "$copier" 2> /dev/null || break; sleep 0.05; done
  if grep -qE '^(err:(virtual|module)|wine:|wine client error)' "$errors"; then
    echo "wine-run: $1 did not start under Wine (exit code $rc):" >&2
    grep -E '^(err:(virtual|module)|wine:|wine client error)' "$errors" | head -n 5 | sed 's/^/wine-run:   /' >&2
  fi
fi
rm -f "$errors"
exit "$rc"
