zeno_gtest(NAME app_dialogs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
    ${CMAKE_CURRENT_LIST_DIR}/DialogQuestionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogSetupTest.cpp
  LIBS zeno_editor Qt6::Test)
