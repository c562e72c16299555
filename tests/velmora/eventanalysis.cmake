set(_eat ${CMAKE_CURRENT_LIST_DIR}/eventanalysis)
velmora_add_test(test_eventanalysis
  SOURCES
    ${_eat}/predenoise_test.cpp
    ${_eat}/candidates_test.cpp
    ${_eat}/signalextraction_test.cpp
    ${_eat}/singlestep_test.cpp
    ${_eat}/batch_test.cpp
  DEPS velmora_eventanalysis)
