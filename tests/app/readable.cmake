# What a musician reads and types: the zoom of the window, the program's
# zoomed snapshot, and typing and key steps in the template view.
zeno_gtest(NAME app_readable_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TemplateStandInWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
    ${CMAKE_CURRENT_LIST_DIR}/TemplateTypingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowZoomTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim)
target_compile_definitions(app_readable_tests PRIVATE ZENO_EDITOR_PROGRAM="$<TARGET_FILE:ZenoRemoteEditor>")
add_dependencies(app_readable_tests ZenoRemoteEditor)
