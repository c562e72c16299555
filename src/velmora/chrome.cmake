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
  DEPS velmora_core velmora_config Qt6::Widgets)
# The forms' classes live in a namespace per form module (several forms are called
# "Dialog"); their texts go through each module's formText, which keeps the form's
# own translation context.
set_target_properties(velmora_chrome PROPERTIES AUTOUIC_OPTIONS "--tr;formText")
