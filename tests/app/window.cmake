zeno_gtest(NAME app_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowBehaviourTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowEntryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowOnLineTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim)
target_compile_definitions(app_window_tests PRIVATE ZENO_EDITOR_PROGRAM="$<TARGET_FILE:ZenoRemoteEditor>")
add_dependencies(app_window_tests ZenoRemoteEditor)
