# Statistical figures layer: the statistical figure window (snsfig/figbase) and the
# statistical builders
# (snsfig/ploter), and the special figures (specialfig), on the scatter figures.
set(_fe ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget)
set(_sns ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/snsfig)
set(_special ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/specialfig)
velmora_add_library(velmora_statfigures
  SOURCES
    ${_sns}/figbase/figuresetuprw.h ${_sns}/figbase/figuresetuprw.cpp
    ${_sns}/figbase/statfigurecore.h ${_sns}/figbase/statfigurecore.cpp
    ${_fe}/ui/artistui/statdispeditor.ui
    ${_fe}/artistsetter/statdispconfig.h ${_fe}/artistsetter/statdispconfig.cpp
    ${_sns}/ploter/statdischart.h ${_sns}/ploter/statdischart.cpp
    ${_fe}/ui/artistui/statviolineditor.ui ${_fe}/ui/artistui/statpaireditor.ui
    ${_fe}/artistsetter/statviolinconfig.h ${_fe}/artistsetter/statviolinconfig.cpp
    ${_fe}/artistsetter/statpairconfig.h ${_fe}/artistsetter/statpairconfig.cpp
    ${_sns}/ploter/statviolinchart.h ${_sns}/ploter/statviolinchart.cpp
    ${_sns}/ploter/statpairchart.h ${_sns}/ploter/statpairchart.cpp
    ${_sns}/ploter/statjointchart.h ${_sns}/ploter/statjointchart.cpp
    ${_sns}/ploter/statregchart.h ${_sns}/ploter/statregchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/specialfig/nanoporecatalogfigure.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/specialfig/nanoporecatalogfigure.cpp
    ${_special}/customwidget/axesassembler.h ${_special}/customwidget/axesassembler.cpp
    ${_special}/customdrawfigure.h ${_special}/customdrawfigure.cpp
  DEPS velmora_scatterfigures velmora_figurebuilders velmora_figurewindow velmora_stylepickers velmora_chrome
       velmora_model velmora_config velmora_resources velmora_plot velmora_h5 Qt6::Widgets)
set_target_properties(velmora_statfigures PROPERTIES
  AUTOUIC_SEARCH_PATHS "${_fe}/ui/artistui;${_fe}/ui/mpltools")
# The settings dialogs derive from their forms, so the form headers are public.
set(VELMORA_STATFIGURES_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_statfigures_autogen")
set_target_properties(velmora_statfigures PROPERTIES AUTOGEN_BUILD_DIR "${VELMORA_STATFIGURES_AUTOGEN}")
target_include_directories(velmora_statfigures PUBLIC "${VELMORA_STATFIGURES_AUTOGEN}/include")

# The axes wizard on its own, shown without a parent.
add_executable(velmora_axesassembler ${_special}/customwidget/axesassembler_main.cpp)
target_link_libraries(velmora_axesassembler PRIVATE velmora_statfigures)
set_target_properties(velmora_axesassembler PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
