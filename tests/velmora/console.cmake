# The console's kernel: runs, output, errors, interrupts, names and the conversions of
# frames and arrays.
velmora_add_test(test_consolekernel
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console/kernel_test.cpp
  DEPS velmora_consolekernel Qt6::Test)
