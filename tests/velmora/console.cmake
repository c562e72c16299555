# The console's kernel: runs, output, errors, interrupts, names and the conversions of
# frames and arrays.
velmora_add_test(test_consolekernel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console/kernel_test.cpp
  DEPS velmora_consolekernel Qt6::Test)

# The console widget: typing, the prompt, drops, interrupts, restarts.
velmora_add_test(test_console
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console/widget_test.cpp
  DEPS velmora_console Qt6::Test)

# Renders the main window with its console (run under Xvfb or the offscreen platform):
# velmora_console_preview <out.png> [--chinese] [--theme NAME] [--width W] [--run STATEMENT...]
add_executable(velmora_console_preview ${CMAKE_CURRENT_LIST_DIR}/console/console_preview.cpp)
target_link_libraries(velmora_console_preview PRIVATE velmora_app Qt6::Test)
