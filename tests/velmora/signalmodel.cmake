# The signal model of the nanopore toolbox: the model, its file, exports and analyses,
# and the two item models.
velmora_add_test(test_signalmodel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalmodel/nanoporestore_test.cpp
  DEPS velmora_signalmodel Qt6::Test)
velmora_add_test(test_signalmodel_windows
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/signalmodel/eventviewer_test.cpp
  DEPS velmora_extraction velmora_data Qt6::Test)
