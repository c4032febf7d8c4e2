# The database file: its form, the rescan rule, damaged files, failed writes
# and the plug-in stamp.
zeno_gtest(NAME vstidb_database_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/DatabaseRoundTripTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DatabaseLoadTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseWriteFailureTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PluginStampTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DatabaseFastReaderTest.cpp
  LIBS zeno_vstidb GTest::gtest
  LABELS vstidb)
