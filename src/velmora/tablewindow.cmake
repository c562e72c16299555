# Table window: the window of a Table item (widget/tablewidget): its paged sheet,
# header table and sheet-name models, cell delegates, undo commands, views, tool strip,
# analysis-log preview, the new-sheet dialog and the layout forms.
velmora_add_library(velmora_tablewindow
  SOURCES
    widget/tablewidget/framemodel.cpp
    widget/tablewidget/itemtablestore.cpp
    widget/tablewidget/tabledelegator.cpp
    widget/tablewidget/framecommand.cpp
    widget/tablewidget/vlmtableviews.cpp
    widget/tablewidget/vlmtablepanel.cpp
    widget/tablewidget/tableui/tabletabkit.cpp
    widget/tablewidget/tableui/tablefoundationv3.ui
    widget/tablewidget/tableui/synthesizedata.ui
    widget/tablewidget/tabletool/tabletoolpanels.cpp
    widget/tablewidget/tabletool/markdowneditor/previewsheet.cpp
    # analysis: query, statistics, reshaping and combining sheets
    widget/tablewidget/derivedcommand.cpp
    widget/tablewidget/vlmtableanalysis.cpp
    widget/tablewidget/tableui/datalookup.ui
    widget/tablewidget/tableui/frampivot.ui
    widget/tablewidget/tableui/framunpivot.ui
    widget/tablewidget/tabletool/formulacompute.cpp
    widget/tablewidget/tabletool/sheetsummary.cpp
    widget/tablewidget/tabletool/helppages.cpp
    widget/tablewidget/tabletool/pivotpanel.cpp
    widget/tablewidget/tabletool/unpivotpanel.cpp
    widget/tablewidget/tableui/concattable.ui
    widget/tablewidget/tableui/mergetable.ui
    widget/tablewidget/tabletool/checklistcombox.cpp
    widget/tablewidget/tabletool/concatmergepanel.cpp
    # clipboard, find and replace, auto fill, column rename, normalisation, Markov grouping,
    # least-squares columns
    widget/tablewidget/tableedits.cpp
    widget/tablewidget/tableui/seekandswap.ui
    widget/tablewidget/tabletool/seekandswappanel.cpp
    widget/tablewidget/tableui/datapad.ui
    widget/tablewidget/tabletool/datapadpanel.cpp
    widget/tablewidget/tableui/renamefields.ui
    widget/tablewidget/tabletool/renamefieldspanel.cpp
    widget/tablewidget/tableui/normalizationconfig.ui
    widget/tablewidget/tabletool/normpanel.cpp
    widget/tablewidget/tableui/markovchain.ui
    widget/tablewidget/tabletool/markovchainpanel.cpp
    widget/tablewidget/tabletool/olspanel.cpp
    # sheets handed over by the main window; workbooks read without a window
    widget/tablewidget/tablehandoffs.cpp
    widget/tablewidget/tablefiles.cpp
  DEPS velmora_gui velmora_chrome velmora_model velmora_tabular velmora_datasets Qt6::Widgets)
set(VELMORA_TABLEWINDOW_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_tablewindow_autogen")
set_target_properties(velmora_tablewindow PROPERTIES
  AUTOGEN_BUILD_DIR "${VELMORA_TABLEWINDOW_AUTOGEN}"
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}/widget/tablewidget/tableui")
target_include_directories(velmora_tablewindow PUBLIC "${VELMORA_TABLEWINDOW_AUTOGEN}/include")

# The table window started on its own, over the sample workbook of "test.xlsx" in the
# working directory.
add_executable(velmora_table widget/tablewidget/tablewindowmain.cpp)
target_link_libraries(velmora_table PRIVATE velmora_tablewindow)
set_target_properties(velmora_table PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# The models' modules on their own: a plain view over a frame of random numbers
# (Testmodel), and one checkable row under a select-all header (ItemModel).
foreach(_module framemodel itemtablestore)
  add_executable(velmora_${_module} widget/tablewidget/${_module}main.cpp)
  target_link_libraries(velmora_${_module} PRIVATE velmora_tablewindow)
  set_target_properties(velmora_${_module} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endforeach()

# The concatenate and merge dialogs on their own, each printing the record it gives.
foreach(_dialog concattable mergetable)
  add_executable(velmora_${_dialog} widget/tablewidget/tabletool/concatmergemain.cpp)
  target_link_libraries(velmora_${_dialog} PRIVATE velmora_tablewindow)
  set_target_properties(velmora_${_dialog} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endforeach()
target_compile_definitions(velmora_mergetable PRIVATE VELMORA_MERGE_DIALOG)

# The tool strip on its own, with no tabs.
add_executable(velmora_tabletabkit widget/tablewidget/tableui/tabletabkitmain.cpp)
target_link_libraries(velmora_tabletabkit PRIVATE velmora_tablewindow)
set_target_properties(velmora_tabletabkit PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# The statistics dialog on its own, over a block of random numbers.
add_executable(velmora_formulacompute widget/tablewidget/tabletool/formulacomputemain.cpp)
target_link_libraries(velmora_formulacompute PRIVATE velmora_tablewindow)
set_target_properties(velmora_formulacompute PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
