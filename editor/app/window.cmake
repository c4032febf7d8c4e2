# The main window, the entry and the editor program.
target_sources(zeno_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowPanels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowZoom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowSeams.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowRules.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorMainWindowRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyboardPortWatch.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyboardPortWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorEntry.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstanceChannel.h
  ${CMAKE_CURRENT_LIST_DIR}/InstanceChannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontWarmUp.h
  ${CMAKE_CURRENT_LIST_DIR}/FontWarmUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorParts.cpp)
find_package(Fontconfig REQUIRED)
target_link_libraries(zeno_editor PRIVATE Fontconfig::Fontconfig)

add_executable(ZenoRemoteEditor ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(ZenoRemoteEditor PRIVATE zeno_editor)
zeno_warnings(ZenoRemoteEditor)
install(TARGETS ZenoRemoteEditor RUNTIME DESTINATION bin)
