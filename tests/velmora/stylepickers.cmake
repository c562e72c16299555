# The style pickers and plot set-up dialogs: their forms, the colour normalisation
# chooser, the listed colour picker, the matrix, PSD and box-plot set-up dialogs and
# the one-row value table.
velmora_add_test(test_stylepickers
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/pickertest.h
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/drawnorm_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/listedcolour_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/plotdialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/listtableeditor_test.cpp
  DEPS velmora_stylepickers Qt6::Test)

# The line setting dialog, which goes with the element editors.
velmora_add_test(test_linesetting
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/pickertest.h
    ${CMAKE_CURRENT_LIST_DIR}/stylepickers/linesetting_test.cpp
  DEPS velmora_figureelements Qt6::Test)

# Renders every picker and dialog for looking at them:
# stylepickers_preview <out-prefix> [--chinese] [--theme <name>]
add_executable(stylepickers_preview ${CMAKE_CURRENT_LIST_DIR}/stylepickers/stylepickers_preview.cpp)
target_link_libraries(stylepickers_preview PRIVATE velmora_figureelements velmora_tooldialogs velmora_config velmora_resources)
