# Settings, paths, clipboards, palettes and the translation resource.
velmora_add_library(velmora_config
  SOURCES
    _version.cpp
    config/filelayout.cpp
    config/vlmconfig.cpp
    config/configparams.cpp
    config/globalparam.cpp
    lang/lang_resources.cpp
    ui/stylesheet/mplresource/palettes_colors.cpp
  DEPS velmora_core velmora_ini Qt6::Core)
target_compile_definitions(velmora_config PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")
# The build's settings folder (filled by src/velmora/CMakeLists.txt), for the programs
# of the build tree that have none beside them; on the one source that reads it.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/config/vlmconfig.cpp" PROPERTIES COMPILE_DEFINITIONS "VELMORA_BUILD_CONFIG_DIR=\"${PROJECT_BINARY_DIR}/share/velmora/config\"")

# The Simplified Chinese translation, compiled by lrelease into ":/lang/zh-CN.qm".
set(VELMORA_TS_FILE "${CMAKE_CURRENT_LIST_DIR}/lang/zh-CN.ts")
if(EXISTS "${VELMORA_TS_FILE}")
  set_source_files_properties("${VELMORA_TS_FILE}" PROPERTIES OUTPUT_LOCATION "${CMAKE_CURRENT_BINARY_DIR}/lang")
  qt_add_lrelease(velmora_config TS_FILES "${VELMORA_TS_FILE}" QM_FILES_OUTPUT_VARIABLE VELMORA_QM_FILES)
  qt_add_resources(velmora_config velmora_lang PREFIX "/lang" BASE "${CMAKE_CURRENT_BINARY_DIR}/lang"
    FILES ${VELMORA_QM_FILES})
  # Its source beside it, as ":/lang/zh-CN.ts".
  qt_add_resources(velmora_config velmora_lang_source PREFIX "/lang" BASE "${CMAKE_CURRENT_LIST_DIR}/lang"
    FILES "${VELMORA_TS_FILE}")
  target_compile_definitions(velmora_config PRIVATE VELMORA_HAS_TRANSLATION=1)
endif()
