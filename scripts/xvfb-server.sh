#!/usr/bin/env bash
# Starts or stops a virtual X server (Xvfb) for the tests that need a real
# window system.
#
#   xvfb-server.sh start <state-file> [display-number]   start one unless the display answers
#   xvfb-server.sh stop  <state-file>                    stop the server that `start` started
#
# The display number defaults to 97. `start` records the server it started in
# the state file; `stop` ends only that one, so a server someone else runs on
# that display is never touched. Without Xvfb, `start` says so and succeeds:
# the tests that need the server then skip (and fail under CI=true).
set -u
cmd=${1:-}
state=${2:-}
number=${3:-97}
if [ -z "$cmd" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop <state-file> [display-number]" >&2
  exit 2
fi
case "$number" in
'' | *[!0-9]*)
  echo "xvfb-server: the display number must be a number, not '$number'" >&2
  exit 2
  ;;
esac
display=":$number"

answers() {
  command -v xdpyinfo >/dev/null 2>&1 && timeout 5 xdpyinfo -display "$display" >/dev/null 2>&1
}

case "$cmd" in
start)
  rm -f "$state"
  if answers; then
    echo "xvfb-server: display $display already answers; using it"
    exit 0
  fi
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb-server: Xvfb is not installed (Debian package xvfb); tests that need an X server will skip"
    exit 0
  fi
  # A server that was killed leaves its lock and socket behind, and a new one
  # refuses the display while they are there. Only a lock whose process is
  # gone is cleared.
  lock="/tmp/.X${number}-lock"
  if [ -f "$lock" ]; then
    owner=$(tr -d ' \n' <"$lock" 2>/dev/null)
    if [ -z "$owner" ] || ! kill -0 "$owner" 2>/dev/null; then
      rm -f "$lock" "/tmp/.X11-unix/X${number}"
    fi
  fi
  log="${state}.log"
  # Detached from the test's process group and output, so that the test
  # runner neither waits for it nor ends it.
  setsid Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$log" 2>&1 &
  pid=$!
  echo "$pid" >"$state"
  for _ in $(seq 1 100); do
    if answers; then
      echo "xvfb-server: started Xvfb on $display (pid $pid)"
      exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "xvfb-server: Xvfb did not come up on $display; its output:" >&2
  cat "$log" >&2
  kill "$pid" 2>/dev/null
  rm -f "$state"
  exit 1
  ;;
stop)
  [ -f "$state" ] || { echo "xvfb-server: nothing started here"; exit 0; }
  pid=$(cat "$state")
  rm -f "$state"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && grep -q Xvfb "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || { echo "xvfb-server: stopped Xvfb (pid $pid)"; exit 0; }
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    echo "xvfb-server: Xvfb (pid $pid) had to be killed"
  fi
  exit 0
  ;;
*)
  echo "usage: $0 start|stop <state-file> [display-number]" >&2
  exit 2
  ;;
esac
