# Process start to the first painted window: the editor beside a bare widget
# program (target: the editor within twice the bare program's time).
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets)
zeno_warnings(bench_bare_window)
zeno_bench(NAME bench_app_window_start SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowStartBench.cpp LIBS Qt6::Core)
target_compile_definitions(bench_app_window_start PRIVATE
  ZENO_EDITOR_PROGRAM="$<TARGET_FILE:ZenoRemoteEditor>"
  ZENO_BARE_PROGRAM="$<TARGET_FILE:bench_bare_window>")
add_dependencies(bench_app_window_start ZenoRemoteEditor bench_bare_window)
