# The database file and the plug-in stamp it compares.
target_sources(zeno_vstidb PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFile.h ${CMAKE_CURRENT_LIST_DIR}/DatabaseFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseReader.h ${CMAKE_CURRENT_LIST_DIR}/DatabaseReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFastReader.h ${CMAKE_CURRENT_LIST_DIR}/DatabaseFastReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginFileStamp.h ${CMAKE_CURRENT_LIST_DIR}/PluginFileStamp.cpp)
