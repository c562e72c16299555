# Curve fitting, in two layers.
# curvefitmodels (no widgets): the fit parameters and models with lmfit's statistics
# and reports, the minimisation methods, the built-in model tables (vlmfitmodel) and
# the library of curve model functions with its catalogue (basemodelfuncs).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
pkg_check_modules(VELMORA_CURVEFIT_LIBS REQUIRED IMPORTED_TARGET cminpack nlopt gsl libcerf)
velmora_add_library(velmora_curvefitmodels
  SOURCES
    apps/curveFitting/funcmodel/fitparams.cpp
    apps/curveFitting/funcmodel/fitmodel.cpp
    apps/curveFitting/funcmodel/minimizers.cpp
    apps/curveFitting/funcmodel/scalarmin.cpp
    apps/curveFitting/funcmodel/vlmfitmodel.cpp
    apps/curveFitting/funcmodel/basemodelfuncs.cpp
  DEPS velmora_core velmora_frame Qt6::Core
  PRIVATE_DEPS PkgConfig::VELMORA_CURVEFIT_LIBS Eigen3::Eigen Qt6::Concurrent)
