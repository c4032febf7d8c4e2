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
    ${CMAKE_CURRENT_LIST_DIR}/FocusMarkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlsOnLineTest.cpp
  LIBS zeno_widgets Qt6::Test zeno_protocol zeno_file zeno_keyboard_sim
  PROPERTIES ENVIRONMENT ${controls_tsan})

# A real X server for the tests that need real pointer movement: started for
# the `x_server` fixture unless the display already answers, and only what
# was started here is stopped.
set(ZENO_XVFB_STATE ${CMAKE_BINARY_DIR}/xvfb-server.state)
add_test(NAME x_server_start
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/xvfb-server.sh start ${ZENO_XVFB_STATE} ${ZENO_XVFB_DISPLAY})
add_test(NAME x_server_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/xvfb-server.sh stop ${ZENO_XVFB_STATE})
set_tests_properties(x_server_start PROPERTIES FIXTURES_SETUP x_server TIMEOUT 30 RESOURCE_LOCK x_display)
set_tests_properties(x_server_stop PROPERTIES FIXTURES_CLEANUP x_server TIMEOUT 30 RESOURCE_LOCK x_display)

# One test for the whole executable: its environment is a list, which the
# discovered tests' generated properties cannot carry. The platform list
# falls back to offscreen where no server answers, so the test can say so
# (skip, or fail under CI) instead of the application aborting.
add_executable(widgets_xserver_tests ${CMAKE_CURRENT_LIST_DIR}/XServerDragTest.cpp)
target_link_libraries(widgets_xserver_tests PRIVATE zeno_test_main zeno_widgets Qt6::Test)
zeno_warnings(widgets_xserver_tests)
add_test(NAME widgets_xserver_tests COMMAND widgets_xserver_tests)
set_tests_properties(widgets_xserver_tests PROPERTIES
  TIMEOUT 120
  FIXTURES_REQUIRED x_server
  RESOURCE_LOCK x_display
  ENVIRONMENT "DISPLAY=:${ZENO_XVFB_DISPLAY};QT_QPA_PLATFORM=xcb\\;offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/xserver-lsan.supp:print_suppressions=0")
