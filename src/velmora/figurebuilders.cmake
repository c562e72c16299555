# Figure builders layer: the line family of figures (lines, error bands, shared-x
# stacks, lines with histograms, twin axes, offset traces, stems, stacked areas,
# event rasters, time-frequency maps) and the data elements only they draw.
velmora_add_library(velmora_figurebuilders
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmdataartist.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmdataartist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmstackpg.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmstackpg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmevchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmevchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmhistpatch.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmhistpatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmimshow.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmimshow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/gridparm.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/gridparm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmcontour.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmcontour.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmcolormesh.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmcolormesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmhist2d.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmhist2d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmframehstg.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmheatmap.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmheatmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmframehstg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/diststats.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/diststats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/recordkit.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/recordkit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmbarpatch.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmbarpatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmpie.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmpie.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmbox.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmviolin.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmviolin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmkdepolygon.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/artist/vlmkdepolygon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/contourchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/contourchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/imshowchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/imshowchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/heatmapchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/heatmapchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/pcolormeshchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/pcolormeshchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/hist2dchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/hist2dchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/framehstg.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/framehstg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/plotterprotocol.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/plotterprotocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/stackchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/stackchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/eventchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/eventchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linehooks.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linehooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linechart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linechart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/lineshadeerror.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/lineshadeerror.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linesharedx.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linesharedx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linewithhstg.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linewithhstg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linewithtwinaxis.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linewithtwinaxis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linewithyshift.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/linewithyshift.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/stemchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/stemchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/timefreqchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/timefreqchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/histochart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/histochart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/piechart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/piechart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/barhchart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/barhchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/histfitlinechart.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/histfitlinechart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/sheetcharts.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/visualization/vlmfig/ploter/sheetcharts.cpp
  DEPS velmora_figureelements velmora_figurewindow velmora_data velmora_h5 Qt6::Widgets)

# The editors of the distribution elements, the lists they edit and the box plot's
# drawing-options dialog, with their forms.
set(VELMORA_FIGUREBUILDERS_UI "${CMAKE_CURRENT_LIST_DIR}/apps/visualization/figureeditwidget")
target_sources(velmora_figurebuilders PRIVATE
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/barpatchsetseditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/barpatcheditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/histfitlineeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/bareditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/pieeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/kdepgeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/polygoneditorv2.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/polygoneditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/editorforms.h
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/editorforms.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/boxeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/violineditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/eventeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/histoeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/piechartIniteditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/pcmeditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/qcseditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/mpltool/colorlist.h
  ${VELMORA_FIGUREBUILDERS_UI}/mpltool/colorlist.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/barpatcheditor.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/barpatcheditor.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/pieconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/pieconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/polygonconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/polygonconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/hist2deditor.ui
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/hist2dconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/hist2dconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/framehstgconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/framehstgconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/boxviolinconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/boxviolinconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/boxconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/boxconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/eventhistconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/eventhistconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/histoconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/histoconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/barconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/barconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/histlinefitconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/histlinefitconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/pcmconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/pcmconfig.cpp
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/contourconfig.h
  ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/contourconfig.cpp)
# The forms named Ui_Dialog and Ui_Form live in namespaces of their own; their texts
# keep the contexts "Dialog" and "Form".
set_source_files_properties(${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/piechartIniteditor.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::piechartIniteditor::formText")
set_source_files_properties(${VELMORA_FIGUREBUILDERS_UI}/ui/artistui/polygoneditorv2.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::polygoneditorv2::formText")
set(VELMORA_FIGUREBUILDERS_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_figurebuilders_autogen")
set_target_properties(velmora_figurebuilders PROPERTIES
  AUTOUIC_SEARCH_PATHS "${VELMORA_FIGUREBUILDERS_UI}/ui/artistui;${VELMORA_FIGUREBUILDERS_UI}/ui/mpltools"
  AUTOGEN_BUILD_DIR "${VELMORA_FIGUREBUILDERS_AUTOGEN}")
target_include_directories(velmora_figurebuilders PUBLIC "${VELMORA_FIGUREBUILDERS_AUTOGEN}/include")
# The histogram-fit line editor on its own (no element kind opens it).
add_executable(velmora_histlinefitconfig ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/histlinefitconfig_main.cpp)
target_link_libraries(velmora_histlinefitconfig PRIVATE velmora_figurebuilders)
set_target_properties(velmora_histlinefitconfig PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
# The one-polygon, 2-D histogram, frame histogram, contour-set, colour-mesh, histogram,
# bar and event-raster editors on their own.
foreach(_editor polygonconfig hist2dconfig framehstgconfig contourconfig pcmconfig histoconfig barconfig eventconfig)
  add_executable(velmora_${_editor} ${VELMORA_FIGUREBUILDERS_UI}/artistsetter/${_editor}_main.cpp)
  target_link_libraries(velmora_${_editor} PRIVATE velmora_figurebuilders)
  set_target_properties(velmora_${_editor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endforeach()
