set(_eat ${CMAKE_CURRENT_LIST_DIR}/eventanalysis)
velmora_add_test(test_eventanalysis
  SOURCES
    ${_eat}/predenoise_test.cpp
    ${_eat}/candidates_test.cpp
    ${_eat}/eventwalk_test.cpp
    ${_eat}/signalextraction_test.cpp
    ${_eat}/singlestep_test.cpp
    ${_eat}/batch_test.cpp
  DEPS velmora_eventanalysis)
# End to end from a file read by the readers.
velmora_add_test(test_eventanalysis_recording
  SOURCES ${_eat}/recording_test.cpp
  DEPS velmora_eventanalysis velmora_fileio)

# The ADEPT fits and the detectors built on them.
velmora_add_test(test_eventanalysis_fits
  SOURCES
    ${_eat}/adept_fixtures.h
    ${_eat}/adepttwostate_test.cpp
    ${_eat}/adept_test.cpp
    ${_eat}/adepttwostategrad_test.cpp
    ${_eat}/multilevel_fixtures.h
    ${_eat}/multilevel_test.cpp
    ${_eat}/stagedetectors_test.cpp
    ${_eat}/recording_models_test.cpp
    ${_eat}/enginechecks_test.cpp
    ${_eat}/floatsamples_test.cpp
  DEPS velmora_eventanalysis velmora_fileio)
