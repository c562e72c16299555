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

# The settings folder from a program two folders below the build's root, where the
# benches sit (the program itself is in bin/, one below).
velmora_add_test(test_settings_lookup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config/settingslookup_test.cpp
  DEPS velmora_config velmora_plot)
set_target_properties(test_settings_lookup PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/lookup/nested")
target_compile_definitions(test_settings_lookup PRIVATE VELMORA_PROGRAM_DIR="$<TARGET_FILE_DIR:velmora>")
