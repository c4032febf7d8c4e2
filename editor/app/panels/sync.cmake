# The synchronisation panel and the panels about the keyboard's MIDI port.
target_sources(zeno_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AutoSync.h ${CMAKE_CURRENT_LIST_DIR}/AutoSync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortMessages.h ${CMAKE_CURRENT_LIST_DIR}/PortMessages.cpp)
