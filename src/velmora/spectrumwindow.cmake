# The spectrum window: the view model, the regions of interest and the pixels under
# them, the image view with its colour levels, profile and spectrum axis, the window
# core with its frame and region lists, toolbar and status bar, the "Extract Spectrum"
# dialog and the extraction of spectra into a workbook (widget/vlmspewidget).
find_package(QCustomPlotQt6 REQUIRED)
velmora_add_library(velmora_spectrumwindow
  SOURCES
    widget/vlmspewidget/spedataui/imageviewerpanel.ui
    widget/vlmspewidget/spedataui/specdataviewer.ui
    widget/vlmspewidget/spedataui/fetchdata.ui
    widget/vlmspewidget/specmodel.cpp
    widget/vlmspewidget/specregion.cpp
    widget/vlmspewidget/spectrumaxis.cpp
    widget/vlmspewidget/specimageview.cpp
    widget/vlmspewidget/specdatapanel.cpp
    widget/vlmspewidget/specdatakit.cpp
    widget/vlmspewidget/spectrumextract.cpp
    widget/vlmspewidget/specdataviewer.cpp
  DEPS velmora_gui velmora_data velmora_model velmora_frame velmora_fileio QCustomPlotQt6::QCustomPlotQt6 Qt6::Widgets
       Qt6::PrintSupport Qt6::Concurrent)
target_compile_definitions(velmora_spectrumwindow PUBLIC QCUSTOMPLOT_USE_LIBRARY)
# The forms' classes live in a namespace per form module; their texts go through each
# module's formText, which keeps the form's own translation context.
set(VELMORA_SPECTRUMWINDOW_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_spectrumwindow_autogen")
set_target_properties(velmora_spectrumwindow PROPERTIES
  AUTOUIC_OPTIONS "--tr;formText"
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_LIST_DIR}/widget/vlmspewidget/spedataui"
  AUTOGEN_BUILD_DIR "${VELMORA_SPECTRUMWINDOW_AUTOGEN}")
target_include_directories(velmora_spectrumwindow PUBLIC "${VELMORA_SPECTRUMWINDOW_AUTOGEN}/include")
# The main window opens spectrum items in it.
target_link_libraries(velmora_app PRIVATE velmora_spectrumwindow)
# The stand-alone spectrum window on one SPE file.
add_executable(velmora_spectrumviewer widget/vlmspewidget/specdataviewer_main.cpp)
target_link_libraries(velmora_spectrumviewer PRIVATE velmora_spectrumwindow velmora_fileio)
set_target_properties(velmora_spectrumviewer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
