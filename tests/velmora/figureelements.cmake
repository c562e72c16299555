# The data elements of the figures: drawing against reference values, records,
# restyling and its rollback, the figure file and project round trips, copies, and
# the editing hooks.
velmora_add_test(test_figureelements
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/elementfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmline2d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmlinewithshade_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmstem_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/editing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmpattern_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/axesparmsetter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/lineyoffsetconfig_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/errorbarconfig_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/editortable_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/figureoptions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/axesmarginalconfig_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/axesconfig_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/legendfollow_test.cpp
  DEPS velmora_figureelements Qt6::Test)

# The line kinds in a project of the main window.
velmora_add_test(test_figureelements_project
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/elementproject_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figureelements velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders a figure of the line kinds and their settings dialogs for looking at them:
# figureelements_preview <out-prefix> [--chinese | --switch] [--theme <name>]
add_executable(figureelements_preview ${CMAKE_CURRENT_LIST_DIR}/figureelements/figureelements_preview.cpp)
target_link_libraries(figureelements_preview PRIVATE velmora_figureelements velmora_config velmora_resources)

# Renders the axes settings dialog and the figure options for looking at them:
# axesparmsetter_preview <out-prefix> [--chinese] [--theme <name>]
add_executable(axesparmsetter_preview ${CMAKE_CURRENT_LIST_DIR}/figureelements/axesparmsetter_preview.cpp)
target_link_libraries(axesparmsetter_preview PRIVATE velmora_figureelements velmora_config velmora_resources)
