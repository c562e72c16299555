#pragma once
// The least-squares column-pair dialog of the table window
// (velmora.widget.tablewidget.tabletool.olspanel): OLSdailog asks for the X and the Y
// column of an ordinary least squares fit among the sheet's long names, both lists on
// the first at start; it checks nothing (the same column twice is a fit too).
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>

#include <optional>
#include <utility>

namespace velmora {

class OLSdailog : public QDialog {
    Q_OBJECT
public:
    OLSdailog(QWidget *parent, const QStringList &columns);
    // Runs the dialog; the X and Y positions, or nothing when it was cancelled.
    std::optional<std::pair<int, int>> getValue();

    QLabel *label, *label2;
    QComboBox *combox_x, *combox_y;
    QDialogButtonBox *buttonBox;
};

} // namespace velmora
