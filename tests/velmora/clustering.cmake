# The clustering engine against scikit-learn's labels on reference data
# (clustering/reference/make_reference.py), the families on hand-checked points and
# HDBSCAN on planted clusters.
velmora_add_test(test_clustering
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clustering/engine_test.cpp
  DEPS velmora_clustering)
target_include_directories(test_clustering PRIVATE ${CMAKE_CURRENT_LIST_DIR}/clustering)
# (A limit of the worker pool in one test.)
find_package(TBB REQUIRED)
target_link_libraries(test_clustering PRIVATE TBB::tbb)

# The clustering window and the cluster-parameter dialog through their widgets.
velmora_add_test(test_clusterwindow
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clustering/window_test.cpp
  DEPS velmora_clusterwindow velmora_config Qt6::Test)

# The clustering entrance of the main window on a table window.
velmora_add_test(test_clusterentrance
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/clustering/entrance_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders the clustering window and the cluster-parameter dialog for looking at them:
# cluster_preview <out-prefix> [--chinese] [--dark]
add_executable(cluster_preview ${CMAKE_CURRENT_LIST_DIR}/clustering/cluster_preview.cpp)
target_link_libraries(cluster_preview PRIVATE velmora_clusterwindow velmora_resources velmora_config)
