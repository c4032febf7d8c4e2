# The preset file, parameter descriptions and look-ups. The shipped preset
# file is checked where the build stages it, against the info finder's own
# lists of the instruments it leaves to that file.
zeno_gtest(NAME vstidb_presets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PresetTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/VSTXMLTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VSTXMLApplyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LookupsTest.cpp
  LIBS zeno_vstidb zeno_vif
  LABELS vstidb)
target_compile_definitions(vstidb_presets_tests PRIVATE
  ZENO_BUILD_RESOURCE_DIR="${ZENO_BUILD_RESOURCE_DIR}")
