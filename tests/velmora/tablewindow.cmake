# The table window: its models, delegates and commands, and the window itself driven
# with QTest events; opened from the main window by a double-click.
velmora_add_test(test_tablewindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/tablefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/framemodel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/delegate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/window_test.cpp
  DEPS velmora_tablewindow Qt6::Test)

# The layout forms no window uses yet, built on a host.
velmora_add_test(test_tableforms
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/forms_test.cpp
    ${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui/datastoretable.ui
    ${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui/tablefoundation.ui
    ${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui/datalistpane.ui
    ${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui/frampivot.ui
    ${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui/framunpivot.ui
    ${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui/seekandswap.ui
  DEPS velmora_config Qt6::Widgets)
set_target_properties(test_tableforms PROPERTIES
  AUTOUIC_SEARCH_PATHS "${PROJECT_SOURCE_DIR}/src/velmora/widget/tablewidget/tableui")

# Opened from the main window (with the main window tests' scripted dialogs).
velmora_add_test(test_tablewindow_app
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/velmora/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/mainwindow_test.cpp
  DEPS velmora_app velmora_tabular velmora_tdms Qt6::Test)

# Renders a table window for looking at it (under xvfb-run -a or the offscreen platform):
# velmora_table_preview <out.png> [--chinese] [--switch] [--theme <name>] [--width <pixels>] [--tab <index>] [--dialog <dialog.png>] [--eval <eval.png>]
add_executable(velmora_table_preview ${CMAKE_CURRENT_LIST_DIR}/tablewindow/table_preview.cpp)
target_link_libraries(velmora_table_preview PRIVATE velmora_tablewindow velmora_config velmora_resources Qt6::Test)

# The analysis side of the table window: statistics against NumPy, describe, and the
# query, statistics, pivot, unpivot, concatenate and merge dialogs driven into new
# sheets with undo.
velmora_add_test(test_tableanalysis
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/tablefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/analysis_test.cpp
  DEPS velmora_tablewindow Qt6::Test)

# Renders the analysis dialogs for looking at them:
# velmora_tableanalysis_preview <dir> [--chinese] [--theme <name>]
add_executable(velmora_tableanalysis_preview ${CMAKE_CURRENT_LIST_DIR}/tablewindow/analysis_preview.cpp)
target_link_libraries(velmora_tableanalysis_preview PRIVATE velmora_tablewindow velmora_config velmora_resources Qt6::Test)

# Clipboard, paste and find and replace through the window, with undo and redo; the
# undo commands with their texts and scroll positions.
velmora_add_test(test_tableedits
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/tablefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/edits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/commands_test.cpp
  DEPS velmora_tablewindow Qt6::Test)

# Renders the find-and-replace and auto-fill dialogs for looking at them:
# velmora_tableedits_preview <find.png> <fill.png> [--chinese] [--numeric] [--theme <name>]
add_executable(velmora_tableedits_preview ${CMAKE_CURRENT_LIST_DIR}/tablewindow/edits_preview.cpp)
target_link_libraries(velmora_tableedits_preview PRIVATE velmora_tablewindow velmora_config velmora_resources)

# New sheets from the sample tables, sheets handed over by the main window, workbooks
# read without a window and the stand-alone start; a pivot on numeric column keys, the
# least-squares report and the find-and-replace help page.
velmora_add_test(test_tablesheets
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/tablefixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tablewindow/sheets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config/configenv.cpp
  DEPS velmora_tablewindow velmora_datasets Qt6::Test)
target_include_directories(test_tablesheets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/config)
target_compile_definitions(test_tablesheets PRIVATE VELMORA_TABLE_PROGRAM="$<TARGET_FILE:velmora_table>"
  VELMORA_FRAMEMODEL_PROGRAM="$<TARGET_FILE:velmora_framemodel>"
  VELMORA_ITEMTABLESTORE_PROGRAM="$<TARGET_FILE:velmora_itemtablestore>")
add_dependencies(test_tablesheets velmora_table velmora_framemodel velmora_itemtablestore)

# Renders the new-sheet dialog's pages and a sample workbook's window:
# velmora_tablesheets_preview <dir> [--chinese] [--theme <name>]
add_executable(velmora_tablesheets_preview ${CMAKE_CURRENT_LIST_DIR}/tablewindow/sheets_preview.cpp)
target_link_libraries(velmora_tablesheets_preview PRIVATE velmora_tablewindow velmora_config velmora_resources Qt6::Test)
