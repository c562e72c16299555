velmora_add_test(test_figuresetup
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_figure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/tickformatter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_zaxis_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/figuresetuprw_ticklabels_test.cpp
  DEPS velmora_figuresetup)

# Tick labels that the figure builders hide, and texts in math that does not parse,
# through the figure file.
velmora_add_test(test_figuresetup_reopen
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/ticklabels_reopen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figuresetup/unreadablemath_reopen_test.cpp
  DEPS velmora_figurebuilders Qt6::Test)
