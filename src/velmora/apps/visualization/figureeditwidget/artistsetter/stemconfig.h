#pragma once
// The stem editor (StemEditor) of a stem record "stemparm" (kind "stem"): the legend
// label, the markers (style, size, edge width, edge and face colour, fill style), the
// stem lines and the base line (width, style, colour each).
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::figureeditwidget {

class ColorLayout;

class StemEditor : public ArtistEditor {
    Q_OBJECT
public:
    explicit StemEditor(const Record &stemconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    QFormLayout *formLayout = nullptr;
    QLineEdit *linelabeledit = nullptr;
    QComboBox *comboBox_markerstyle = nullptr, *comboBox_fs = nullptr, *comboBox_linestyle = nullptr,
              *comboBox_baselinestyle = nullptr;
    QDoubleSpinBox *markersize = nullptr, *markeredgewidth = nullptr, *linewidth = nullptr, *baselinewidth = nullptr;
    ColorLayout *eccolor = nullptr, *fccolor = nullptr, *stemlinecolor = nullptr, *baselinecolor = nullptr;
    QPushButton *pbt_applytoall = nullptr;
};

} // namespace velmora::figureeditwidget
