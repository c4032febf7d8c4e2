# The window losing its keyboard and finding it again: on the virtual MIDI
# service with the simulator's keyboard, and on a JACK server with the
# keyboard simulator running in the test.
zeno_gtest(NAME app_reconnect_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowReconnectTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowStandIns.h
  LIBS zeno_editor Qt6::Test zeno_keyboard_sim)
if("jack" IN_LIST ZENO_MIDI_BACKENDS AND TARGET zeno_keyboard_sim_io)
  zeno_gtest(NAME app_reconnect_jack_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowReconnectJackTest.cpp
    LIBS zeno_editor Qt6::Test zeno_keyboard_sim_io PkgConfig::ZENO_JACK
    LABELS jack
    # Port numbers on a JACK server move whenever any client adds or removes
    # ports: tests that list them do not run side by side.
    PROPERTIES FIXTURES_REQUIRED jack_server RESOURCE_LOCK jack_ports)
endif()
