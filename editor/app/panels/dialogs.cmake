# Setup, About, the confirmation panels and the manual's reader.
target_sources(zeno_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PanelKit.h
  ${CMAKE_CURRENT_LIST_DIR}/PanelKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Setup.h
  ${CMAKE_CURRENT_LIST_DIR}/Setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/About.h
  ${CMAKE_CURRENT_LIST_DIR}/About.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Confirmations.h
  ${CMAKE_CURRENT_LIST_DIR}/Confirmations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManualReader.h
  ${CMAKE_CURRENT_LIST_DIR}/ManualReader.cpp)
