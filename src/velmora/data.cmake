# Data model layer: sheets, measurement objects, workbooks, project.
velmora_add_library(velmora_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmarray.cpp
  DEPS velmora_core velmora_frame Qt6::Core)
