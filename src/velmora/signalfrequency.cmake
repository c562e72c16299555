# Signal-frequency tools the channel conditioning calls: the IIR filter of the filter
# dialog (velmora.apps.signalfrequency.filter) and the non-local-means denoiser
# (velmora.apps.signalfrequency.ephys_nlm), and the superlet map of the toolbox
# (velmora.apps.signalfrequency.superlets), all on the signal kit.
velmora_add_library(velmora_signalfrequency
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/filter.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/ephys_nlm.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/ephys_nlm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/superlets.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/superlets.cpp
  DEPS velmora_core velmora_dsp Qt6::Core)
