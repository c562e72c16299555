# Style pickers layer: the pickers and set-up dialogs the figure elements and their
# editors open (colour normalisation, listed colours, the heatmap, colour-mesh, PSD and
# box-plot set-up, the one-row value table) with their Designer forms, and the forms
# of the figure editor, the colour selector, the plain full-window canvas form and the
# custom layout wizard.
set(_fe ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget)
velmora_add_library(velmora_stylepickers
  SOURCES
    ${_fe}/ui/mpltools/drawnormedit.ui ${_fe}/ui/mpltools/drawnormedit.h ${_fe}/ui/mpltools/drawnormedit.cpp
    ${_fe}/mpltool/drawnorm.h ${_fe}/mpltool/drawnorm.cpp
    ${_fe}/mpltool/numberspinbox.h ${_fe}/mpltool/numberspinbox.cpp
    ${_fe}/ui/mpltools/listedcolour.ui ${_fe}/ui/mpltools/listedcolour.h
    ${_fe}/mpltool/drawListedColour.h ${_fe}/mpltool/drawListedColour.cpp
    ${_fe}/ui/mpltools/heatmapdlg.ui ${_fe}/ui/mpltools/heatmapdlg.h
    ${_fe}/mpltool/heatmapparam.h ${_fe}/mpltool/heatmapparam.cpp
    ${_fe}/ui/mpltools/drawpsd.ui ${_fe}/ui/mpltools/drawpsd.h ${_fe}/ui/mpltools/drawpsd.cpp
    ${_fe}/mpltool/drawpsdparam.h ${_fe}/mpltool/drawpsdparam.cpp
    ${_fe}/ui/mpltools/boxchartinit.ui ${_fe}/ui/mpltools/boxchartinit.h
    ${_fe}/mpltool/artistparamkit.h ${_fe}/mpltool/artistparamkit.cpp
    ${_fe}/mpltool/listtableeditor.h ${_fe}/mpltool/listtableeditor.cpp
    ${_fe}/ui/mpltools/figureeditor.ui ${_fe}/ui/mpltools/figureeditor.h
    ${_fe}/ui/mpltools/drawcolorform.ui ${_fe}/ui/mpltools/drawcolorform.h
    ${_fe}/ui/artistui/canvasfoundation.ui ${_fe}/ui/artistui/canvasfoundation.h
    ${_fe}/ui/customui/custompicture.ui ${_fe}/ui/customui/custompicture.h
  DEPS velmora_plotcanvas velmora_plot velmora_dsp velmora_config velmora_resources Qt6::Widgets)
# The forms' classes are bases of the dialogs, so their headers are public.
set(VELMORA_STYLEPICKERS_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_stylepickers_autogen")
set_target_properties(velmora_stylepickers PROPERTIES AUTOGEN_BUILD_DIR "${VELMORA_STYLEPICKERS_AUTOGEN}")
target_include_directories(velmora_stylepickers PUBLIC "${VELMORA_STYLEPICKERS_AUTOGEN}/include")
# The two forms named Ui_Dialog live in namespaces of their own; their texts keep the
# context "Dialog".
set_source_files_properties(${_fe}/ui/mpltools/drawnormedit.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::drawnormedit::formText")
set_source_files_properties(${_fe}/ui/mpltools/drawpsd.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::drawpsd::formText")
# The slider's link to its value label reaches the overloaded setNum by its signature.
set_source_files_properties(${_fe}/ui/mpltools/drawcolorform.ui PROPERTIES AUTOUIC_OPTIONS "--connections;string")
# The figure elements and their editors open the pickers.
target_link_libraries(velmora_figureelements PUBLIC velmora_stylepickers)

# The listed colour picker and the value table on their own.
foreach(_demo drawListedColour listtableeditor)
  add_executable(velmora_${_demo} ${_fe}/mpltool/${_demo}_main.cpp)
  target_link_libraries(velmora_${_demo} PRIVATE velmora_stylepickers)
  set_target_properties(velmora_${_demo} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endforeach()

# The line setting dialog stands on the line editor form and its colour rows, so it
# goes with the element editors.
target_sources(velmora_figureelements PRIVATE
  ${_fe}/mpltool/DialogLineConfig.h ${_fe}/mpltool/DialogLineConfig.cpp)
