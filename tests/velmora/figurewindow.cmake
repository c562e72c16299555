# The figure window: tree, canvas editing, clipboards, the figure file, and figures in
# the main window's projects.
velmora_add_test(test_figurewindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figurewindow_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figurefile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figureproject_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figureedits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figurerestore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/overlaykinds_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/navigation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurewindow velmora_app velmora_start velmora_tabular velmora_tdms Qt6::Svg Qt6::Test)

# Renders the figure window and its dialogs for looking at them:
# figurewindow_preview <out-prefix> [--chinese [extra.qm]]
add_executable(figurewindow_preview ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figurewindow_preview.cpp)
target_link_libraries(figurewindow_preview PRIVATE velmora_figurewindow velmora_resources)

# A figure reopened with a note, line and span whose stored records are refused:
# refused_preview <out-prefix> [--chinese] [--dark]
add_executable(refused_preview ${CMAKE_CURRENT_LIST_DIR}/figurewindow/refused_preview.cpp)
target_link_libraries(refused_preview PRIVATE velmora_figurewindow velmora_resources velmora_config)

# The figure window's style pickers, text dialog, save and export dialogs, line and
# span dialogs, and the canvas and axes editors.
velmora_add_test(test_figdialogs
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/figdialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/canvaseditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/axiseditorform_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurewindow/axeseditor_test.cpp
  DEPS velmora_figurewindow velmora_h5 Qt6::Test)
