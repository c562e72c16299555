# Data model layer: sheets, measurement objects, workbooks, project.
velmora_add_library(velmora_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmarray.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmdatastructure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmdata.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmspe.cpp
  DEPS velmora_core velmora_frame velmora_h5 velmora_dsp velmora_preprocessing velmora_signalfrequency Qt6::Core)
