velmora_add_test(test_app
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/folders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/project_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/usage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/language_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/documents_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/projectleftout_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/console_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/placement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/items_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/journey_test.cpp
  DEPS velmora_app velmora_tabular velmora_tdms Qt6::Test)
# The start test runs the program itself.
add_dependencies(test_app velmora)

# The text import wizard the main window hands to the table importer, and its form;
# the form tests include the form's generated header.
velmora_add_test(test_importwizard
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/wizard_test.cpp
  DEPS velmora_app)
set_target_properties(test_importwizard PROPERTIES AUTOUIC_SEARCH_PATHS "${PROJECT_SOURCE_DIR}/src/velmora/fileio")

# Renders the main window for looking at it (under xvfb-run -a or the offscreen platform):
# velmora_app_preview <out.png> [--import FILE...] [--load FILE...] [--save P] [--open P] [--select F/G] [--chinese] [--settingsnotice] [--trigger ACTION...]
add_executable(velmora_app_preview ${CMAKE_CURRENT_LIST_DIR}/app/app_preview.cpp)
target_link_libraries(velmora_app_preview PRIVATE velmora_app velmora_start velmora_tabular Qt6::Test)
