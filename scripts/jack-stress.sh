#!/usr/bin/env bash
# Transfers over an overloaded JACK server, for finding and checking losses
# of System Exclusive messages. Not part of ctest: it runs for minutes, loads
# the machine on purpose and its outcome depends on the load.
#
#   scripts/jack-stress.sh measure [zeno-sysex-stress options]
#       runs bench/midi's zeno-sysex-stress (messages both ways between the
#       editor's JACK transport and the simulator's JACK ports, counted at
#       every layer), e.g. --messages 3000 --wire-rate 31250 --late-every 8
#       --late-ms 7
#   scripts/jack-stress.sh backup N     N `zeno-remote backup` against the simulator
#   scripts/jack-stress.sh restore N    N `zeno-remote restore` against it
#
# Each run starts its own server under its own name (JACK_DEFAULT_SERVER=
# zeno-stress-<pid>; `jackd --no-realtime -d dummy -p 256`, asynchronous
# like a default jackd) and stops, by process id, only what it started.
# Load, all bounded in time and ended at exit:
#   STRESS_HOGS=2          CPU hog processes (busy shells) for the whole run
#   STRESS_SYNC=1          run the server in synchronous mode (-S) instead
#   STRESS_WIRE_RATE=31250 the simulator paces its cable (backup/restore)
#   STRESS_TIMEOUT=60      zeno-remote's --timeout
#   STRESS_LIMIT=3600      seconds after which the whole run stops
#   ZENO_BUILD=build/ci    where the programs are built
#
# backup: the simulator holds resources/BankPreset1.X5R; each backup is
# compared with what the simulator itself saves of its bank at the end:
# "byte-exact" when the files are identical, else "same content" when
# `zeno-remote show --json` of both is identical, else "DIFFERENT".
# restore: each run starts the simulator on BankPreset1.X5R, restores
# hostemu/projects/demo-bank.X5R, stops the simulator (which saves its bank)
# and compares that, in the same way, with demo-bank.X5R as the simulator
# itself saves it.
# The last lines give the success rate and the count of exact results.
set -u
cmd=${1:-}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZENO_BUILD:-$root/build/ci}
case "$build" in /*) ;; *) build=$root/$build ;; esac
remote=$build/remote/zeno-remote
simulator=$build/sim/zeno-keyboard-sim
stress=$build/bench/midi/zeno-sysex-stress
hogs=${STRESS_HOGS:-2}
limit=${STRESS_LIMIT:-3600}
timeout_s=${STRESS_TIMEOUT:-60}
wire_rate=${STRESS_WIRE_RATE:-0}
bank_a=$root/resources/BankPreset1.X5R
bank_b=$root/hostemu/projects/demo-bank.X5R

usage() {
  sed -n '2,16p' "$0" >&2
  exit 2
}
[ -n "$cmd" ] || usage

export JACK_DEFAULT_SERVER=zeno-stress-$$
export JACK_NO_START_SERVER=1
export ZENO_MIDI_BACKEND=jack
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d /tmp/zeno-stress.XXXXXX)
export HOME=$work/home
mkdir -p "$HOME"
jackd_pid=
sim_pid=
hog_pids=()

stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

# JACK's shared registry has room for 8 servers and frees a server's slot
# only when that server ends cleanly (jackd 1.9 dies of SIGPIPE when a
# client vanishes under it) or a server of the same name starts again. A
# run under a name of its own would leave its slot taken for good: once the
# server is gone, free it, under the registry's lock, like libjack does.
release_slot() {
  python3 - "$JACK_DEFAULT_SERVER" <<'PY'
import ctypes, os, re, struct, sys
name = sys.argv[1].encode()
path = '/dev/shm/jack-shm-registry'
if not os.path.exists(path):
    sys.exit(0)
libc = ctypes.CDLL(None, use_errno=True)
class sembuf(ctypes.Structure):
    _fields_ = [("sem_num", ctypes.c_ushort), ("sem_op", ctypes.c_short), ("sem_flg", ctypes.c_short)]
semid = libc.semget(0x282929, 0, 0)  # libjack's registry lock
def lock(value):
    if semid >= 0:
        libc.semop(semid, ctypes.byref(sembuf(0, value, 0x1000)), 1)
def gone(pid):
    try:
        with open('/proc/%d/stat' % pid) as stat:
            return stat.read().rsplit(')', 1)[1].split()[0] == 'Z'
    except OSError:
        return True
lock(-1)
try:
    with open(path, 'r+b') as f:
        data = f.read(8192)
        for m in re.finditer(rb'jack-\d+:([^\x00:]*):\x00', data):
            at = m.start()
            pid = struct.unpack('<i', data[at - 4:at])[0]
            if m.group(1) == name and pid > 0 and gone(pid):
                f.seek(at - 4)
                f.write(b'\x00' * (4 + len(m.group(0))))
finally:
    lock(1)
PY
  rm -f /dev/shm/jack_sem.*_"${JACK_DEFAULT_SERVER}"_* /dev/shm/jack_"${JACK_DEFAULT_SERVER}"_* 2>/dev/null
}

cleanup() {
  for pid in "${hog_pids[@]}"; do stop_pid "$pid"; done
  stop_pid "$sim_pid"
  # SIGINT is the signal on which jackd ends cleanly.
  if [ -n "$jackd_pid" ]; then
    kill -INT "$jackd_pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$jackd_pid" 2>/dev/null || break; sleep 0.1; done
    stop_pid "$jackd_pid"
  fi
  wait 2>/dev/null
  [ -n "$jackd_pid" ] && release_slot
}
trap cleanup EXIT
trap 'exit 130' INT TERM

answers() { timeout 5 jack_lsp >/dev/null 2>&1; }

start_server() {
  local sync=()
  [ "${STRESS_SYNC:-0}" = 1 ] && sync=(-S)
  setsid jackd --no-realtime "${sync[@]}" -d dummy -p 256 </dev/null >"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  for _ in $(seq 1 100); do
    answers && return 0
    kill -0 "$jackd_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "jack-stress: the server did not start; its log:" >&2
  cat "$work/jackd.log" >&2
  exit 2
}

start_hogs() {
  for _ in $(seq 1 "$hogs"); do
    timeout "$limit" bash -c 'while :; do :; done' &
    hog_pids+=($!)
  done
}

xruns() { grep -c -i xrun "$work/jackd.log" 2>/dev/null || true; }

# Starts the simulator on bank $1, saving to $2 when it stops.
start_simulator() {
  local extra=()
  [ "$wire_rate" != 0 ] && extra=(--wire-rate "$wire_rate")
  # Its console reads standard input: give it a pipe that stays open.
  [ -p "$work/sim.in" ] || mkfifo "$work/sim.in"
  exec 7<>"$work/sim.in"
  "$simulator" --backend jack --quiet --load "$1" --save-on-exit "$2" "${extra[@]}" <"$work/sim.in" \
    >>"$work/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 100); do
    "$remote" --backend jack ports 2>/dev/null | grep -q . && return 0
    sleep 0.1
  done
  echo "jack-stress: the simulator did not come up; its log:" >&2
  cat "$work/sim.log" >&2
  exit 2
}

stop_simulator() {
  # It saves its bank on SIGTERM.
  stop_pid "$sim_pid"
  wait "$sim_pid" 2>/dev/null
  sim_pid=
}

# Prints "byte-exact", "same content" or "DIFFERENT" for files $1 and $2.
compare() {
  if cmp -s "$1" "$2"; then
    echo "byte-exact"
  elif [ "$("$remote" show --json "$1" 2>&1)" = "$("$remote" show --json "$2" 2>&1)" ]; then
    echo "same content"
  else
    echo "DIFFERENT"
  fi
}

case "$cmd" in
measure) needed=("$stress") ;;
*) needed=("$remote" "$simulator") ;;
esac
for program in "${needed[@]}"; do
  [ -x "$program" ] || { echo "jack-stress: $program is not built" >&2; exit 2; }
done
command -v jackd >/dev/null || { echo "jack-stress: jackd is not installed" >&2; exit 2; }

# Other programs on the machine may end simulators and zeno-remote by name;
# this run's own are started under names of their own.
if [ "$cmd" != measure ]; then
  ln -s "$simulator" "$work/stress-keyboard"
  ln -s "$remote" "$work/stress-remote"
  simulator=$work/stress-keyboard
  remote=$work/stress-remote
fi

start_server
start_hogs
echo "jack-stress: server $JACK_DEFAULT_SERVER (jackd --no-realtime${STRESS_SYNC:+ -S} -d dummy -p 256), $hogs CPU hogs, work folder $work"

case "$cmd" in
measure)
  timeout "$limit" "$stress" "$@"
  rc=$?
  echo "jack-stress: server log: $(xruns) xrun lines"
  exit $rc
  ;;
backup)
  runs=${1:-10}
  start_simulator "$bank_a" "$work/sim-bank.X5R"
  ok=0
  results=()
  for i in $(seq 1 "$runs"); do
    out=$work/backup-$i.X5R
    if timeout "$limit" "$remote" --backend jack --quiet --timeout "$timeout_s" backup "$out" >"$work/backup-$i.log" 2>&1; then
      ok=$((ok + 1))
      results+=("$i")
      echo "backup $i: ok"
    else
      echo "backup $i: FAILED (exit $?): $(tail -n1 "$work/backup-$i.log")"
    fi
  done
  stop_simulator
  exact=0
  same=0
  for i in "${results[@]}"; do
    verdict=$(compare "$work/backup-$i.X5R" "$work/sim-bank.X5R")
    echo "backup $i: $verdict"
    case "$verdict" in byte-exact) exact=$((exact + 1)) ;; "same content") same=$((same + 1)) ;; esac
  done
  echo "jack-stress: server log: $(xruns) xrun lines"
  echo "backups: $ok of $runs succeeded; $exact byte-exact, $same same content, $((ok - exact - same)) different"
  [ "$ok" = "$runs" ]
  ;;
restore)
  runs=${1:-10}
  # The file as the simulator itself writes that bank, to compare byte by byte.
  start_simulator "$bank_b" "$work/reference.X5R"
  stop_simulator
  ok=0
  exact=0
  same=0
  for i in $(seq 1 "$runs"); do
    start_simulator "$bank_a" "$work/after-$i.X5R"
    if timeout "$limit" "$remote" --backend jack --quiet --timeout "$timeout_s" restore "$bank_b" >"$work/restore-$i.log" 2>&1; then
      ok=$((ok + 1))
      stop_simulator
      verdict=$(compare "$work/after-$i.X5R" "$work/reference.X5R")
      echo "restore $i: ok, $verdict"
      case "$verdict" in byte-exact) exact=$((exact + 1)) ;; "same content") same=$((same + 1)) ;; esac
    else
      echo "restore $i: FAILED (exit $?): $(grep -v '^$' "$work/restore-$i.log" | head -n1)"
      stop_simulator
    fi
  done
  echo "jack-stress: server log: $(xruns) xrun lines"
  echo "restores: $ok of $runs succeeded; $exact byte-exact, $same same content, $((ok - exact - same)) different"
  [ "$ok" = "$runs" ]
  ;;
*)
  usage
  ;;
esac
