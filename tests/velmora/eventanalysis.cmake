velmora_add_test(test_eventanalysis_fits
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/eventanalysis/adept_fixtures.h
    ${CMAKE_CURRENT_LIST_DIR}/eventanalysis/adepttwostate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/eventanalysis/adept_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/eventanalysis/adepttwostategrad_test.cpp
  DEPS velmora_eventanalysis)
