# The template editor view, offscreen, on the real memory with a stand-in
# window; one test takes it on line to the simulator's keyboard over the
# virtual MIDI service.
zeno_gtest(NAME app_template_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TemplateStandInWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/TemplateViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplatePopupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplateKnobTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplateSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TemplateOnLineTest.cpp
  LIBS zeno_editor Qt6::Test GTest::gtest zeno_keyboard_sim)
