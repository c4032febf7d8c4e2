# The window's plug-in scans with the real panel, database and info finder
# tool on fixture plug-ins.
if(TARGET vif_zenoa_zenob)
  zeno_gtest(NAME app_scan_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowPluginScanTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
    LIBS zeno_editor Qt6::Test
    TIMEOUT 300)
  target_compile_definitions(app_scan_tests PRIVATE
    VIF_FIXTURE_DIR="${CMAKE_BINARY_DIR}/tests/vif/fixtures/plugins"
    ZENO_BUILD_RESOURCE_DIR="${ZENO_BUILD_RESOURCE_DIR}")
  add_dependencies(app_scan_tests vif_zenoa_zenob vif_fixture_FixtureSynth vif_fixture_FixtureEffect)
endif()
