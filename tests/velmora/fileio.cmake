velmora_add_test(test_fileio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fileio/readers_test.cpp
  DEPS velmora_fileio)
