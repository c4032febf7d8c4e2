# The library view on the whole window, offscreen: off line, and on line with
# the simulator's keyboard over the virtual MIDI service.
zeno_gtest(NAME app_library_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LibraryRig.h
    ${CMAKE_CURRENT_LIST_DIR}/LibraryViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryDragTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryResetTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim zeno_sync)

# On a real X server (the `x_server` fixture of the widget tests): a real
# pointer drags rows and knobs, within the editor and from another program.
add_executable(library_drag_source ${CMAKE_CURRENT_LIST_DIR}/LibraryDragSource.cpp)
target_link_libraries(library_drag_source PRIVATE Qt6::Widgets)
zeno_warnings(library_drag_source)
add_executable(app_library_xserver_tests ${CMAKE_CURRENT_LIST_DIR}/LibraryXServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LibraryRig.h)
target_link_libraries(app_library_xserver_tests PRIVATE zeno_test_main zeno_editor Qt6::Test)
target_compile_definitions(app_library_xserver_tests PRIVATE ZENO_DRAG_SOURCE="$<TARGET_FILE:library_drag_source>")
add_dependencies(app_library_xserver_tests library_drag_source)
zeno_warnings(app_library_xserver_tests)
add_test(NAME app_library_xserver_tests COMMAND app_library_xserver_tests)
set_tests_properties(app_library_xserver_tests PROPERTIES
  TIMEOUT 180
  FIXTURES_REQUIRED x_server
  RESOURCE_LOCK x_display
  ENVIRONMENT "DISPLAY=:${ZENO_XVFB_DISPLAY};QT_QPA_PLATFORM=xcb\\;offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/widgets/xserver-lsan.supp:print_suppressions=0")
