#pragma once
// The band editor (LineshadeEditor) of a band record "line2dfillparm" (kind
// "Line2d_fill"): the line rows of the line editor and the band's face colour. Whether
// there is a band is not edited: "exist" goes back as it came, and without a band the
// band colour is disabled and reads back as the line colour with alpha 0.2.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"

class QGridLayout;

namespace velmora::figureeditwidget {

class LineshadeEditor : public ArtistEditor {
    Q_OBJECT
public:
    explicit LineshadeEditor(const Record &lineshadeconfig, QWidget *parent = nullptr);
    void writesetting() override;
    // ValueError when the band colour is no colour.
    Record readsetting() const override;

    QFormLayout *formLayout = nullptr;
    LineRows *rows = nullptr;
    QLabel *splinesLabel_6 = nullptr, *label_12 = nullptr;
    QGridLayout *gridLayout = nullptr;
    ColorLayout *pgfc = nullptr;
    QPushButton *pbt_applytoall = nullptr;

private:
    std::unique_ptr<LineRows> rows_;
};

} // namespace velmora::figureeditwidget
