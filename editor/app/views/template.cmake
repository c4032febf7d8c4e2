# The template editor view.
target_sources(zeno_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplate.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplateForm.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplateForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplatePopups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplateKnobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorTemplateBank.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralMidiNames.h
  ${CMAKE_CURRENT_LIST_DIR}/GeneralMidiNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormText.h
  ${CMAKE_CURRENT_LIST_DIR}/FormText.cpp)
