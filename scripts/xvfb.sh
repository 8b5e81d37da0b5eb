# Sourced by the scripts that need an X display of their own under Xvfb.
#   start_xvfb FIRST LAST [SCREEN]   starts Xvfb on the first free display number from FIRST to
#                                    LAST (SCREEN: WIDTHxHEIGHTxDEPTH, default 1280x1024x24) and
#                                    waits for its socket; sets display (":N") and xvfb_pid.
#                                    Fails when none could be had.
#   stop_xvfb                        ends it, if one was started.
#   find_window PATTERN SECONDS      waits for a window on $DISPLAY whose name matches PATTERN
#                                    and prints its id; fails when none came in time.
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

# A search fails on its own now and then while windows come and go (Wine makes and drops several
# as a program starts): one that vanishes mid-search is an X error (BadWindow) that ends xdotool,
# --sync or not. So the search is asked again until it finds the window or the time is up.
find_window() {
  local pattern=$1 end=$((SECONDS + $2)) found
  while [ "$SECONDS" -le "$end" ]; do
    found=$(xdotool search --name "$pattern" 2> /dev/null | head -n 1 || true)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
