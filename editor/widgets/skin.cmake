# The skin (pictures drawn from one table, with file overrides), its fonts,
# the application style, and the gallery program that renders them all.
target_sources(zeno_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/skin/Skin.h ${CMAKE_CURRENT_LIST_DIR}/skin/Skin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinTable.h ${CMAKE_CURRENT_LIST_DIR}/skin/SkinTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainter.h ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainterKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainterSurfaces.cpp)
