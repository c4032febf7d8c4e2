# The scan: the search, one tool run per plug-in, the tool's output file, the
# list of plug-ins that left nothing usable, and the data folder's lock.
target_sources(zeno_vstidb PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PluginScan.h
  ${CMAKE_CURRENT_LIST_DIR}/PluginScan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataFolderLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolProcess.h
  ${CMAKE_CURRENT_LIST_DIR}/ToolProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolOutput.h
  ${CMAKE_CURRENT_LIST_DIR}/ToolOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnusableList.h
  ${CMAKE_CURRENT_LIST_DIR}/UnusableList.cpp)
target_link_libraries(zeno_vstidb PUBLIC zeno_filesearch)
