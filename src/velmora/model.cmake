# Workbook and project model layer: the workbook of sheets with its stores and exports
# (velmora.utils.vlmbase.vlmtbdict), the project model with its item table
# (velmora.utils.vlmbase.vlmmodel; its header and delegate are in the GUI layer), and
# the small naming, scaling and size helpers. No widgets.
pkg_check_modules(VELMORA_MATIO REQUIRED IMPORTED_TARGET matio)
velmora_add_library(velmora_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/utils/func.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/func.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmtbdict.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmtbdict.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmivcurve.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmivcurve.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/itempath.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/itempath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/documentwindow.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/documentwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/projectdocument.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/projectdocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmmodel.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmmodel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmpersistence.h
    ${CMAKE_CURRENT_LIST_DIR}/utils/vlmbase/vlmpersistence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/preprocessing/normalization.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/preprocessing/normalization.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apps/tools/sizetranslator.h
    ${CMAKE_CURRENT_LIST_DIR}/apps/tools/sizetranslator.cpp
  DEPS velmora_data velmora_h5 velmora_zip velmora_config Qt6::Core
  PRIVATE_DEPS PkgConfig::VELMORA_MATIO)
