# The figure builders: each builder drawn from real columns, its axes, elements and
# drawn data, and its figure written to a file and read back.
velmora_add_test(test_figurebuilders
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurebuilders/builderfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/figurebuilders/questionfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/figurebuilders/stackevent_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurebuilders/linebuilders_test.cpp
  DEPS velmora_figurebuilders Qt6::Test)

# Renders every line-family figure and the builders' questions for looking at them:
# figurebuilders_preview <out-prefix> [--chinese]
add_executable(figurebuilders_preview ${CMAKE_CURRENT_LIST_DIR}/figurebuilders/figurebuilders_preview.cpp)
target_link_libraries(figurebuilders_preview PRIVATE velmora_figurebuilders velmora_resources velmora_config)

# The distribution figures: the bar, pie, stacked-area, box, violin, density, event
# and histogram elements against NumPy, matplotlib, SciPy and seaborn, their records,
# the figure file, copies and settings dialogs, and the builders.
velmora_add_test(test_distribution
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/distribution/distfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/distribution/bars_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/stats_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/dists_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/builders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/histoeditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/boxviolineditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/eventeditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/polygoneditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/barconfig_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/bareditorform_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/distribution/editorlanguage_test.cpp
  DEPS velmora_figurebuilders Qt6::Test)
# The grouped-bar form no editor stands on yet is built by the test itself.
set_target_properties(test_distribution PROPERTIES
  AUTOUIC_SEARCH_PATHS "${PROJECT_SOURCE_DIR}/src/velmora/apps/visualization/figureeditwidget/ui/artistui")
target_include_directories(test_distribution PRIVATE ${CMAKE_CURRENT_LIST_DIR}/figureelements
  ${CMAKE_CURRENT_LIST_DIR}/figurebuilders)

# The grid figures: contour, filled-contour and image elements, their records, the
# figure file and copies, and their builders from a sheet.
velmora_add_test(test_gridfigures
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/contours_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/meshes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/heatmap_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/image_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/overlaysettings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/hist2d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/framehstg_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/hist2deditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/gridfigeditors_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/elementstore_test.cpp
  DEPS velmora_figurebuilders Qt6::Test)
target_include_directories(test_gridfigures PRIVATE ${CMAKE_CURRENT_LIST_DIR}/figureelements
  ${CMAKE_CURRENT_LIST_DIR}/figurebuilders ${CMAKE_CURRENT_LIST_DIR}/distribution)

# Every distribution figure type from a table selection in the main window, edited,
# saved in a project and reopened; a column without values named in the box.
velmora_add_test(test_distribution_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/distribution/distroad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Every grid figure type from a table selection in the main window, restyled, saved
# in a project and reopened.
velmora_add_test(test_gridfigures_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gridfig/gridroad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders every distribution figure, the builders' questions and the settings dialogs
# for looking at them: distribution_preview <out-prefix> [--chinese] [--theme NAME]
add_executable(distribution_preview ${CMAKE_CURRENT_LIST_DIR}/distribution/distribution_preview.cpp)
target_link_libraries(distribution_preview PRIVATE velmora_figurebuilders velmora_resources velmora_config)

# Renders every grid figure for looking at it: gridfig_preview <out-prefix> [--chinese] [--theme NAME]
add_executable(gridfig_preview ${CMAKE_CURRENT_LIST_DIR}/gridfig/gridfig_preview.cpp)
target_link_libraries(gridfig_preview PRIVATE velmora_figurebuilders velmora_resources velmora_config)
target_include_directories(gridfig_preview PRIVATE ${CMAKE_CURRENT_LIST_DIR}/distribution)
