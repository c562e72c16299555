# The nanopore toolbox's batch runner (velmora.widget.daravevevidazod.toolwithworker):
# the event analysis, the cutting and the IDMS run over a snapshot of a toolbox's signal
# model on a worker thread, their results handed back to be applied in one step. No
# widgets.
set(_tw ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod)
velmora_add_library(velmora_toolboxbatch
  SOURCES
    ${_tw}/toolwithworker.h ${_tw}/toolwithworker.cpp
  DEPS velmora_signalmodel velmora_eventanalysis velmora_signalfrequency Qt6::Core)
