velmora_add_test(test_speconvert
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/speconvert/speconvert_test.cpp
  DEPS velmora_speconvert)
