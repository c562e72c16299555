find_package(PkgConfig REQUIRED)
pkg_check_modules(MATIO REQUIRED IMPORTED_TARGET matio)
# The nanopore toolbox: its batch runner, its window driven as a user drives it, its
# dialogs, and the road from the main window.
set(_tt ${CMAKE_CURRENT_LIST_DIR}/toolbox)
velmora_add_test(test_toolbox
  SOURCES
    ${_tt}/toolboxfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/extractionfixture.cpp
    ${_tt}/window_test.cpp
    ${_tt}/batch_test.cpp
    ${_tt}/editing_test.cpp
    ${_tt}/files_test.cpp
    ${_tt}/console_test.cpp
    ${_tt}/frequency_test.cpp
    ${_tt}/vlmpsdform_test.cpp
    ${_tt}/freqtools_test.cpp
  DEPS velmora_toolbox velmora_h5 PkgConfig::MATIO Qt6::Test)

# Renders the window and its dialogs for looking at them: velmora_toolbox_preview <prefix> [--chinese] [--dark]
add_executable(velmora_toolbox_preview ${_tt}/toolbox_preview.cpp)
target_link_libraries(velmora_toolbox_preview PRIVATE velmora_toolbox velmora_config Qt6::Test)

# The toolbox opened from the main window and its result filed in the project.
velmora_add_test(test_toolbox_main
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalwindow/signalwin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/extractionfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/mainroad.cpp
    ${_tt}/toolboxfixture.cpp
    ${_tt}/main_test.cpp
    ${_tt}/livewindows_test.cpp
  DEPS velmora_app velmora_toolbox velmora_signalwindow velmora_extraction velmora_tabular velmora_tdms Qt6::Test)

# The stand-alone STFT program, run by the toolbox tests on a saved model file.
add_dependencies(test_toolbox velmora_stft)
target_compile_definitions(test_toolbox PRIVATE VELMORA_STFT_PROGRAM="$<TARGET_FILE:velmora_stft>")
