velmora_add_test(test_preprocessing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/apps/preprocessing/baseline_test.cpp
  DEPS velmora_preprocessing)
