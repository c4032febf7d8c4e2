# The plug-in scan panel.
target_sources(zeno_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeVSTi.h
  ${CMAKE_CURRENT_LIST_DIR}/AnalyzeVSTi.cpp)
