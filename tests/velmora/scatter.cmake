# The scatter family of figures: the scatter elements against matplotlib, their
# records, restyling and its rollback, copies, the settings dialog, the builders and
# their figures written to a figure file and read back; a stored record the drawing
# refuses keeps the element, for every kind styled through a record of its own.
velmora_add_test(test_scatter
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scatter/vlmscatter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scatter/vlmscatterkde_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scatter/scatterbuilders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scatter/scattereditors_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scatter/sckdeeditor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scatter/refusedrecord_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scatter/elementdialogs_test.cpp
  DEPS velmora_scatterfigures Qt6::Test)
target_include_directories(test_scatter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/figurebuilders
  ${CMAKE_CURRENT_LIST_DIR}/figureelements ${CMAKE_CURRENT_LIST_DIR}/distribution)

# Every scatter figure type from a table selection in the main window, edited, saved
# in a project and reopened.
velmora_add_test(test_scatter_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scatter/scatterroad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders every scatter figure and the settings dialogs for looking at them:
# scatter_preview <out-prefix> [--chinese]
add_executable(scatter_preview ${CMAKE_CURRENT_LIST_DIR}/scatter/scatter_preview.cpp)
target_link_libraries(scatter_preview PRIVATE velmora_scatterfigures velmora_resources velmora_config)

# Density scatters of many points: the worker, its progress dialog and Cancel.
velmora_add_test(test_scatter_worker
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scatter/kdeworker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# The 3-D figures: the surface, wireframe, 3-D line and 3-D scatter elements, their
# records, the figure file and copies, and their builders.
velmora_add_test(test_fig3d
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fig3d/points3d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fig3d/sheets3d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fig3d/builders3d_test.cpp
  DEPS velmora_figurecatalog velmora_scatterfigures Qt6::Test)
target_include_directories(test_fig3d PRIVATE ${CMAKE_CURRENT_LIST_DIR}/figureelements
  ${CMAKE_CURRENT_LIST_DIR}/figurebuilders ${CMAKE_CURRENT_LIST_DIR}/distribution)

# Every 3-D figure type from a table selection in the main window, restyled, saved in
# a project and reopened.
velmora_add_test(test_fig3d_road
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fig3d/fig3droad_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders every 3-D figure for looking at it: fig3d_preview <out-prefix> [--chinese] [--dark]
add_executable(fig3d_preview ${CMAKE_CURRENT_LIST_DIR}/fig3d/fig3d_preview.cpp)
target_link_libraries(fig3d_preview PRIVATE velmora_scatterfigures velmora_resources velmora_config)
target_include_directories(fig3d_preview PRIVATE ${CMAKE_CURRENT_LIST_DIR}/distribution)
