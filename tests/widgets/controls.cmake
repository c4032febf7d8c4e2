# The painted and bound controls, on the offscreen platform.
zeno_gtest(NAME widgets_controls_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StripCellTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpinButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextSliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashFrameTest.cpp
  LIBS zeno_widgets Qt6::Test)
