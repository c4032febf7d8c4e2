zeno_gtest(NAME extension_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
  LIBS zeno_ext_logic
  LABELS extension)
