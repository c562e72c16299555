# The table window: its models, delegates and commands, and the window itself driven
# with QTest events; opened from the main window by a double-click.
velmora_add_test(test_tablewindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/tablefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/framemodel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/delegate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/window_test.cpp
  DEPS velmora_tablewindow Qt6::Test)

# Opened from the main window (with the main window tests' scripted dialogs).
velmora_add_test(test_tablewindow_app
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/velmora/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/mainwindow_test.cpp
  DEPS velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders a table window for looking at it (under xvfb-run -a or the offscreen platform):
# velmora_table_preview <out.png> [--chinese] [--dialog <dialog.png>]
add_executable(velmora_table_preview ${CMAKE_CURRENT_LIST_DIR}/tablewindow/table_preview.cpp)
target_link_libraries(velmora_table_preview PRIVATE velmora_tablewindow velmora_config Qt6::Test)
