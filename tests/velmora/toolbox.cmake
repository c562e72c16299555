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
  DEPS velmora_toolbox velmora_h5 PkgConfig::MATIO Qt6::Test)

# Renders the window and its dialogs for looking at them: velmora_toolbox_preview <prefix> [--chinese]
add_executable(velmora_toolbox_preview ${_tt}/toolbox_preview.cpp)
target_link_libraries(velmora_toolbox_preview PRIVATE velmora_toolbox velmora_config Qt6::Test)
