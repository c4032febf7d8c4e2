# The list view and the pop-up choice list and tree.
zeno_gtest(NAME widgets_lists_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListViewFixture.h ${CMAKE_CURRENT_LIST_DIR}/ListViewFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListViewLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListViewPaintTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListViewInputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupPlacementTest.cpp
  LIBS zeno_widgets)

# The pop-ups run on two side-by-side screens of different sizes, with
# windows placed exactly where they are asked to be (no frame margins).
zeno_gtest(NAME widgets_lists_popup_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PopupExecTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupScreensTest.cpp
  LIBS zeno_widgets
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/screens/two-screens.json")
