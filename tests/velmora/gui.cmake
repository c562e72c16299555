velmora_add_test(test_gui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gui/guienv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/widgets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/catalogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/mainpanel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/appearance_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/tree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/update_test.cpp
  DEPS velmora_gui Qt6::Test Qt6::Network)
