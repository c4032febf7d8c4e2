# The painted and bound controls, on the offscreen platform; one test takes
# a control on line to the simulator's keyboard over the virtual MIDI
# service. Under the tsan preset, Qt's own thread bookkeeping is suppressed
# with the MIDI layer's list, as for the link's own tests.
set(controls_tsan "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/midi/tsan.supp")
zeno_gtest(NAME widgets_controls_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StripCellTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpinButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextSliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashFrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlsOnLineTest.cpp
  LIBS zeno_widgets Qt6::Test zeno_protocol zeno_file zeno_keyboard_sim
  PROPERTIES ENVIRONMENT ${controls_tsan})
