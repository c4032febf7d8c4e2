# The synchronisation panel and the port panels, on the offscreen platform,
# on line to the simulator's keyboard over the virtual MIDI service; the
# built manual and the desktop integration files, as built and as installed.
zeno_gtest(NAME app_sync_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SyncStandInWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/SyncAutoSyncTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PortMessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ManualTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopIntegrationTest.cpp
  LIBS zeno_editor Qt6::Test Qt6::Svg zeno_keyboard_sim
  TIMEOUT 180)
# The manual must be built before its tests look at it.
add_dependencies(app_sync_tests zeno_manual)
target_compile_definitions(app_sync_tests PRIVATE
  ZENO_BUILD_RESOURCE_DIR="${ZENO_BUILD_RESOURCE_DIR}"
  ZENO_MANUAL_PDF="${ZENO_MANUAL_PDF}"
  ZENO_DESKTOP_SOURCE_DIR="${ZENO_DESKTOP_SOURCE_DIR}"
  ZENO_BUILD_DIR="${CMAKE_BINARY_DIR}"
  ZENO_CMAKE_COMMAND="${CMAKE_COMMAND}"
  ZENO_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
  ZENO_RESOURCE_INSTALL_DIR="${ZENO_RESOURCE_INSTALL_DIR}")
