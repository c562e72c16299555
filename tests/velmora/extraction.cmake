# Event extraction from the sampled-signal window: the parameter dialog, the worker,
# and the road from the window to a Table item of the project.
velmora_add_test(test_extraction
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/extractionfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/paraminput_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/worker_test.cpp
  DEPS velmora_signalwindow velmora_extraction Qt6::Test)
# The dialog started by itself, run by the dialog's tests.
add_dependencies(test_extraction velmora_paraminput)
target_compile_definitions(test_extraction PRIVATE VELMORA_PARAMINPUT_PROGRAM="$<TARGET_FILE:velmora_paraminput>")
velmora_add_test(test_extraction_main
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/extractionfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/mainroad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/main_test.cpp
  DEPS velmora_app velmora_signalwindow velmora_extraction velmora_tabular velmora_tdms Qt6::Test)

# Renders the parameter dialog for looking at it: velmora_paraminput_preview <out.png> [model] [--chinese]
add_executable(velmora_paraminput_preview ${CMAKE_CURRENT_LIST_DIR}/extraction/paraminput_preview.cpp)
target_link_libraries(velmora_paraminput_preview PRIVATE velmora_app velmora_signalwindow velmora_extraction Qt6::Test)

# The event viewer opened from the main window on an analysed recording's Table item.
velmora_add_test(test_eventviewer_main
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/extractionfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/mainroad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/eventviewer_main_test.cpp
  DEPS velmora_app velmora_signalwindow velmora_extraction velmora_tabular velmora_tdms Qt6::Test)
