# Loading and writing the database of 200 instruments (load target: 20 ms or less).
zeno_bench(NAME bench_vstidb_database
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseBench.cpp
  LIBS zeno_vstidb)
