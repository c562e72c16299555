# Main window shell: the main window form, the shell class with its menu and action
# catalogue, the project dock's widgets (the item table's header and delegate among them), themes and icons, the update check,
# the console dock.
velmora_add_library(velmora_gui
  SOURCES
    ui/main_form.ui
    ui/main_form.cpp
    widget/mainpanel.cpp
    widget/itemtable.cpp
    widget/windowregistry.cpp
  DEPS velmora_chrome velmora_resources velmora_config velmora_model velmora_console Qt6::Widgets Qt6::Network)
# The form's class lives in namespace velmora::mainform (other forms are called
# "MainWindow" too); its texts go through mainform::formText in the context "MainWindow".
set(VELMORA_GUI_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_gui_autogen")
set_target_properties(velmora_gui PROPERTIES
  AUTOUIC_OPTIONS "--tr;formText"
  AUTOGEN_BUILD_DIR "${VELMORA_GUI_AUTOGEN}")
target_include_directories(velmora_gui PUBLIC "${VELMORA_GUI_AUTOGEN}/include")
# The plot-style choices and their check come from the figure engine's style sheets.
target_link_libraries(velmora_gui PRIVATE velmora_plot)
