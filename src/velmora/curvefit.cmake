# Curve fitting, in two layers.
# curvefitmodels (no widgets): the fit parameters and models with lmfit's statistics
# and reports, the minimisation methods, the built-in model tables (vlmfitmodel) and
# the library of curve model functions with its catalogue (basemodelfuncs).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
pkg_check_modules(VELMORA_CURVEFIT_LIBS REQUIRED IMPORTED_TARGET nlopt gsl libcerf)
velmora_add_library(velmora_curvefitmodels
  SOURCES
    apps/curveFitting/funcmodel/fitparams.cpp
    apps/curveFitting/funcmodel/fitmodel.cpp
    apps/curveFitting/funcmodel/minimizers.cpp
    apps/curveFitting/funcmodel/scalarmin.cpp
    apps/curveFitting/funcmodel/vlmfitmodel.cpp
    apps/curveFitting/funcmodel/basemodelfuncs.cpp
  DEPS velmora_core velmora_frame Qt6::Core
  PRIVATE_DEPS velmora_fit PkgConfig::VELMORA_CURVEFIT_LIBS Eigen3::Eigen Qt6::Concurrent)
# The line shapes' vector kernels pass vectors only to inlined code and the
# instruction-set dispatchers, so their calling-convention note does not apply; their
# FMA versions fuse products and sums (the others have no fused instructions).
set_source_files_properties(apps/curveFitting/funcmodel/vlmfitmodel.cpp PROPERTIES COMPILE_OPTIONS "-Wno-psabi;-ffp-contract=fast")

# curvefit: the curve-fit window (curvefitentry) on its frame (curvefitpanel) and form
# (curvefitui/curvefitlayout.ui), the parameter dialog (lmfparamtable) and its table
# model (lmfparamsmodel). The main window opens it.
velmora_add_library(velmora_curvefit
  SOURCES
    apps/curveFitting/curvefitui/curvefitlayout.ui
    apps/curveFitting/curvefitpanel.h
    apps/curveFitting/curvefitpanel.cpp
    apps/curveFitting/lmfparamsmodel.h
    apps/curveFitting/lmfparamsmodel.cpp
    apps/curveFitting/lmfparamtable.h
    apps/curveFitting/lmfparamtable.cpp
    apps/curveFitting/curvefitentry.h
    apps/curveFitting/curvefitentry.cpp
  DEPS velmora_curvefitmodels velmora_model velmora_data velmora_plotcanvas velmora_plot velmora_frame Qt6::Widgets
  PRIVATE_DEPS Qt6::Concurrent)
# The frame inherits the form's class, so the generated form header is public.
set(VELMORA_CURVEFIT_AUTOGEN "${CMAKE_CURRENT_BINARY_DIR}/velmora_curvefit_autogen")
set_target_properties(velmora_curvefit PROPERTIES
  AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_LIST_DIR}/apps/curveFitting/curvefitui"
  AUTOGEN_BUILD_DIR "${VELMORA_CURVEFIT_AUTOGEN}")
target_include_directories(velmora_curvefit PUBLIC "${VELMORA_CURVEFIT_AUTOGEN}/include")
target_link_libraries(velmora_app PUBLIC velmora_curvefit)
# The curve-fit window started by itself, without data.
add_executable(velmora_curvefitentry apps/curveFitting/curvefitentry_main.cpp)
target_link_libraries(velmora_curvefitentry PRIVATE velmora_curvefit velmora_resources)
set_target_properties(velmora_curvefitentry PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
# The main window's curve-fit entrance.
target_sources(velmora_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/apps/curveFitting/curvefitentrance.cpp)
