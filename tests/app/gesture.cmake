# Seeded random gestures on the whole window interleaved with the keyboard's
# own changes, on line with the simulator (ZENO_GESTURE_SEED/RUNS/STEPS).
zeno_gtest(NAME app_gesture_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GestureInterleavingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim zeno_sync)
