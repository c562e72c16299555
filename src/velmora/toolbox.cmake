# The nanopore toolbox window (velmora.widget.daravevevidazod.nanoporepanel): the shell
# on its form, the plot, the controller with its signal view, marks and exports, and the
# export and query dialogs with their forms. A top-level window the main window opens.
set(_tb ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod)
velmora_add_library(velmora_toolbox
  SOURCES
    ${_tb}/nanoporeshell.ui
    ${_tb}/nanoporeform.h ${_tb}/nanoporeform.cpp
    ${_tb}/nanoporeplot.h ${_tb}/nanoporeplot.cpp
    ${_tb}/nanoporepanel.h ${_tb}/nanoporepanel.cpp
    ${_tb}/signalview.cpp
    ${_tb}/signalmarks.cpp
    ${_tb}/toolboxconsole.cpp
    ${_tb}/frequencylaunch.cpp
    ${_tb}/nptbdialog/toolwindows.h ${_tb}/nptbdialog/toolwindows.cpp
    ${_tb}/nptbdialog/exporttbform.ui ${_tb}/nptbdialog/exportrawdataform.ui ${_tb}/nptbdialog/nptbdatalookup.ui
    ${_tb}/nptbdialog/frequencydialogs.h ${_tb}/nptbdialog/frequencydialogs.cpp
    ${_tb}/nptbdialog/psdparam.ui ${_tb}/nptbdialog/stftform.ui ${_tb}/nptbdialog/rcchartform.ui ${_tb}/nptbdialog/superletsform.ui
    ${CMAKE_CURRENT_LIST_DIR}/ui/frequencyapps/vlmpsd.h ${CMAKE_CURRENT_LIST_DIR}/ui/frequencyapps/vlmpsd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/frequencyapps/vlmpsd.ui
    ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/psdparam.h ${CMAKE_CURRENT_LIST_DIR}/widget/toolwidget/psdparam.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/vlmfft.h ${CMAKE_CURRENT_LIST_DIR}/apps/signalfrequency/vlmfft.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/poreestimate_form.h ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/poreestimate_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/extensions/poreestimate_form.ui
    ${CMAKE_CURRENT_LIST_DIR}/apps/tools/poreestimate.h ${CMAKE_CURRENT_LIST_DIR}/apps/tools/poreestimate.cpp
  DEPS velmora_toolboxbatch velmora_extraction velmora_signalwindow velmora_console velmora_figurecatalog velmora_plot Qt6::Widgets
       Qt6::Concurrent
  PRIVATE_DEPS velmora_plotcanvas)
# The dialog forms live in a namespace each (the table window has a query form of the
# same name, so the toolbox's query form file is nptbdatalookup.ui); their texts keep the
# forms' own contexts through each module's formText.
foreach(_form exporttbform exportrawdataform psdparam stftform rcchartform superletsform)
  set_source_files_properties(${_tb}/nptbdialog/${_form}.ui
    PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::${_form}::formText")
endforeach()
set_source_files_properties(${_tb}/nptbdialog/nptbdatalookup.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::datalookup::formText")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ui/extensions/poreestimate_form.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::poreestimate_form::formText")
# The spectral-density form, for a dialog that wants a spectrum of its own rate.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ui/frequencyapps/vlmpsd.ui
  PROPERTIES AUTOUIC_OPTIONS "--tr;velmora::vlmpsd::formText")
# The shell's and the dialogs' form classes are their bases, so their headers are public.
set(VELMORA_TOOLBOX_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_toolbox_autogen")
set_target_properties(velmora_toolbox PROPERTIES AUTOGEN_BUILD_DIR "${VELMORA_TOOLBOX_AUTOGEN}")
target_include_directories(velmora_toolbox PUBLIC "${VELMORA_TOOLBOX_AUTOGEN}/include")
# The main window opens toolboxes and files their result tables.
target_link_libraries(velmora_app PRIVATE velmora_toolbox)
# The stand-alone STFT program: the STFT figures and arrays of a model file's analysed
# signals (velmora_stft [model.vlmmd]).
add_executable(velmora_stft ${_tb}/stft.cpp)
target_link_libraries(velmora_stft PRIVATE velmora_toolboxbatch Qt6::Widgets)
