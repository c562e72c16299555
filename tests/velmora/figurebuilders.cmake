# The figure builders: each builder drawn from real columns, its axes, elements and
# drawn data, and its figure written to a file and read back.
velmora_add_test(test_figurebuilders
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurebuilders/builderfixture.h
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
  DEPS velmora_figurebuilders Qt6::Test)
target_include_directories(test_distribution PRIVATE ${CMAKE_CURRENT_LIST_DIR}/figureelements
  ${CMAKE_CURRENT_LIST_DIR}/figurebuilders)

# Every distribution figure type from a table selection in the main window, edited,
# saved in a project and reopened; a column without values named in the box.
velmora_add_test(test_distribution_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/distribution/distroad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders every distribution figure, the builders' questions and the settings dialogs
# for looking at them: distribution_preview <out-prefix> [--chinese]
add_executable(distribution_preview ${CMAKE_CURRENT_LIST_DIR}/distribution/distribution_preview.cpp)
target_link_libraries(distribution_preview PRIVATE velmora_figurebuilders velmora_resources velmora_config)
