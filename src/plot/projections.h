#pragma once
// The axes classes behind add_subplot(..., {{"projection", ...}}): "rectilinear"
// (Axes), "3d" (Axes3D) and "polar" (PolarAxes, also {{"polar", true}}).
#include "plot/axes.h"

namespace velmora::plot {

// New axes of the class the kwargs' projection names, on a subplot spec or, when
// spec is null, at rect (figure fraction). NotImplementedError for an unknown
// projection, as before.
std::unique_ptr<Axes> make_projection_axes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Bbox &rect,
                                           const Record &kwargs);

} // namespace velmora::plot
