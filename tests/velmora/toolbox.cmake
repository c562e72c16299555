# The nanopore toolbox: its batch runner, its window driven as a user drives it, its
# dialogs, and the road from the main window.
set(_tt ${CMAKE_CURRENT_LIST_DIR}/toolbox)
velmora_add_test(test_toolbox
  SOURCES
    ${_tt}/toolboxfixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction/extractionfixture.cpp
    ${_tt}/window_test.cpp
  DEPS velmora_toolbox Qt6::Test)
