# Small tool dialogs layer: the baseline-correction dialog on its form and the
# collapsible section, with the section's demonstration program.
velmora_add_library(velmora_tooldialogs
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/bslfitset.ui
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/bslfitset.h
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/bslfitset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/bslfitsetup.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/bslfitsetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/configparam.h
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/configparam.cpp
  DEPS velmora_core Qt6::Widgets)
set(VELMORA_TOOLDIALOGS_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_tooldialogs_autogen")
set_target_properties(velmora_tooldialogs PROPERTIES AUTOGEN_BUILD_DIR "${VELMORA_TOOLDIALOGS_AUTOGEN}")
target_include_directories(velmora_tooldialogs PUBLIC "${VELMORA_TOOLDIALOGS_AUTOGEN}/include")
# The form is a Ui_Dialog in a namespace of its own; its texts keep the context "Dialog".
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ui/extensions/bslfitset.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::bslfitset::formText")

add_executable(velmora_collapsible_demo ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/configparam_main.cpp)
target_link_libraries(velmora_collapsible_demo PRIVATE velmora_tooldialogs)
set_target_properties(velmora_collapsible_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
