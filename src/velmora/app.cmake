# Main window controller: the main window Velmora on its shell, with the project model,
# file entrances, project files, exports, context menus, memory watch, window state,
# language switching, and the start-up splash.
velmora_add_library(velmora_app
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/velmoragui.h
    ${CMAKE_CURRENT_LIST_DIR}/velmoragui.cpp
  DEPS velmora_gui velmora_model velmora_fileio velmora_config velmora_h5 Qt6::Widgets)
