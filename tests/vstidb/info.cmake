# The database object as the editor drives it, with a stand-in tool.
zeno_gtest(NAME vstidb_info_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VSTiInfoTest.cpp
  LIBS zeno_vstidb Qt6::Test
  LABELS vstidb)
