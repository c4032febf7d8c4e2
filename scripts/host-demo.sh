#!/usr/bin/env bash
# The host extension at work, in one terminal: the keyboard simulator holding
# the demonstration bank and the emulated Cantor host with the demonstration
# project, both on a JACK server (started with the dummy driver when none
# runs). Lines typed go to the host (select N, set N TAG VALUE, get N TAG,
# show, ...); lines starting with "kb " go to the keyboard (kb display,
# kb knob 1 20, ...). quit or Ctrl+D ends both.
#
#   bash scripts/host-demo.sh [PROJECT.json]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# ZENO_DEMO_BUILD: an existing build folder to use instead (e.g. build/ci).
build=${ZENO_DEMO_BUILD:-$root/build/run}
project=${1:-$root/hostemu/projects/demo-project.json}
bank=$root/hostemu/projects/demo-bank.X5R
export JACK_NO_START_SERVER=1

if [ -z "${ZENO_DEMO_BUILD:-}" ]; then
  bash scripts/setup.sh
  echo "demo: building the programs in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENO_BUILD_TESTS=OFF -DZENO_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target zeno-keyboard-sim zeno-host-emu ZenoExtension

work=$(mktemp -d "${TMPDIR:-/tmp}/zeno-demo-XXXXXX")
sim_pid=""
host_pid=""
cleanup() {
  local status=$?
  exec 3>&- 4>&- 2>/dev/null || true
  for pid in $host_pid $sim_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  bash scripts/jack-dummy.sh stop "$work/jack.state" | sed 's/^/demo: /' || true
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bash scripts/jack-dummy.sh start "$work/jack.state" | sed 's/^/demo: /'
mkfifo "$work/keyboard.in" "$work/host.in"
# The keyboard's display (kb display) is its standard output; its other
# replies are left out.
"$build/sim/zeno-keyboard-sim" --backend jack --load "$bank" --log "$work/keyboard.log" \
  <"$work/keyboard.in" 2>/dev/null &
sim_pid=$!
exec 3>"$work/keyboard.in"
sleep 1
"$build/hostemu/zeno-host-emu" --backend jack --extension "$build/extension/ZenoExtension.so" \
  --project "$project" --log "$work/host.log" <"$work/host.in" &
host_pid=$!
exec 4>"$work/host.in"
# Detection installs the keyboard as a remote device within a second or two,
# and the extension then tells it that it runs.
for _ in $(seq 150); do
  grep -q 'midi out F0 43 10 7F 17 01 56 01 F7' "$work/host.log" 2>/dev/null && break
  sleep 0.1
done
grep -q 'midi out F0 43 10 7F 17 01 56 01 F7' "$work/host.log" 2>/dev/null || echo "demo: the host has not found the keyboard (yet)" >&2

echo "demo: type host commands (help), or kb and a keyboard command (kb display, kb knob 1 20); quit ends"
while IFS= read -r line; do
  case "$line" in
  kb\ *) echo "${line#kb }" >&3 ;;
  quit | exit) break ;;
  *) echo "$line" >&4 ;;
  esac
  sleep 0.3
done
echo quit >&4
echo quit >&3
wait "$host_pid" 2>/dev/null || true
host_pid=""
