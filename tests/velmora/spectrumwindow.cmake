# The spectrum window: regions and their pixels, the spectrum axis and the extraction
# without windows; the window itself driven with QTest on SPE files written by the
# tests, inside a main window.
velmora_add_test(test_spectrumwindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/spectrumwindow/specregion_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spectrumwindow/spectrumaxis_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spectrumwindow/spectrumextract_test.cpp
  DEPS velmora_spectrumwindow Qt6::Test)
velmora_add_test(test_spectrumwindow_gui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spectrumwindow/window_test.cpp
  DEPS velmora_app velmora_spectrumwindow velmora_fileio velmora_tabular velmora_tdms Qt6::Test)

# Draws the spectrum window for looking at it: spectrum_preview <out.png> [--chinese] [--line]
add_executable(spectrum_preview ${CMAKE_CURRENT_LIST_DIR}/spectrumwindow/spectrum_preview.cpp)
target_link_libraries(spectrum_preview PRIVATE velmora_app velmora_spectrumwindow Qt6::Test)
