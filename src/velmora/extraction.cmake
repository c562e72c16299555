# Event extraction from the sampled-signal window: the analysis parameter dialog and
# the worker that runs the event-analysis engine off the GUI thread.
velmora_add_library(velmora_extraction
  SOURCES
    widget/toolwidget/paraminput.h
    widget/toolwidget/paraminput.cpp
    widget/toolwidget/warningtext.h
    widget/toolwidget/warningtext.cpp
    widget/vlmdatawidget/sampledataui/paramZipDlg.ui
    widget/vlmdatawidget/workerextraction.h
    widget/vlmdatawidget/workerextraction.cpp
  DEPS velmora_model velmora_data velmora_eventanalysis velmora_resources Qt6::Widgets)
# The sampled-signal window opens the dialog and starts the worker.
target_link_libraries(velmora_signalwindow PUBLIC velmora_extraction)
# The dialog's form class is a base of the dialog, so its header is public.
set(VELMORA_EXTRACTION_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_extraction_autogen")
set_target_properties(velmora_extraction PROPERTIES
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}/widget/vlmdatawidget/sampledataui"
  AUTOGEN_BUILD_DIR "${VELMORA_EXTRACTION_AUTOGEN}")
target_include_directories(velmora_extraction PUBLIC "${VELMORA_EXTRACTION_AUTOGEN}/include")
# The reference-sheet picker that the main window asks before it opens the event viewer.
target_sources(velmora_extraction PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/listchoosers.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/listchoosers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/listchooser.ui
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/listchooser.cpp)
# The picker's form lives in a namespace of its own; its texts keep the context "Dialog".
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ui/extensions/listchooser.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::listchooser::formText")
# The parameter dialog started by itself, with its defaults.
add_executable(velmora_paraminput ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/paraminput_main.cpp)
target_link_libraries(velmora_paraminput PRIVATE velmora_extraction velmora_resources)
set_target_properties(velmora_paraminput PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
