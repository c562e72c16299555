# Plot catalogue layer: the tables that resolve plot actions to figure types and figure
# types to their builders (figurecatalog), the figure entrance that draws and titles a
# builder window (figureentry), and the element registry with its factories
# (vlmfig/figureobjsets), which teaches the figure window's reader the element kinds;
# the power-spectrum figure of a sampled signal's cursor range (vlmfig/ploter/psdchart).
velmora_add_library(velmora_figurecatalog
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/figureobjsets.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/figureobjsets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/psdchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/psdchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figurecatalog.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figurecatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureentry.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureentry.cpp
  DEPS velmora_statfigures velmora_scatterfigures velmora_figurebuilders velmora_figureelements velmora_figurewindow velmora_data velmora_dsp Qt6::Widgets)
