# The overlay panels' common base and the window's side of them.
target_sources(zeno_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OverlayHost.h ${CMAKE_CURRENT_LIST_DIR}/OverlayHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorOverlap.h ${CMAKE_CURRENT_LIST_DIR}/EditorOverlap.cpp)
