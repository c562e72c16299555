# The curve-fit models and methods against lmfit, the model function catalogue, and
# the curve-fit window driven through its controls.
velmora_add_test(test_curvefitmodels
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/curvefit/models_test.cpp
  DEPS velmora_curvefitmodels)
