# The list view and the pop-up choice list and tree.
target_sources(zeno_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CListView.h ${CMAKE_CURRENT_LIST_DIR}/CListView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPopupList.h ${CMAKE_CURRENT_LIST_DIR}/CPopupList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPopupListWidget.h ${CMAKE_CURRENT_LIST_DIR}/CPopupListWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPopupTree.h ${CMAKE_CURRENT_LIST_DIR}/CPopupTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPopupTreeWidget.h ${CMAKE_CURRENT_LIST_DIR}/CPopupTreeWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopupPlacement.h ${CMAKE_CURRENT_LIST_DIR}/PopupPlacement.cpp)
