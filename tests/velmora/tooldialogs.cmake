# The small tool dialogs: the baseline-correction dialog and the collapsible section.
velmora_add_test(test_tooldialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tooldialogs/tooldialogs_test.cpp
  DEPS velmora_tooldialogs Qt6::Test)
