# Tests of the colour, colour-map, normalisation and tick code (velmora_plotcore).
velmora_add_test(test_plotcore
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/colors_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ticker_test.cpp
  DEPS velmora_plotcore)
