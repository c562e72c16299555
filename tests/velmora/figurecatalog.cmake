# The plot catalogue walked whole, the element registry and factories, the figure
# entrance, and the road from a table selection to a saved and reopened figure.
velmora_add_test(test_figurecatalog
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/catalog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figurecatalog/road_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_figurecatalog velmora_app velmora_tabular velmora_tdms Qt6::Test)
