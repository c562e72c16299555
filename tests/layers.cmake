# The layering check (scripts/check_layers.py): every include of a layer must reach
# only the layers it links. The build writes what the check needs to know of the
# targets under src/ into layers.manifest, one tab-separated record a line:
#   target  <name> <type> <source dir>
#   source  <name> <file>                   (as listed, relative to the source dir)
#   link    <name> <dependency>             (what the target itself may include)
#   public  <name> <dependency>             (what reaches those who link the target)
#   qtroot  <folder holding QtCore, QtGui, QtWidgets, ...>

function(_velmora_layer_targets dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _velmora_layer_targets("${sub}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The dependencies a list names, without generator expressions: $<LINK_ONLY:x>
# carries no headers, other expressions name no layer.
function(_velmora_plain_deps out)
  set(plain)
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "\\$<")
      list(APPEND plain "${dep}")
    endif()
  endforeach()
  set(${out} ${plain} PARENT_SCOPE)
endfunction()

_velmora_layer_targets("${PROJECT_SOURCE_DIR}/src" _layer_targets)
set(_manifest "")
set(_seen_deps "")
foreach(t IN LISTS _layer_targets)
  get_target_property(type ${t} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
    continue()
  endif()
  get_target_property(dir ${t} SOURCE_DIR)
  string(APPEND _manifest "target\t${t}\t${type}\t${dir}\n")
  get_target_property(sources ${t} SOURCES)
  foreach(s IN LISTS sources)
    string(APPEND _manifest "source\t${t}\t${s}\n")
  endforeach()
  get_target_property(links ${t} LINK_LIBRARIES)
  # A program made of a layer's objects (velmora_link_program) stands on that layer.
  get_target_property(object_layer ${t} VELMORA_OBJECTS_OF)
  if(object_layer)
    if(NOT links)
      set(links)
    endif()
    list(APPEND links ${object_layer})
  endif()
  get_target_property(public ${t} INTERFACE_LINK_LIBRARIES)
  _velmora_plain_deps(links ${links})
  _velmora_plain_deps(public ${public})
  foreach(d IN LISTS links)
    string(APPEND _manifest "link\t${t}\t${d}\n")
  endforeach()
  foreach(d IN LISTS public)
    string(APPEND _manifest "public\t${t}\t${d}\n")
  endforeach()
  list(APPEND _seen_deps ${links})
endforeach()

# Qt's modules reach one another too (Widgets brings Gui and Core).
set(_qt_done "")
set(_qt_todo ${_seen_deps})
list(FILTER _qt_todo INCLUDE REGEX "^Qt6::")
while(_qt_todo)
  list(POP_FRONT _qt_todo q)
  if(q IN_LIST _qt_done OR NOT TARGET ${q})
    continue()
  endif()
  list(APPEND _qt_done ${q})
  get_target_property(qpublic ${q} INTERFACE_LINK_LIBRARIES)
  if(qpublic)
    _velmora_plain_deps(qpublic ${qpublic})
    list(FILTER qpublic INCLUDE REGEX "^Qt6::")
    foreach(d IN LISTS qpublic)
      string(APPEND _manifest "public\t${q}\t${d}\n")
      list(APPEND _qt_todo ${d})
    endforeach()
  endif()
endwhile()

get_target_property(_qt_core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
foreach(d IN LISTS _qt_core_dirs)
  if(d MATCHES "^(.*)/QtCore/?$")
    string(APPEND _manifest "qtroot\t${CMAKE_MATCH_1}\n")
    break()
  endif()
endforeach()

file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/layers.manifest" CONTENT "${_manifest}")

add_test(NAME layers
  COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/scripts/check_layers.py"
          --root "${PROJECT_SOURCE_DIR}" --manifest "${PROJECT_BINARY_DIR}/layers.manifest")
# The check itself, on small trees with planted faults.
add_test(NAME layers_check_test
  COMMAND /usr/bin/python3 "${PROJECT_SOURCE_DIR}/scripts/check_layers_test.py")
