# Figure window layer: what every figure window answers (figuredocument), the window of
# every 2-D figure (figure2dbase) with its form and element tree (figwidget), the figure
# toolbar of every figure window (figtoolbar, with its subplot dialog), the
# overlay elements and their registry (artistobj) and the overlay dialogs, on the
# figure setup model and the engine's canvas.
velmora_add_library(velmora_figurewindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figcanvas.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figuredocument.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figuredocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figwidget.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figwidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/artistobj.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/artistobj.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/overlaydialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/overlaydialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/axiseditor.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/artistfoundation.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui/figureparam.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/figtoolbar.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/figtoolbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/subplottool.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figure2dbase.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figure2dbase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figurefile.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/base/figurefile.cpp
  DEPS velmora_figuresetup velmora_plotcanvas velmora_chrome velmora_model velmora_config velmora_resources velmora_h5
       velmora_stylepickers
       Qt6::Widgets)
set(VELMORA_FIGUREWINDOW_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_figurewindow_autogen")
set_target_properties(velmora_figurewindow PROPERTIES AUTOGEN_BUILD_DIR "${VELMORA_FIGUREWINDOW_AUTOGEN}")
target_include_directories(velmora_figurewindow PUBLIC "${VELMORA_FIGUREWINDOW_AUTOGEN}/include")

# The style pickers, the text dialog, the figure save and export dialogs and the
# infinite line and span dialogs, with their forms.
target_sources(velmora_figurewindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/drawtextnote.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/fontbase.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/figurestore.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/figureexport.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/infinitylinewindow.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools/infspanwindow.ui
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/colorbutton.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/colorbutton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/drawfontdlg.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/drawfontdlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/drawtextset.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/drawtextset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/figurestoring.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/figurestoring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/figureexport.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/figureexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/inflineparam.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/inflineparam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/infspanparam.h
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/mpltool/infspanparam.cpp)
set_property(TARGET velmora_figurewindow APPEND PROPERTY AUTOUIC_SEARCH_PATHS
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/mpltools
  ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget/ui/artistui)
