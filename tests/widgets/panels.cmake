zeno_gtest(NAME widgets_panels_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OverlayPanelsTest.cpp
  LIBS zeno_widgets)
