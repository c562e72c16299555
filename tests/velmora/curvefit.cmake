# The curve-fit models and methods against lmfit, the model function catalogue, and
# the curve-fit window driven through its controls.
velmora_add_test(test_curvefitmodels
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/curvefit/models_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curvefit/basemodelfuncs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curvefit/threads_test.cpp
  DEPS velmora_curvefitmodels velmora_fit)
velmora_add_test(test_curvefitwindow
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/curvefit/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app/appenv.cpp
  DEPS velmora_curvefit velmora_app velmora_figurecatalog velmora_signalwindow velmora_tabular velmora_tdms Qt6::Test)
# The window started by itself, run by the window tests.
add_dependencies(test_curvefitwindow velmora_curvefitentry)
target_compile_definitions(test_curvefitwindow PRIVATE VELMORA_CURVEFIT_PROGRAM="$<TARGET_FILE:velmora_curvefitentry>")

# Renders the curve-fit window for looking at it: curvefit_preview <out-prefix> [--chinese] [--theme NAME] [--dark]
add_executable(curvefit_preview ${CMAKE_CURRENT_LIST_DIR}/curvefit/curvefit_preview.cpp)
target_link_libraries(curvefit_preview PRIVATE velmora_curvefit velmora_config velmora_resources)
