# The signal model of the nanopore toolbox: the trace with its signals and their result
# tables, the ".vlmmd" model file, exports, PSD, STFT and the recurrence plot, and the two
# Qt item models over it. No widgets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MATIO REQUIRED IMPORTED_TARGET matio)
set(_sm ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod)
velmora_add_library(velmora_signalmodel
  SOURCES
    ${_sm}/nanoporestore.h ${_sm}/nanoporestore.cpp
    ${_sm}/manualtablestore.h ${_sm}/manualtablestore.cpp
  DEPS velmora_core velmora_frame velmora_h5 velmora_dsp velmora_zip velmora_config velmora_plot Qt6::Gui
  PRIVATE_DEPS PkgConfig::MATIO)

# The event viewer of an analysis's Table item on its plain full-window form (of the
# style pickers), and the second analysis-parameter form, beside the analysis
# parameter dialog.
target_sources(velmora_extraction PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/widget/vlmdatawidget/samplerecordsignalview.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/vlmdatawidget/samplerecordsignalview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widget/vlmdatawidget/gapsampledgraph.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/vlmdatawidget/gapsampledgraph.cpp
    ${_sm}/nptbdialog/paramfetch.h ${_sm}/nptbdialog/paramfetch.cpp ${_sm}/nptbdialog/paramfetch.ui)
# The second form's class lives in namespace velmora::paramfetch; its texts keep the context "Dialog".
set_source_files_properties(${_sm}/nptbdialog/paramfetch.ui PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::paramfetch::formText")
target_link_libraries(velmora_extraction PUBLIC velmora_signalmodel velmora_stylepickers QCustomPlotQt6::QCustomPlotQt6)
# The viewer's overview is drawn from min/max pyramids of the fit data's columns.
target_link_libraries(velmora_extraction PRIVATE velmora_trace)
target_compile_definitions(velmora_extraction PUBLIC QCUSTOMPLOT_USE_LIBRARY)
