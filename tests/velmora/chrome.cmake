velmora_add_test(test_chrome
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/chrome/chromeenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chrome/menus_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chrome/frameless_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chrome/dialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chrome/messagebox_test.cpp
  DEPS velmora_chrome Qt6::Test)
