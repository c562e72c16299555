velmora_add_test(test_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmarray_test.cpp
  DEPS velmora_data)
