# Figure setup layer: the figure setup model of every figure window
# (velmora.apps.visualization.vlmfig.base.figuresetuprw), its "Scale Factor" tick
# formatter (tickformatter), the marker path table (drawmarkpaths) and the engine's
# refusals in the interface's language (enginewords), on the figure engine. No
# widgets: the window's canvas is reached through FigureSetupOwner.
velmora_add_library(velmora_figuresetup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figuresetuprw.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figuresetuprw.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/tickformatter.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/tickformatter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/drawmarkpaths.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/drawmarkpaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/enginewords.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/enginewords.cpp
  DEPS velmora_core velmora_model velmora_plot velmora_plotcore Qt6::Core Qt6::Gui)
