# The skin (pictures drawn from one table, with file overrides), its fonts,
# the application style, and the gallery program that renders them all.
target_sources(zeno_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/skin/Skin.h ${CMAKE_CURRENT_LIST_DIR}/skin/Skin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinTable.h ${CMAKE_CURRENT_LIST_DIR}/skin/SkinTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinDiskCache.h ${CMAKE_CURRENT_LIST_DIR}/skin/SkinDiskCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainter.h ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainterKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin/SkinPainterSurfaces.cpp)
target_sources(zeno_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RemoteEditorStyle.h ${CMAKE_CURRENT_LIST_DIR}/RemoteEditorStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/style/StyleMarks.h ${CMAKE_CURRENT_LIST_DIR}/style/StyleMarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/style/StyleMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/style/StyleScrollBars.cpp)

# zeno-skin-gallery OUTDIR: renders every picture for review. Other areas add
# their shot sections as gallery/<Area>Shots.cpp.
# The shot files register themselves from static objects, so they are
# compiled into the program, never into a library the linker may skip.
zeno_library(NAME zeno_gallery
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gallery/Gallery.h ${CMAKE_CURRENT_LIST_DIR}/gallery/Gallery.cpp
  PUBLIC_LIBS Qt6::Widgets)
file(GLOB ZENO_GALLERY_SHOTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*Shots.cpp)
add_executable(zeno-skin-gallery ${CMAKE_CURRENT_LIST_DIR}/gallery/main.cpp ${ZENO_GALLERY_SHOTS})
target_link_libraries(zeno-skin-gallery PRIVATE zeno_gallery zeno_widgets)
zeno_warnings(zeno-skin-gallery)
