# Event extraction from the sampled-signal window: the analysis parameter dialog and
# the worker that runs the event-analysis engine off the GUI thread.
velmora_add_library(velmora_extraction
  SOURCES
    widget/toolwidget/paraminput.h
    widget/toolwidget/paraminput.cpp
    widget/vlmdatawidget/sampledataui/paramZipDlg.ui
    widget/vlmdatawidget/workerextraction.h
    widget/vlmdatawidget/workerextraction.cpp
  DEPS velmora_model velmora_data velmora_eventanalysis Qt6::Widgets)
# The sampled-signal window opens the dialog and starts the worker.
target_link_libraries(velmora_signalwindow PUBLIC velmora_extraction)
# The dialog's form class is a base of the dialog, so its header is public.
set(VELMORA_EXTRACTION_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_extraction_autogen")
set_target_properties(velmora_extraction PROPERTIES
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}/widget/vlmdatawidget/sampledataui"
  AUTOGEN_BUILD_DIR "${VELMORA_EXTRACTION_AUTOGEN}")
target_include_directories(velmora_extraction PUBLIC "${VELMORA_EXTRACTION_AUTOGEN}/include")
