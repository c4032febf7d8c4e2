zeno_gtest(NAME app_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowBehaviourTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowEntryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowOnLineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowShortcutLockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowFileErrorTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim)
target_compile_definitions(app_window_tests PRIVATE ZENO_EDITOR_PROGRAM="$<TARGET_FILE:ZenoRemoteEditor>"
  ZENO_MANUAL_HTML="${ZENO_MANUAL_HTML}")
add_dependencies(app_window_tests ZenoRemoteEditor zeno_manual_html)

# The marks of unsaved and keyboard-edited data, with the real view and the
# simulator's keyboard: what a start, a synchronisation and a store leave.
zeno_gtest(NAME app_window_marks_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowMarksTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim zeno_sync)

# On a real X server (the `x_server` fixture of the widget tests): a real
# pointer drags the window and presses its stays-on-top key.
add_executable(app_window_xserver_tests ${CMAKE_CURRENT_LIST_DIR}/WindowXServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h)
target_link_libraries(app_window_xserver_tests PRIVATE zeno_test_main zeno_editor Qt6::Test)
zeno_warnings(app_window_xserver_tests)
add_test(NAME app_window_xserver_tests COMMAND app_window_xserver_tests)
set_tests_properties(app_window_xserver_tests PROPERTIES
  TIMEOUT 120
  FIXTURES_REQUIRED x_server
  RESOURCE_LOCK x_display
  ENVIRONMENT "DISPLAY=:${ZENO_XVFB_DISPLAY};QT_QPA_PLATFORM=xcb\\;offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/widgets/xserver-lsan.supp:print_suppressions=0")

# The whole window with its real view and panels, on line with the
# simulator's keyboard.
zeno_gtest(NAME app_editor_end_to_end_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditorEndToEndTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim zeno_sync)
