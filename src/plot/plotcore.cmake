# Colours, colour maps, normalisations, tick locators and formatters of the figure
# engine. The colormaps_*.cpp files are generated data tables.
velmora_add_library(velmora_plotcore
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/colors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ticker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colormaps_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/colormaps_names.cpp
  DEPS velmora_core Qt6::Gui)
