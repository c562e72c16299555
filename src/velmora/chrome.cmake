# Window chrome and base dialogs: menus, actions, menu bars, the status bar, frameless
# windows and their title bar, the floating text box, the about, wait and progress
# dialogs with their forms.
velmora_add_library(velmora_chrome
  SOURCES
    ui/subbase/about.ui
    ui/subbase/about.cpp
    ui/extensions/waitforevent.ui
    ui/extensions/waitforevent.cpp
    utils/vlmbase/waitDlg.cpp
    widget/basewidget/aboutDlg.cpp
    widget/basewidget/vlmprogress.cpp
    widget/basewidget/vlmqtpanel.cpp
    widget/basewidget/screenplacement.cpp
    widget/basewidget/wheelguard.cpp
    widget/basewidget/completerreturn.cpp
    widget/basewidget/followlanguage.cpp
    widget/basewidget/messageboxtitle.cpp
    widget/basewidget/panelbars.cpp
    widget/basewidget/progressrun.cpp
  DEPS velmora_core velmora_config Qt6::Widgets)
# The forms' classes live in a namespace per form module (several forms are called
# "Dialog"); their texts go through each module's formText, which keeps the form's
# own translation context.
# The dialog classes derive from the generated form classes, so users of their headers
# see the generated ui_*.h too.
set(VELMORA_CHROME_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_chrome_autogen")
set_target_properties(velmora_chrome PROPERTIES
  AUTOUIC_OPTIONS "--tr;formText"
  AUTOGEN_BUILD_DIR "${VELMORA_CHROME_AUTOGEN}")
target_include_directories(velmora_chrome PUBLIC "${VELMORA_CHROME_AUTOGEN}/include")
# The about box asks the libraries the program is built on for their versions.
pkg_check_modules(VELMORA_ABOUT_LIBS REQUIRED IMPORTED_TARGET hdf5-serial blosc zlib libzip xlsxwriter matio fftw3 gsl)
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
find_package(TBB REQUIRED)
target_link_libraries(velmora_chrome PRIVATE PkgConfig::VELMORA_ABOUT_LIBS Eigen3::Eigen TBB::tbb)
