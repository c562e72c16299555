# The signal model of the nanopore toolbox: the model, its file, exports and analyses,
# and the two item models.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MATIO REQUIRED IMPORTED_TARGET matio)
velmora_add_test(test_signalmodel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalmodel/nanoporestore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signalmodel/exports_test.cpp
  DEPS velmora_signalmodel velmora_tabular PkgConfig::MATIO Qt6::Test)
velmora_add_test(test_signalmodel_windows
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalmodel/eventviewer_test.cpp
  DEPS velmora_extraction velmora_data velmora_config Qt6::Test)

# Renders the event viewer and the second form: velmora_signalmodel_preview <prefix> [--chinese]
add_executable(velmora_signalmodel_preview ${CMAKE_CURRENT_LIST_DIR}/signalmodel/signalmodel_preview.cpp)
target_link_libraries(velmora_signalmodel_preview PRIVATE velmora_extraction velmora_data velmora_config Qt6::Test)
