# The signal model of the nanopore toolbox: the trace with its signals and their result
# tables, the ".vlmmd" model file, exports, PSD, STFT and the recurrence plot, and the two
# Qt item models over it. No widgets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MATIO REQUIRED IMPORTED_TARGET matio)
set(_sm ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod)
velmora_add_library(velmora_signalmodel
  SOURCES
    ${_sm}/nanoporestore.h ${_sm}/nanoporestore.cpp
    ${_sm}/manualtablestore.h ${_sm}/manualtablestore.cpp
  DEPS velmora_core velmora_frame velmora_h5 velmora_dsp velmora_zip velmora_config Qt6::Gui
  PRIVATE_DEPS PkgConfig::MATIO)
