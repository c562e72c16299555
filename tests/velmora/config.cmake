velmora_add_test(test_config
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config/filelayout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/configparams_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/globalparam_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/palettes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/lang_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/start_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/configenv.cpp
  DEPS velmora_config velmora_start Qt6::Test)
# The start test runs the program itself.
add_dependencies(test_config velmora)
