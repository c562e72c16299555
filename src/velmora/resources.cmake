# Style resources: the theme table and the images and style sheets it names (icons
# in every icon style, style sheets, the application icon, the splash animation).
# The file list is written by scripts/tools/make_style_resources.py.
include("${CMAKE_CURRENT_LIST_DIR}/resources/files.cmake")
velmora_add_library(velmora_resources
  SOURCES ui/stylesheet/theme.cpp
  DEPS velmora_config Qt6::Gui)
qt_add_resources(velmora_resources velmora_style
  PREFIX "/"
  BASE "${CMAKE_CURRENT_LIST_DIR}/resources"
  FILES ${VELMORA_STYLE_RESOURCE_FILES})
# The marker pictures of the marker combo boxes (:/marker/<name>.svg), written by
# scripts/tools/make_marker_icons.py.
include("${CMAKE_CURRENT_LIST_DIR}/resources/marker/files.cmake")
qt_add_resources(velmora_resources velmora_markers
  PREFIX "/"
  BASE "${CMAKE_CURRENT_LIST_DIR}/resources"
  FILES ${VELMORA_MARKER_RESOURCE_FILES})
