# The interface thread's longest stall during a scan of the installed
# plug-ins (target: 16 ms or less).
zeno_bench(NAME bench_app_scan_latency GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScanLatencyBench.cpp
  LIBS zeno_editor)
if(TARGET vif_zenoa_zenob)
  add_dependencies(bench_app_scan_latency vif_zenoa_zenob)
endif()
