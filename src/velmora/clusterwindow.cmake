# Clustering window (velmora.apps.clustering): the clustering form, the window base
# with its method pages, parameter readers and labelled-scatter figure, the tool window
# that fits on a worker thread and records and applies result sheets, and the
# cluster-parameter dialog with its form. Linked by app.
set(_cl ${CMAKE_CURRENT_LIST_DIR}/apps/clustering)
velmora_add_library(velmora_clusterwindow
  SOURCES
    ${_cl}/clusterlayout.ui
    ${_cl}/vlmclusterpanel.h ${_cl}/vlmclusterpanel.cpp
    ${_cl}/vlmclusterentry.h ${_cl}/vlmclusterentry.cpp
    ${_cl}/classifier.ui ${_cl}/classifier.h ${_cl}/classifier.cpp
    ${_cl}/classifierparamset.h ${_cl}/classifierparamset.cpp
  DEPS velmora_clustering velmora_scatterfigures velmora_figurecatalog velmora_data Qt6::Widgets Qt6::Concurrent)
set(VELMORA_CLUSTERWINDOW_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_clusterwindow_autogen")
set_target_properties(velmora_clusterwindow PROPERTIES AUTOGEN_BUILD_DIR "${VELMORA_CLUSTERWINDOW_AUTOGEN}")
target_include_directories(velmora_clusterwindow PUBLIC "${VELMORA_CLUSTERWINDOW_AUTOGEN}/include")
# The cluster-parameter form lives in a namespace of its own; its texts keep the context "Dialog".
set_source_files_properties(${_cl}/classifier.ui PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::classifier::formText")
