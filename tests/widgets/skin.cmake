# The skin, its fonts, the application style and the gallery program.
zeno_gtest(NAME widgets_skin_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SkinPaintTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinOverrideTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinDiskCacheTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinFontTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StyleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GalleryTest.cpp
  LIBS zeno_widgets zeno_gallery)
add_dependencies(widgets_skin_tests zeno-skin-gallery)
target_compile_definitions(widgets_skin_tests PRIVATE
  ZENO_SKIN_GALLERY="$<TARGET_FILE:zeno-skin-gallery>")
