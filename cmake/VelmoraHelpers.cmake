# velmora_add_library(<name> SOURCES ... [DEPS ...])
# One library per layer, shared unless VELMORA_SHARED_LIBS is off: the program and
# each of the many test programs then load the layers' code instead of carrying a
# copy of it. Include paths are the src/ root, so headers are included as
# "frame/dataframe.h", "velmora/utils/func.h" and so on.
function(velmora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(VELMORA_SHARED_LIBS)
    add_library(${name} SHARED ${ARG_SOURCES})
    # A layer's calls of its own functions are bound when it is linked, not looked up
    # by the loader in every library of the program at start (about a sixth of the
    # symbols the program's start had it look up; docs/build.md). Nothing of this
    # program replaces a layer's function from outside it.
    target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions" "LINKER:-O1")
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velmora_add_test(<name> SOURCES ... DEPS ...)
# A GoogleTest executable with the shared main (it creates a QApplication, so
# widget tests run under QT_QPA_PLATFORM=offscreen).
function(velmora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velmora_testmain ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    VELMORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
