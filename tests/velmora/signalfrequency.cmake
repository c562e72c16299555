velmora_add_test(test_signalfrequency
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/filter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/ephys_nlm_test.cpp
  DEPS velmora_signalfrequency)
