zeno_gtest(NAME extension_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextConversionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsefulTest.cpp
  LIBS zeno_ext_logic
  LABELS extension)
