zeno_gtest(NAME vstidb_hosts_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HostTree.h
    ${CMAKE_CURRENT_LIST_DIR}/DAWDetectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostSettingsFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostEnvironmentTest.cpp
  LIBS zeno_vstidb
  LABELS vstidb)
