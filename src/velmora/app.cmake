# Main window controller: the main window Velmora on its shell, with the project model,
# file entrances, project files, exports, context menus, memory watch, window state,
# language switching, and the start-up splash; the text import wizard it hands to
# the table importer (velmora.fileio.importwizard, a dialog kept out of the readers)
# and the question for the sampling rate of a raw sample file (ui/samplingrate).
velmora_add_library(velmora_app
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/velmoragui.h
    ${CMAKE_CURRENT_LIST_DIR}/velmoragui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/consoleworkbook.h
    ${CMAKE_CURRENT_LIST_DIR}/consoleworkbook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/importwizard.h
    ${CMAKE_CURRENT_LIST_DIR}/fileio/importwizard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/importdlg.ui
    ${CMAKE_CURRENT_LIST_DIR}/ui/samplingrate.h
    ${CMAKE_CURRENT_LIST_DIR}/ui/samplingrate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/samplingrate.ui
  DEPS velmora_gui velmora_model velmora_fileio velmora_config velmora_h5 velmora_tabular Qt6::Widgets
    velmora_figurewindow)
