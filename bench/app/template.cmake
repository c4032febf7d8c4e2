# Switching the template the template view shows (target: 5 ms or less).
zeno_bench(NAME bench_template_view GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateViewBench.cpp
  LIBS zeno_editor)
