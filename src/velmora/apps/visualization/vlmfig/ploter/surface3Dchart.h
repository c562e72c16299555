#pragma once
// The figures of the 3-D axes. Each lays out one 3-D axes "ax0" (axtype "3d") on a
// one-cell grid and draws on it:
// - "Surface3D" (Surface3DChart): the selected columns of a sheet as one VlmSurface
//   "surface0" with its colour bar, after the element's "Colormesh Init" question;
// - "Wireframe3D" (Wireframe3DChart): the same as one Vlmwireframe "wf0" (titled
//   "Surface3D" as the surface is);
//   both label the axes "X", "Y" and "Z", take the margins away and record the axes
//   with their z-axis part; data: a sheet of the selected columns ("no data
//   selected" for anything else; a column that is not numbers is named);
// - "3DLine" (Line3D) and "3DScattering" (Scattering3D): one VlmLine3d "line3d<i>"
//   or VlmScatter3d "sc3d<i>" per triple of the i-th X, Y and Z columns (surplus
//   columns of a longer role are left out; no triple gives the empty axes), the
//   axes labelled by the last triple; titled "Scatter3D". KeyError naming the
//   first of the three roles a request lacks ("'Z'"), before the axes is made;
//   ValueError naming a column that does not hold numbers.
// GUI thread only.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

// The one 3-D axes "ax0" of a 3-D figure, in cell (0, 0) of a rows x cols grid,
// registered with axtype "3d".
plot::Axes *creatax3d(Fig2DCore &window, int rows = 1, int cols = 1);

class Surface3DChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit Surface3DChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

class Wireframe3DChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit Wireframe3DChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

class Line3D : public PlotBuilder {
    Q_OBJECT
public:
    explicit Line3D(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

class Scattering3D : public PlotBuilder {
    Q_OBJECT
public:
    explicit Scattering3D(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
