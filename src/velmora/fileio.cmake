# Import front end and measurement file readers, without widgets: the text import
# wizard they run is handed in by the main window (app.cmake).
velmora_add_library(velmora_fileio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fileio/fileunifiedgateway.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/xdatrw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/tdmsrw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/puredatarw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/specreader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/speio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/axonio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/mappedinput.cpp
  DEPS velmora_core velmora_frame velmora_data velmora_model velmora_h5 velmora_config velmora_tdms velmora_tabular Qt6::Core)
