# Host editions, their plug-in folders and what the database takes from the
# computer it runs on.
target_sources(zeno_vstidb PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DAWDetection.h
  ${CMAKE_CURRENT_LIST_DIR}/DAWDetection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostSettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostEnvironment.h
  ${CMAKE_CURRENT_LIST_DIR}/HostEnvironment.cpp)
