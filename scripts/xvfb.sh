# Sourced by the scripts that need an X display of their own under Xvfb.
#   start_xvfb FIRST LAST [SCREEN]   starts Xvfb on the first free display number from FIRST to
#                                    LAST (SCREEN: WIDTHxHEIGHTxDEPTH, default 1280x1024x24) and
#                                    waits for its socket; sets display (":N") and xvfb_pid.
#                                    Fails when none could be had.
#   stop_xvfb                        ends it, if one was started.
# Xvfb takes the number's lock itself, so a run that loses a race for a number to another one
# goes on to the next.
start_xvfb() {
  local n first=$1 last=$2 screen=${3:-1280x1024x24}
  display=""
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2> /dev/null; then display=":$n"; return 0; fi
      kill -0 "$xvfb_pid" 2> /dev/null || break
      sleep 0.1
    done
    stop_xvfb
  done
  return 1
}

stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
  fi
  xvfb_pid=""
}
