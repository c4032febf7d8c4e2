# The library view on the whole window, offscreen: off line, and on line with
# the simulator's keyboard over the virtual MIDI service.
zeno_gtest(NAME app_library_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LibraryRig.h
    ${CMAKE_CURRENT_LIST_DIR}/LibraryViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryDragTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibraryResetTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim zeno_sync)
