# The stand-alone SPE converter: text tables, spectrum images and map images (drawn by
# the figure engine), arrays and the reference-spectra table. Widget-free.
velmora_add_library(velmora_speconvert
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fileio/datafileio/speconvert.cpp
  DEPS velmora_core velmora_fileio velmora_plot Qt6::Core Qt6::Gui)
