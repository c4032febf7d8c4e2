# The extension's plain logic: message set, text helpers, timers and the
# Pivot Knob. Written over the host's interfaces but needing no running host,
# so the tests and the module both link it.
zeno_library(NAME zeno_ext_logic
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ZenoMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZenoUseful.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZenoTextConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ElapsedTimeChecker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZenoHostUseful.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PivotKnobManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterFinder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectedNotification.cpp
  PUBLIC_LIBS zeno_clock zeno_ext_host)
set_target_properties(zeno_ext_logic PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
