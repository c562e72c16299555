# The table window: its models, delegates, commands and the window itself, opened
# from the main window.
velmora_add_test(test_tablewindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/framemodel_test.cpp
  DEPS velmora_tablewindow Qt6::Test)
