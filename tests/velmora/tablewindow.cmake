# The table window: its models, delegates and commands, and the window itself driven
# with QTest events; opened from the main window by a double-click.
velmora_add_test(test_tablewindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/tablefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/framemodel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/delegate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/window_test.cpp
  DEPS velmora_tablewindow Qt6::Test)
