velmora_add_test(test_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/utils/func_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/preprocessing/normalization_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/tools/sizetranslator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmtbdict_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmtbdict_merge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmivcurve_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/workbookstore_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/workbookexport_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/itempath_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/projectdocument_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmmodel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmmodel_remove_test.cpp
  DEPS velmora_model Qt6::Test)
