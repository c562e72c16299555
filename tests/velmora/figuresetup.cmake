velmora_add_test(test_figuresetup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_figure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/tickformatter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_zaxis_test.cpp
  DEPS velmora_figuresetup)
