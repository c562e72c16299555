velmora_add_test(test_gui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gui/guienv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/form_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/widgets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/catalogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/mainpanel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/appearance_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/tree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/windowregistry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/update_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmmodel_widgets_test.cpp
  DEPS velmora_gui velmora_plot Qt6::Test Qt6::Network)

# Renders the shell for looking at it (run under Xvfb or the offscreen platform):
# velmora_shell_preview <out.png> [--chinese] [--frameless] [--theme NAME] [--menu OBJECTNAME <menu.png>]
add_executable(velmora_shell_preview ${CMAKE_CURRENT_LIST_DIR}/gui/shell_preview.cpp)
target_link_libraries(velmora_shell_preview PRIVATE velmora_gui Qt6::Test)
