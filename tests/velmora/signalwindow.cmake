# The sampled-signal window on its own, and opened from the main window.
velmora_add_test(test_signalwindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/window_test.cpp
  DEPS velmora_signalwindow Qt6::Test)
velmora_add_test(test_signalwindow_main
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/main_test.cpp
  DEPS velmora_app velmora_signalwindow velmora_tabular velmora_tdms Qt6::Test)

# Renders the main window with a measurement's sampled-signal window, for looking at it:
# velmora_signalwindow_preview <out.png> <file> [--chinese] [--zoom T0 T1]
add_executable(velmora_signalwindow_preview ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwindow_preview.cpp)
target_link_libraries(velmora_signalwindow_preview PRIVATE velmora_app velmora_signalwindow Qt6::Test)

# The conditioning tools of the sampled-signal window.
velmora_add_test(test_signaltools
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/tools_test.cpp
  DEPS velmora_signalwindow Qt6::Test)

# The denoise, filter and drop-range dialogs on their forms.
velmora_add_test(test_signaltoolforms
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/signalwindow/toolforms_test.cpp
  DEPS velmora_signalwindow Qt6::Test)
add_dependencies(test_signaltoolforms velmora_samplerecordkit)
target_compile_definitions(test_signaltoolforms PRIVATE VELMORA_SAMPLERECORDKIT_PROGRAM="$<TARGET_FILE:velmora_samplerecordkit>")

# Renders the conditioning tools' dialogs beside the window, for looking at them:
# velmora_signaltools_preview <out-prefix> [--chinese] [--dark]
add_executable(velmora_signaltools_preview ${CMAKE_CURRENT_LIST_DIR}/signalwindow/tools_preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp)
target_link_libraries(velmora_signaltools_preview PRIVATE velmora_app velmora_signalwindow Qt6::Test GTest::gtest)

# Expressions, joined sweeps and the table, MATLAB and sound transfers of the window.
velmora_add_test(test_signaltransfer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/transfer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/configenv.cpp
  DEPS velmora_signalwindow velmora_figurecatalog Qt6::Test)
target_include_directories(test_signaltransfer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/config)
velmora_add_test(test_signaltools_main
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/tools_main_test.cpp
  DEPS velmora_app velmora_signalwindow velmora_figurecatalog velmora_tabular velmora_tdms Qt6::Test)

# Renders the expression, IV, range and player dialogs, for looking at them:
# velmora_signaltransfer_preview <out-prefix> [--chinese] [--dark]
add_executable(velmora_signaltransfer_preview ${CMAKE_CURRENT_LIST_DIR}/signalwindow/transfer_preview.cpp)
target_link_libraries(velmora_signaltransfer_preview PRIVATE velmora_app velmora_signalwindow)

# Renders the baseline fit dialog on several method pages, for looking at it:
# velmora_baseline_preview <out-prefix> [--chinese]
add_executable(velmora_baseline_preview ${CMAKE_CURRENT_LIST_DIR}/signalwindow/baseline_preview.cpp)
target_link_libraries(velmora_baseline_preview PRIVATE velmora_app velmora_signalwindow)
