# Event extraction from the sampled-signal window: the analysis parameter dialog and
# the worker that runs the event-analysis engine off the GUI thread.
velmora_add_library(velmora_extraction
  SOURCES
    widget/toolwidget/paraminput.h
    widget/toolwidget/paraminput.cpp
    widget/vlmdatawidget/workerextraction.h
    widget/vlmdatawidget/workerextraction.cpp
  DEPS velmora_model velmora_data velmora_eventanalysis Qt6::Widgets)
# The sampled-signal window opens the dialog and starts the worker.
target_link_libraries(velmora_signalwindow PUBLIC velmora_extraction)
# The reference-sheet picker that the main window asks before it opens the event viewer.
target_sources(velmora_extraction PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/listchoosers.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/listchoosers.cpp)
