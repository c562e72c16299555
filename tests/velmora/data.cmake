velmora_add_test(test_data
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmarray_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmarray_ops_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmdatastructure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmdata_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmspe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/datastore_test.cpp
  DEPS velmora_data)
