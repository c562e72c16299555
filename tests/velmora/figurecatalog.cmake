# The plot catalogue walked whole, the element registry and factories, the figure
# entrance, and the road from a table selection to a saved and reopened figure, which
# draws pixel for pixel what it drew first.
velmora_add_test(test_figurecatalog
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/catalog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/road_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/reopenpixels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_signalwindow velmora_tabular velmora_tdms Qt6::Test)

# The figures as laid out: labels inside the figure and clear of the other axes, after
# an edit too, and the same layout when the figure is reopened from its file.
velmora_add_test(test_figurelayout
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/layout_test.cpp
  DEPS velmora_figurecatalog Qt6::Test)
target_include_directories(test_figurelayout PRIVATE ${CMAKE_CURRENT_LIST_DIR}/figurebuilders
  ${CMAKE_CURRENT_LIST_DIR}/distribution)

# Renders the road of a line figure in the main window for looking at it:
# figurecatalog_preview <out-prefix> [--chinese]
add_executable(figurecatalog_preview ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/figurecatalog_preview.cpp)
target_link_libraries(figurecatalog_preview PRIVATE velmora_app velmora_tabular velmora_tdms Qt6::Test)
target_include_directories(figurecatalog_preview PRIVATE "${PROJECT_SOURCE_DIR}/tests")

# Renders the figures whose layout follows their texts, drawn and after an edit, for
# looking at them: figurelayout_preview <out-prefix> [--chinese] [--theme NAME]
add_executable(figurelayout_preview ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/figurelayout_preview.cpp)
target_link_libraries(figurelayout_preview PRIVATE velmora_figurecatalog velmora_resources velmora_config)
