# The library view.
target_sources(zeno_editor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditorLibrary.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorLibraryForm.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorLibraryForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorLibraryDecide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorLibraryDrag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DragOrigin.h
  ${CMAKE_CURRENT_LIST_DIR}/DragOrigin.cpp)
