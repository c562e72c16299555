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
  set_target_properties(${name} PROPERTIES VELMORA_LAYER ON)
  if(VELMORA_SHARED_LIBS)
    # What the layer links besides layers, for a program made of the layers' objects
    # (velmora_link_program); gathered at the end of this directory, where the names of
    # imported libraries are known.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _velmora_layer_links ${name})")
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velmora_link_program(<program> <layer>)
# Links a program with <layer> and the layers beneath it. With shared layers the
# program takes the layers' compiled objects into itself (built once, for the
# libraries the tests load) and loads no layer library: a start then makes no loader
# look-ups of the layers' symbols, and those of the system's libraries no longer pass
# some fifty layer libraries ahead of them in the search order (docs/build.md). The
# objects come in the order of the libraries' dependencies, lowest first: static
# objects are made in the same order as when the libraries were loaded.
function(velmora_link_program program layer)
  if(NOT VELMORA_SHARED_LIBS)
    target_link_libraries(${program} PRIVATE ${layer})
    return()
  endif()
  # No search path of the layers' folders: each library the program needs would be
  # looked for in every one of them first.
  set_target_properties(${program} PROPERTIES SKIP_BUILD_RPATH ON VELMORA_OBJECTS_OF ${layer})
  # Once every directory is read: layers gain sources and dependencies after they
  # are made.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _velmora_program_objects ${program} ${layer})")
endfunction()

function(_velmora_is_layer item out)
  set(is_layer OFF)
  if(TARGET ${item})
    get_target_property(is_layer ${item} VELMORA_LAYER)
  endif()
  set(${out} ${is_layer} PARENT_SCOPE)
endfunction()

function(_velmora_layer_links lib)
  add_library(${lib}_links INTERFACE)
  get_target_property(deps ${lib} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    _velmora_is_layer("${dep}" is_layer)
    if(NOT is_layer)
      target_link_libraries(${lib}_links INTERFACE "${dep}")
    endif()
  endforeach()
  get_target_property(options ${lib} INTERFACE_LINK_OPTIONS)
  if(options)
    target_link_options(${lib}_links INTERFACE ${options})
  endif()
endfunction()

function(_velmora_walk_layer lib)
  get_property(seen GLOBAL PROPERTY _VELMORA_WALK_SEEN)
  if(lib IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _VELMORA_WALK_SEEN ${lib})
  get_target_property(deps ${lib} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    _velmora_is_layer("${dep}" is_layer)
    if(is_layer)
      _velmora_walk_layer(${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY _VELMORA_WALK_LAYERS ${lib})
endfunction()

function(_velmora_program_objects program layer)
  set_property(GLOBAL PROPERTY _VELMORA_WALK_SEEN)
  set_property(GLOBAL PROPERTY _VELMORA_WALK_LAYERS)
  _velmora_walk_layer(${layer})
  get_property(layers GLOBAL PROPERTY _VELMORA_WALK_LAYERS)
  foreach(lib IN LISTS layers)
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:${lib}>)
    target_link_libraries(${program} PRIVATE ${lib}_links)
  endforeach()
  target_include_directories(${program} PRIVATE "${PROJECT_SOURCE_DIR}/src")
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
