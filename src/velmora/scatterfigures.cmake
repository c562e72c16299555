# Scatter figures layer: the scatter elements (vlmfig/artist), their editors
# (figureeditwidget/artistsetter) and the scatter family of figure builders
# (vlmfig/ploter), and the 3-D figures (surface, wireframe, 3-D line and scatter:
# their elements and builders), on the figure builders.
velmora_add_library(velmora_scatterfigures
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmline3d.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmline3d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmscatter3d.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmscatter3d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmsurface.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmsurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmwireframe.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmwireframe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/surface3Dchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/surface3Dchart.cpp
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
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/ellipseconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/ellipseconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterlabelconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterlabelconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/scattereditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/ellipseeditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/scatterlabeleditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/scatterHstgeditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/sckdeeditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterhstgconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterhstgconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/sckdeconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/sckdeconfig2.h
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
# The editors' form classes are bases of the editors, so their headers are public.
set(VELMORA_SCATTERFIGURES_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_scatterfigures_autogen")
set_target_properties(velmora_scatterfigures PROPERTIES
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui"
  AUTOGEN_BUILD_DIR "${VELMORA_SCATTERFIGURES_AUTOGEN}")
target_include_directories(velmora_scatterfigures PUBLIC "${VELMORA_SCATTERFIGURES_AUTOGEN}/include")
# The scatter, ellipse, labelled-scatter, scatter-with-histograms and density-scatter
# editors on their own (scatterkdeconfig the kind "scatterkde2", sckdeconfig "scatterkde").
foreach(_editor scatterconfig ellipseconfig scatterlabelconfig scatterhstgconfig scatterkdeconfig sckdeconfig)
  add_executable(velmora_${_editor}
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/${_editor}_main.cpp)
  target_link_libraries(velmora_${_editor} PRIVATE velmora_scatterfigures)
  set_target_properties(velmora_${_editor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endforeach()
# The kernel sum of the density scatter uses vectorised exponentials.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/kdekernel.cpp
  PROPERTIES COMPILE_OPTIONS "-O3;-ffast-math;-fopenmp-simd")
