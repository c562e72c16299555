#pragma once
// The baseline-correction dialog "Baseline correct" (velmora.widget.toolwidget.
// bslfitsetup, BslfitSet) on its form (bslfitset.h): getValue() runs it and gives the
// four settings (lamp, p, niter, overlay: 0 for ↑, 1 for ↓) on OK and nothing
// otherwise; the fields keep their values between runs. GUI thread only.
#include "velmora/ui/extensions/bslfitset.h"

#include <QDialog>

#include <optional>
#include <tuple>

namespace velmora {

class BslfitSet : public QDialog, public bslfitset::Ui_Dialog {
    Q_OBJECT
public:
    using Settings = std::tuple<int, double, int, int>;

    explicit BslfitSet(QWidget *parent = nullptr);
    std::optional<Settings> getValue();
};

} // namespace velmora
