velmora_add_test(test_datasets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasets/figuresamples_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/datasets/distribution_test.cpp
  DEPS velmora_datasets)
