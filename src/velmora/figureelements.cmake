# Figure elements layer: the data elements of the 2-D figures (the line, the line
# with an error band and the stems, vlmfig/artist) with their editors and the element
# settings dialog (figureeditwidget), on the figure window.
velmora_add_library(velmora_figureelements
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmline2d.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmline2d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/linekinds.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/linekinds.cpp
  DEPS velmora_figurewindow velmora_model velmora_plot velmora_h5 velmora_frame Qt6::Widgets)
