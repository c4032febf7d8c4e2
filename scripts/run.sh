#!/usr/bin/env bash
# Opens the ZenoA/ZenoB Remote Editor on a keyboard: a real one when one is
# connected, otherwise the keyboard simulator on JACK holding the factory
# preset bank. Without a display the same start runs offscreen and writes a
# picture of the editor's window instead.
#
#   bash scripts/run.sh [BANK-FILE]
#
# A JACK server with the dummy driver is started only when none runs; what
# this script starts, it stops again when the editor closes, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/run
keyboard="Velmor Zeno Series (simulated)"
bank=${1:-}
export JACK_NO_START_SERVER=1

bash scripts/setup.sh
echo "run: building the programs in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENO_BUILD_TESTS=OFF -DZENO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target ZenoRemoteEditor zeno-keyboard-sim zeno-remote

editor=$build/editor/app/ZenoRemoteEditor
remote=$build/remote/zeno-remote
work=$(mktemp -d "${TMPDIR:-/tmp}/zeno-run-XXXXXX")
jack_started=""
sim_pid=""
cleanup() {
  local status=$?
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  if [ -n "$jack_started" ]; then
    bash scripts/jack-dummy.sh stop "$work/jack.state" | sed 's/^/run: /' || true
  fi
  # A failed run shows what the keyboard last exchanged; the user's own
  # Ctrl+C (130) is no failure and shows nothing.
  if [ $status -ne 0 ] && [ $status -ne 130 ] && [ -s "$work/simulator.log" ]; then
    echo "run: failed (exit status $status); the last System Exclusive messages the simulated keyboard received and sent (its --log):" >&2
    tail -n 8 "$work/simulator.log" | sed 's/^/run:   /' >&2 || true
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A keyboard that is plugged in (on ALSA, where USB keyboards appear) wins
# over the simulator.
if real=$("$remote" ports --backend alsa 2>/dev/null | cut -f2) && [ -n "$real" ]; then
  echo "run: keyboard found: $(echo "$real" | head -n 1)"
  export ZENO_MIDI_BACKEND=alsa
else
  # The same start/stop the tests use: a server is started only when none
  # answers, and only the one started here is stopped again.
  bash scripts/jack-dummy.sh start "$work/jack.state" | sed 's/^/run: /'
  jack_started=1
  preset=$root/resources/BankPreset1.X5R
  load=()
  [ -f "$preset" ] && load=(--load "$preset")
  "$build/sim/zeno-keyboard-sim" --backend jack --name "$keyboard" "${load[@]}" \
    --log "$work/simulator.log" 2>"$work/simulator.err" &
  sim_pid=$!
  # The keyboard is ready once the editor's side lists it.
  ready=""
  for _ in $(seq 1 100); do
    if "$remote" ports --backend jack 2>/dev/null | cut -f2 | grep -qxF "$keyboard"; then ready=1; break; fi
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$ready" ]; then
    echo "run: the simulator did not start:" >&2
    cat "$work/simulator.err" >&2
    exit 1
  fi
  sed 's/^/run: /' "$work/simulator.err"
  echo "run: the simulated keyboard \"$keyboard\" is on JACK"
  export ZENO_MIDI_BACKEND=jack
fi

args=()
[ -n "$bank" ] && args=("$bank")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: opening the editor; close it to end the run"
  "$editor" "${args[@]}"
else
  picture=$build/editor-window.png
  echo "run: no display: starting the editor offscreen and taking a picture of its window"
  QT_QPA_PLATFORM=offscreen "$editor" --snapshot "$picture" "${args[@]}"
  echo "run: the editor's window is in $picture"
fi
