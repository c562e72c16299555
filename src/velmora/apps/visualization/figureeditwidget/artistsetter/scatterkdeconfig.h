#pragma once
// The density scatter editor (SCEditer2) of a record "scatterkdeparm" (kind
// "scatterkde2"): legend, colour limits, colour map, marker area, marker, opacity and
// the colour bar (shown, side, pad, fraction, aspect, label). readsetting() gives
// the record it was built on with these keys replaced.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace velmora::figureeditwidget {

class SCEditer2 : public ArtistEditor {
    Q_OBJECT
public:
    explicit SCEditer2(const Record &sckdeconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    QLineEdit *legend = nullptr, *cmapname = nullptr, *barlabel = nullptr;
    QDoubleSpinBox *vmin = nullptr, *vmax = nullptr, *s = nullptr, *alpha = nullptr, *pad = nullptr,
                   *fraction = nullptr, *aspect = nullptr;
    QComboBox *marker = nullptr, *location = nullptr;
    QCheckBox *barvis = nullptr;
};

} // namespace velmora::figureeditwidget
