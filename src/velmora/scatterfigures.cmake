# Scatter figures layer: the scatter elements (vlmfig/artist), their editors
# (figureeditwidget/artistsetter) and the scatter family of figure builders
# (vlmfig/ploter), on the figure builders.
velmora_add_library(velmora_scatterfigures
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmscatter.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmscatter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmscatterkde.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmscatterkde.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/kdedensity.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/kdedensity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/kdekernel.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/kdekernel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/scatterkinds.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/scatterkinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterchartkde.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterchartkde.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterHstg.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterHstg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterwithtags.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterwithtags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmellipse.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmellipse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/ellipsechart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/ellipsechart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/scatterchart.cpp
  DEPS velmora_figurebuilders velmora_figureelements velmora_figurewindow velmora_plot velmora_h5 Qt6::Widgets
       Qt6::Concurrent)
# The kernel sum of the density scatter uses vectorised exponentials.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/kdekernel.cpp
  PROPERTIES COMPILE_OPTIONS "-O3;-ffast-math;-fopenmp-simd")
