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
  DEPS velmora_figureelements velmora_figurewindow velmora_data velmora_h5 Qt6::Widgets)
