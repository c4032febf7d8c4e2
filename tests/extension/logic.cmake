zeno_gtest(NAME extension_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextConversionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsefulTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostUsefulTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PivotKnobTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickupTest.cpp
  LIBS zeno_ext_logic
  LABELS extension)
