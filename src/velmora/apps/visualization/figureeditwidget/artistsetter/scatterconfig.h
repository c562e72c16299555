#pragma once
// The scatter editor (ScatterEditor) of a marker record "scatterparm" (kind
// "scatter"): label, marker style, size, edge width, edge and face colour and fill
// style. readsetting() gives the seven keys; sizes are held to the spin boxes' 0 to
// 99.99 with two decimals.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;

namespace velmora::figureeditwidget {

class ColorLayout;

class ScatterEditor : public ArtistEditor {
    Q_OBJECT
public:
    explicit ScatterEditor(const Record &scatterconfig, QWidget *parent = nullptr);
    // ValueError for a marker the marker list lacks.
    void writesetting() override;
    Record readsetting() const override;

    QLineEdit *linelabeledit = nullptr;
    QComboBox *comboBox_markerstyle = nullptr, *comboBox_fs = nullptr;
    QDoubleSpinBox *markersize = nullptr, *markeredgewidth = nullptr;
    ColorLayout *eccolor = nullptr, *fccolor = nullptr;
};

// The ellipse editor (EllipseEditor) of an "ellipseparm" record (kind "ellipse"): the
// marker rows of the scatter editor, then the ellipse's line width, line style, edge
// and face colour, and its size in standard deviations when the record has "nstd".
class EllipseEditor : public ScatterEditor {
    Q_OBJECT
public:
    explicit EllipseEditor(const Record &ellipseconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    QDoubleSpinBox *linewidth = nullptr, *nstd = nullptr;
    QComboBox *comboBox_linestyle = nullptr;
    ColorLayout *ec = nullptr, *fc = nullptr;
};

} // namespace velmora::figureeditwidget
