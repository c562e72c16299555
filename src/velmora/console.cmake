# The embedded console (widget/qtipython): the kernel on the program's own CPython
# (Debian's libpython3 and pybind11, found through pkg-config and the header path so
# that another Python on the PATH plays no part), and the console widget over it.
pkg_check_modules(VELMORA_PYTHON REQUIRED IMPORTED_TARGET python3-embed)
pkg_get_variable(VELMORA_PYTHON_PREFIX python3-embed prefix)
find_path(VELMORA_PYBIND11_INCLUDE_DIR pybind11/embed.h PATHS /usr/include NO_DEFAULT_PATH REQUIRED)
set(VELMORA_PYTHON_EXECUTABLE "${VELMORA_PYTHON_PREFIX}/bin/python${VELMORA_PYTHON_VERSION}")
if(NOT EXISTS "${VELMORA_PYTHON_EXECUTABLE}")
  message(FATAL_ERROR "the console's Python ${VELMORA_PYTHON_EXECUTABLE} is missing (package python3)")
endif()

# The shell module's Python source goes into the library as a text.
set(_console_shell "${CMAKE_CURRENT_LIST_DIR}/widget/qtipython/consoleshell.py")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_console_shell}")
file(READ "${_console_shell}" VELMORA_CONSOLE_SHELL_SOURCE)
configure_file("${CMAKE_CURRENT_LIST_DIR}/widget/qtipython/consoleshellsource.h.in"
  "${CMAKE_CURRENT_BINARY_DIR}/velmora_consolekernel_gen/velmora_consoleshell_source.h" @ONLY)

# The kernel: the interpreter, namespaces, runs and the conversions of sheets, arrays
# and values; no widgets.
velmora_add_library(velmora_consolekernel
  SOURCES
    widget/qtipython/consolevalue.cpp
    widget/qtipython/consolekernel.cpp
    widget/qtipython/pythonbridge.cpp
  DEPS velmora_frame velmora_core Qt6::Core
  PRIVATE_DEPS PkgConfig::VELMORA_PYTHON)
target_include_directories(velmora_consolekernel SYSTEM PRIVATE "${VELMORA_PYBIND11_INCLUDE_DIR}")
target_include_directories(velmora_consolekernel PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/velmora_consolekernel_gen")
target_compile_definitions(velmora_consolekernel PRIVATE VELMORA_PYTHON_EXECUTABLE="${VELMORA_PYTHON_EXECUTABLE}")
# pybind11 keeps its own types hidden; so do the kernel's, which hold them.
set_target_properties(velmora_consolekernel PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The console widget: its text area, prompt and history, drops, and the console as the
# main window and the toolbox hold it.
velmora_add_library(velmora_console
  SOURCES
    widget/qtipython/consoledisplay.cpp
    widget/qtipython/consoleshowcase.cpp
  DEPS velmora_consolekernel Qt6::Widgets)

# The console started on its own, as one window.
add_executable(velmora_consolewindow widget/qtipython/consolewindowmain.cpp)
target_link_libraries(velmora_consolewindow PRIVATE velmora_console)
set_target_properties(velmora_consolewindow PROPERTIES OUTPUT_NAME velmora-console
  RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
