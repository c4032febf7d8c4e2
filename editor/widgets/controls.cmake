# The painted controls.
target_sources(zeno_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DoubleBuffer.h ${CMAKE_CURRENT_LIST_DIR}/DoubleBuffer.cpp)
