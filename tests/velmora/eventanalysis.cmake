set(_eat ${CMAKE_CURRENT_LIST_DIR}/eventanalysis)
velmora_add_test(test_eventanalysis
  SOURCES
    ${_eat}/predenoise_test.cpp
    ${_eat}/candidates_test.cpp
    ${_eat}/signalextraction_test.cpp
    ${_eat}/singlestep_test.cpp
    ${_eat}/batch_test.cpp
  DEPS velmora_eventanalysis)
# End to end from a file read by the readers.
velmora_add_test(test_eventanalysis_recording
  SOURCES ${_eat}/recording_test.cpp
  DEPS velmora_eventanalysis velmora_fileio)
