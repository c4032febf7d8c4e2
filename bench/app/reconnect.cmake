# From the keyboard's return to a synchronised editor, on a JACK server.
if("jack" IN_LIST ZENO_MIDI_BACKENDS AND TARGET zeno_keyboard_sim_io)
  zeno_bench(NAME bench_app_reconnect GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReconnectBench.cpp
    LIBS zeno_editor zeno_keyboard_sim_io)
endif()
