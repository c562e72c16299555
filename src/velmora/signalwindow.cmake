# The sampled-signal window: the view model, the trace plot on QCustomPlot fed by the
# min/max pyramid, the plot window with its tree, cursors, level lines, playback and
# tool bars, and the document window the main window opens for "sampleData" items.
find_package(QCustomPlotQt6 REQUIRED)
velmora_add_library(velmora_signalwindow
  SOURCES
    widget/vlmdatawidget/samplerecordmodel.cpp
    widget/vlmdatawidget/traceplot.cpp
    widget/vlmdatawidget/samplerecordpanel.cpp
    widget/vlmdatawidget/samplerecordviewer.cpp
    widget/vlmdatawidget/sampledataui/samplerecordviewer.ui
  DEPS velmora_gui velmora_model velmora_data velmora_signalfrequency velmora_trace QCustomPlotQt6::QCustomPlotQt6 Qt6::Widgets Qt6::PrintSupport)
target_compile_definitions(velmora_signalwindow PUBLIC QCUSTOMPLOT_USE_LIBRARY)
# The window's form class is a base of the plot window, so its header is public.
set(VELMORA_SIGNALWINDOW_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_signalwindow_autogen")
set_target_properties(velmora_signalwindow PROPERTIES
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}/widget/vlmdatawidget/sampledataui"
  AUTOGEN_BUILD_DIR "${VELMORA_SIGNALWINDOW_AUTOGEN}")
target_include_directories(velmora_signalwindow PUBLIC "${VELMORA_SIGNALWINDOW_AUTOGEN}/include")
# The main window controller registers the window for "sampleData" items.
target_link_libraries(velmora_app PRIVATE velmora_signalwindow)

# The conditioning tools: their parameter dialogs and the previews, applied on workers.
target_sources(velmora_signalwindow PRIVATE
  widget/vlmdatawidget/samplerecordkit.cpp
  widget/vlmdatawidget/signaltools.cpp)
target_link_libraries(velmora_signalwindow PUBLIC velmora_dsp Qt6::Concurrent)
# The baseline fit dialog's form.
target_sources(velmora_signalwindow PRIVATE
  widget/vlmdatawidget/sampledataui/baselineadjust.ui)
# The tool-dialog module started by itself shows the baseline fit dialog.
add_executable(velmora_samplerecordkit widget/vlmdatawidget/samplerecordkit_main.cpp)
target_link_libraries(velmora_samplerecordkit PRIVATE velmora_signalwindow)
set_target_properties(velmora_samplerecordkit PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# Expressions, joined sweeps, the IV channel choice, the sampling-rate question, and the
# cursor range sent to a Table item, a MATLAB file or a sound played through Qt Multimedia.
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)
target_sources(velmora_signalwindow PRIVATE
  widget/vlmdatawidget/sampledataui/datacomputeexpr.ui
  widget/vlmdatawidget/sampledataui/ivsetparam.ui
  widget/vlmdatawidget/sampledataui/dataspan.ui
  widget/vlmdatawidget/sampledataui/samplerate.ui
  widget/vlmdatawidget/signaltransfer.cpp
  widget/toolwidget/music.ui
  widget/toolwidget/music.cpp
  widget/toolwidget/musicplayer.cpp)
target_link_libraries(velmora_signalwindow PUBLIC Qt6::Multimedia)
# The player's form lives in a namespace of its own; its texts keep the context "Dialog".
set_source_files_properties(widget/toolwidget/music.ui PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::music::formText")
pkg_check_modules(VELMORA_SIGNALWINDOW_MATIO REQUIRED IMPORTED_TARGET matio)
target_link_libraries(velmora_signalwindow PRIVATE PkgConfig::VELMORA_SIGNALWINDOW_MATIO)
# The all-point histogram, the IV curve and the superlet map draw their figure windows
# through the figure entrance before they hand them to the main window.
target_link_libraries(velmora_signalwindow PRIVATE velmora_figurecatalog)

# The denoise, filter and drop-range forms. The denoise and filter forms live in a
# namespace each (several forms are called "Dialog"); their texts keep the dialogs'
# contexts through each module's formText. The drop-range form's context is its own.
target_sources(velmora_signalwindow PRIVATE
  widget/vlmdatawidget/sampledataui/denoise.ui
  widget/vlmdatawidget/sampledataui/filter.ui
  widget/vlmdatawidget/sampledataui/dropmanydata.ui)
set_source_files_properties(widget/vlmdatawidget/sampledataui/denoise.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::denoise::formText")
set_source_files_properties(widget/vlmdatawidget/sampledataui/filter.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::filter::formText")
