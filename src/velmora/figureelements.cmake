# Figure elements layer: the data elements of the 2-D figures (the line, the line
# with an error band and the stems, vlmfig/artist) with their editors and the element
# settings dialog (figureeditwidget), on the figure window.
velmora_add_library(velmora_figureelements
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmline2d.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmline2d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmlinewithshade.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmlinewithshade.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmstem.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmstem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmpattern.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmpattern.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/linekinds.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/linekinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineoptions.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineoptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/namedlist.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/namedlist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/lineeditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/lineshadeeditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/stemeditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/lineyoffseteditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/errorbareditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/linexyerroreditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineyoffsetconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineyoffsetconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/linexyerrorconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/linexyerrorconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/stemconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/stemconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.cpp
  DEPS velmora_figurewindow velmora_model velmora_plot velmora_h5 velmora_frame Qt6::Widgets)
# The editors' form classes are bases of the editors, so their headers are public.
set(VELMORA_FIGUREELEMENTS_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_figureelements_autogen")
set_target_properties(velmora_figureelements PROPERTIES
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui"
  AUTOGEN_BUILD_DIR "${VELMORA_FIGUREELEMENTS_AUTOGEN}")
target_include_directories(velmora_figureelements PUBLIC "${VELMORA_FIGUREELEMENTS_AUTOGEN}/include")

# The line, offset-line, band, stem, error-bar and x/y error-line editors on their own.
foreach(_editor lineconfig lineyoffsetconfig lineshadeconfig stemconfig errorbarconfig linexyerrorconfig)
  add_executable(velmora_${_editor}
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/${_editor}_main.cpp)
  target_link_libraries(velmora_${_editor} PRIVATE velmora_figureelements)
  set_target_properties(velmora_${_editor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endforeach()

# The figure options dialog, the figure windows' "Plot Setup", with its form: it hosts
# the axes editor and the element editors of the table above; the marginal-axes editor
# and the two-axis editor with their forms.
target_sources(velmora_figureelements PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mplparamediter/paramedit.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mplparamediter/paramedit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/parameditDialog.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axistickcontrols.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axistickcontrols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/axmargineditor.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axesconfig.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axesconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/twoaxiseditor.ui)
set_property(TARGET velmora_figureelements APPEND PROPERTY AUTOUIC_SEARCH_PATHS
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools)

# The axes editor, the marginal-axes editor and the two-axis editor on their own.
add_executable(velmora_axeseditor
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/axeseditor_main.cpp)
target_link_libraries(velmora_axeseditor PRIVATE velmora_figurewindow)
add_executable(velmora_axesmarginalconfig
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axesmarginalconfig_main.cpp)
target_link_libraries(velmora_axesmarginalconfig PRIVATE velmora_figureelements)
add_executable(velmora_axesconfig
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/artistsetter/axesconfig_main.cpp)
target_link_libraries(velmora_axesconfig PRIVATE velmora_figureelements)
set_target_properties(velmora_axeseditor velmora_axesmarginalconfig velmora_axesconfig PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
