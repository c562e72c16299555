# Pre-processing of traces: the baseline estimator (velmora.apps.preprocessing.baseline).
velmora_add_library(velmora_preprocessing
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/preprocessing/baseline.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/preprocessing/baseline.cpp
  DEPS velmora_core velmora_baseline velmora_dsp Qt6::Core)
