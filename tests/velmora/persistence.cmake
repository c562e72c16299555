velmora_add_test(test_persistence
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/persistence/persistfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/persistence/projectfile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/persistence/projectopen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/persistence/folderstores_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/persistence/exportmerge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/persistence/savesources_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/persistence/failedsaves_test.cpp
  DEPS velmora_model Qt6::Test)
