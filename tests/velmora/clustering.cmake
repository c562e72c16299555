# The clustering engine against scikit-learn's labels on reference data
# (clustering/reference/make_reference.py), the families on hand-checked points and
# HDBSCAN on planted clusters.
velmora_add_test(test_clustering
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clustering/engine_test.cpp
  DEPS velmora_clustering)
target_include_directories(test_clustering PRIVATE ${CMAKE_CURRENT_LIST_DIR}/clustering)
