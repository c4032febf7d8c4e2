# The scan of every installed Debian plug-in against the bare tool runs on
# the same files, and the rescan of the unchanged set.
zeno_bench(NAME vstidb_scan_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScanBench.cpp LIBS zeno_vstidb)
target_compile_definitions(vstidb_scan_bench PRIVATE VIF_TOOL_PATH="$<TARGET_FILE:vif_zenoa_zenob>")
add_dependencies(vstidb_scan_bench vif_zenoa_zenob)
