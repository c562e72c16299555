# The event analysis: ADEPT fits of event windows and the detectors that use them.
velmora_add_library(velmora_eventanalysis
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adepttwostate.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adepttwostate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adept.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adept.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod/adepttwostategrad.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod/adepttwostategrad.cpp
  DEPS velmora_core velmora_fit Qt6::Core)
