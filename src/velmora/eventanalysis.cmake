# Event-analysis engine (velmora.widget.daravevevidazod.stepreply): pre-processing,
# candidate search, the engine with its model table and single-step detectors,
# cutting to MAT-files, IDMS, level clustering and the further numeric functions.
# No widgets: it runs on the batch runner's worker thread.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MATIO REQUIRED IMPORTED_TARGET matio)
set(_ea ${CMAKE_CURRENT_LIST_DIR}/widget/daravevevidazod)
velmora_add_library(velmora_eventanalysis
  SOURCES
    ${_ea}/arguments.h ${_ea}/arguments.cpp
    ${_ea}/runstop.h ${_ea}/runstop.cpp
    ${_ea}/parameterrules.h ${_ea}/parameterrules.cpp
    ${_ea}/sampleview.h
    ${_ea}/predenoise.h ${_ea}/predenoise.cpp
    ${_ea}/candidates.h ${_ea}/candidates.cpp
    ${_ea}/signalextraction.h ${_ea}/signalextraction.cpp
    ${_ea}/singlestep.cpp
    ${_ea}/models.cpp
    ${_ea}/cutsignal.h ${_ea}/cutsignal.cpp
    ${_ea}/idms.h ${_ea}/idms.cpp
    ${_ea}/levelcluster.h ${_ea}/levelcluster.cpp
    ${_ea}/numeric.h ${_ea}/numeric.cpp
  DEPS velmora_core velmora_frame velmora_dsp velmora_data Qt6::Core
  PRIVATE_DEPS PkgConfig::MATIO)

# ADEPT fits of event windows (velmora.apps.signalExtraction.adepttwostate and .adept,
# velmora.widget.daravevevidazod.adepttwostategrad) on the least-squares layer.
target_sources(velmora_eventanalysis PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adepttwostate.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adepttwostate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adept.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/signalExtraction/adept.cpp
    ${_ea}/adepttwostategrad.h ${_ea}/adepttwostategrad.cpp
    ${_ea}/multistep.h ${_ea}/eventwalk.h ${_ea}/multilevel.cpp
    ${_ea}/stagedetectors.cpp ${_ea}/kmeansdetector.cpp)
target_link_libraries(velmora_eventanalysis PUBLIC velmora_fit)
# The candidate search's loops over every sample are written to vectorise.
set_source_files_properties(${_ea}/candidates.cpp PROPERTIES COMPILE_OPTIONS "-O3")
