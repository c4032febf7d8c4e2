# The scan: the tool's output file, one tool run, the data folder's lock, and
# whole scans with a stand-in tool (shell scripts) and with the real tool on
# the info finder's fixtures and the Debian plug-ins.
add_executable(vstidb_scan_helper ${CMAKE_CURRENT_LIST_DIR}/ScanHelper.cpp)
target_link_libraries(vstidb_scan_helper PRIVATE zeno_vstidb)
set_target_properties(vstidb_scan_helper PROPERTIES AUTOMOC OFF)
zeno_warnings(vstidb_scan_helper)

zeno_gtest(NAME vstidb_scan_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ToolOutputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataFolderLockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UnusableListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScanStandInTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScanRealTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScanSupport.h
  LIBS zeno_vstidb
  LABELS vstidb
  TIMEOUT 600)
target_compile_definitions(vstidb_scan_tests PRIVATE
  VIF_TOOL_PATH="$<TARGET_FILE:vif_zenoa_zenob>"
  VIF_FIXTURE_DIR="${VIF_FIXTURE_DIR_FOR_SCAN}"
  VIF_HAVE_DPF=$<BOOL:${VIF_HAVE_DPF_FOR_SCAN}>
  SCAN_HELPER_PATH="$<TARGET_FILE:vstidb_scan_helper>"
  LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
add_dependencies(vstidb_scan_tests vif_zenoa_zenob vif_fixtures vstidb_scan_helper)
