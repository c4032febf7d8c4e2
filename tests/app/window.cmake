zeno_gtest(NAME app_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowBehaviourTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim)
