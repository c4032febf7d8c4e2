#!/usr/bin/env bash
# The threaded parts (clock, memory, MIDI layer, keyboard link,
# synchronisation, the simulator's runner, the controls bound on line, the
# plug-in scan on a worker, the host extension's message channels and
# remote devices, the emulated host's project with the keyboard simulator,
# the window's suites that run the keyboard link and the plug-in scan:
# undo on line, the library, the window end to end, the scan and the
# interleaved gestures) under ThreadSanitizer. Any report fails the run: the sanitizer's exit code
# replaces the test program's. The suppressions cover only foreign code
# (libjack's shared buffers, Qt's thread bookkeeping); see tests/midi/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset tsan
cmake --build --preset tsan --target clock_tests process_tests memory_tests midi_core_tests midi_jack_tests protocol_tests test_keyboard_sync test_keyboard_sim test_keyboard_sim_jack_queue widgets_controls_tests vstidb_info_tests extension_channel_tests extension_module_tests extension_load_tests
cmake --build --preset tsan --target hostemu_tests hostemu_module_tests hostemu_demo_tests extension_core_tests extension_logic_tests
cmake --build --preset tsan --target app_undo_tests app_library_tests app_editor_end_to_end_tests app_scan_tests app_gesture_tests

export TSAN_OPTIONS="suppressions=$PWD/tests/midi/tsan.supp second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
state=$(mktemp -u "${TMPDIR:-/tmp}/zeno-tsan-jack-XXXXXX")
bash scripts/jack-dummy.sh start "$state"
trap 'bash scripts/jack-dummy.sh stop "$state"' EXIT

failed=0
passed=0
for test in clock/clock_tests process/process_tests memory/memory_tests midi/midi_core_tests midi/midi_jack_tests protocol/protocol_tests protocol/sync/test_keyboard_sync sim/test_keyboard_sim sim/test_keyboard_sim_jack_queue widgets/widgets_controls_tests vstidb/vstidb_info_tests extension/extension_channel_tests extension/extension_module_tests extension/extension_load_tests hostemu/hostemu_tests hostemu/hostemu_module_tests hostemu/hostemu_demo_tests extension/extension_core_tests extension/extension_logic_tests ; do
  echo "== $test"
  if "build/tsan/tests/$test" --gtest_brief=1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
# The window's suites paint through Qt, whose libraries are not built with
# the sanitizer: its own painting threads hand images over by means the
# sanitizer cannot see, so the memory Qt's code touches (through memcpy and
# friends) is left out; every access of this project's code still counts.
# The plug-in scan starts the info finder in a child process, whose start
# the sanitizer would otherwise refuse to follow.
window_options="$TSAN_OPTIONS ignore_noninstrumented_modules=1 die_after_fork=0"
for test in app/app_undo_tests app/app_library_tests app/app_editor_end_to_end_tests app/app_scan_tests app/app_gesture_tests; do
  echo "== $test"
  if TSAN_OPTIONS="$window_options" "build/tsan/tests/$test" --gtest_brief=1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "tsan: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
