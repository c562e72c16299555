# The statistical figure window and its builders, and the special figures.
velmora_add_test(test_statfigures
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/statwindow_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/summaryfigure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/displot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/statbuilders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/axeswizard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/customplot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/themelanguage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/unreadablemath_test.cpp
  DEPS velmora_statfigures velmora_figurecatalog Qt6::Test)

# Renders the distribution figure, its dialog and the summary figure for looking at
# them: statfigures_preview <out-prefix> [--chinese]
add_executable(statfigures_preview ${CMAKE_CURRENT_LIST_DIR}/statfigures/statfigures_preview.cpp)
target_link_libraries(statfigures_preview PRIVATE velmora_statfigures velmora_resources velmora_config)

# The distribution figure from a table selection in the main window, saved in a
# project and reopened.
velmora_add_test(test_statfigures_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/statroad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statfigures/customroad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders the axes wizard's pages and a custom grid figure for looking at them:
# specialfig_preview <out-prefix> [--chinese] [--theme <name>]
add_executable(specialfig_preview ${CMAKE_CURRENT_LIST_DIR}/statfigures/specialfig_preview.cpp)
target_link_libraries(specialfig_preview PRIVATE velmora_statfigures velmora_resources velmora_config Qt6::Test)

# The figure editors', the clustering, baseline and recurrence-plot set-up and the
# raw-data export's forms: translated list items, sizes, creation order.
velmora_add_test(test_formtexts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/forms/formtexts_test.cpp
  DEPS velmora_statfigures velmora_toolbox velmora_config Qt6::Test)
set_target_properties(test_formtexts PROPERTIES
  AUTOUIC_SEARCH_PATHS "${PROJECT_SOURCE_DIR}/src/velmora/apps/visualization/vlmfig/base;${PROJECT_SOURCE_DIR}/src/velmora/apps/visualization/figureeditwidget/ui/artistui;${PROJECT_SOURCE_DIR}/src/velmora/apps/visualization/figureeditwidget/ui/mpltools;${PROJECT_SOURCE_DIR}/src/velmora/widget/daravevevidazod/nptbdialog;${PROJECT_SOURCE_DIR}/src/velmora/apps/clustering;${PROJECT_SOURCE_DIR}/src/velmora/widget/vlmdatawidget/sampledataui")

# Renders the superlet map, a power spectrum, a histogram with its fit and the summary
# figure for looking at their labels: figlayout_preview <out-prefix> [--chinese] [--theme NAME]
add_executable(figlayout_preview ${CMAKE_CURRENT_LIST_DIR}/statfigures/figlayout_preview.cpp)
target_link_libraries(figlayout_preview PRIVATE velmora_statfigures velmora_resources velmora_config)

# Renders the statistical dialogs, the wizard, the pie options, the line setting and a
# message box for looking at them: themelanguage_preview <out-prefix> [--chinese] [--theme NAME]
add_executable(themelanguage_preview ${CMAKE_CURRENT_LIST_DIR}/statfigures/themelanguage_preview.cpp)
target_link_libraries(themelanguage_preview PRIVATE velmora_statfigures velmora_resources velmora_config velmora_chrome)
