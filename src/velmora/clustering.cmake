# Clustering engine (velmora.apps.clustering.vlmcluster): the nine clustering methods
# as plain functions over row-major points, one file per family, and the engine that
# standardises a request's points and runs the chosen method. No widgets: it runs on
# the clustering window's worker thread.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
set(_cl ${CMAKE_CURRENT_LIST_DIR}/apps/clustering)
velmora_add_library(velmora_clustering
  SOURCES
    ${_cl}/points.h ${_cl}/points.cpp
    ${_cl}/neighbors.h ${_cl}/neighbors.cpp
    ${_cl}/kmeans.h ${_cl}/kmeans.cpp
    ${_cl}/dbscan.h ${_cl}/dbscan.cpp
    ${_cl}/optics.h ${_cl}/optics.cpp
    ${_cl}/hdbscan.h ${_cl}/hdbscan.cpp
    ${_cl}/meanshift.h ${_cl}/meanshift.cpp
    ${_cl}/mixture.h ${_cl}/mixture.cpp
    ${_cl}/spectral.h ${_cl}/spectral.cpp
    ${_cl}/vlmcluster.h ${_cl}/vlmcluster.cpp
  DEPS velmora_core velmora_datasets Qt6::Core
  PRIVATE_DEPS velmora_dsp Eigen3::Eigen)
# The distance loops are the engine's time.
set_source_files_properties(${_cl}/neighbors.cpp ${_cl}/kmeans.cpp ${_cl}/dbscan.cpp ${_cl}/optics.cpp
  ${_cl}/hdbscan.cpp ${_cl}/meanshift.cpp ${_cl}/mixture.cpp ${_cl}/spectral.cpp
  PROPERTIES COMPILE_OPTIONS "-O3")
