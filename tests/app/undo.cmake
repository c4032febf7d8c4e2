# Undo and redo in the whole window, on line with the simulator's keyboard.
zeno_gtest(NAME app_undo_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UndoWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim zeno_sync)
