pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
velmora_add_test(test_fileio
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fileio/readers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/gateway_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/badinput_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fileio/readertexts_test.cpp
  DEPS velmora_fileio PkgConfig::LIBZIP)
