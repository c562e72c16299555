# The data elements of the figures: drawing against reference values, records,
# restyling and its rollback, the figure file and project round trips, copies, and
# the editing hooks.
velmora_add_test(test_figureelements
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/elementfixture.h
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmline2d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmlinewithshade_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/vlmstem_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/figureelements/editing_test.cpp
  DEPS velmora_figureelements Qt6::Test)
