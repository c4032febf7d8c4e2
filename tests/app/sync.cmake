# The synchronisation panel and the port panels, on the offscreen platform,
# on line to the simulator's keyboard over the virtual MIDI service.
zeno_gtest(NAME app_sync_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SyncStandInWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/SyncAutoSyncTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PortMessagesTest.cpp
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim
  TIMEOUT 180)
