# Sample tables for new sheets (figure samples, built-in data sets with the example
# tables compiled in) and random samples of named distributions. Widget-free.
pkg_check_modules(VELMORA_DATASETS_GSL REQUIRED IMPORTED_TARGET gsl)
velmora_add_library(velmora_datasets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/randomstate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/figuresamples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/distribution.cpp
  DEPS velmora_core velmora_frame velmora_tabular velmora_model Qt6::Core
  PRIVATE_DEPS PkgConfig::VELMORA_DATASETS_GSL)
qt_add_resources(velmora_datasets vlmdatas
  PREFIX "/velmora/fileio/datasets/vlmdatas"
  BASE ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/vlmdatas
  FILES ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/vlmdatas/ivcurve.csv
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/vlmdatas/nanoporeevents.csv
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datasets/vlmdatas/spectrumbands.csv)
