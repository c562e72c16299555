#pragma once
// The Markov-chain cut dialog of the table window
// (velmora.widget.tablewidget.tabletool.markovchainpanel): MarkvchainInput asks for one
// column of the sheet (by its long name) and the cut points, numbers separated by
// commas ("0,1.5,3", read in the C locale), at which its values are cut into numbered
// groups. The field takes only such lists (or their beginnings); OK takes whatever it
// holds, and the window groups only with two cut points or more.
#include "ui_markovchain.h"

#include <QDialog>
#include <QRegularExpressionValidator>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class MarkvchainInput : public QDialog, public Ui_Dialog_markovchain {
    Q_OBJECT
public:
    MarkvchainInput(QWidget *parent, const QStringList &columns);
    // The cut points of the field, in the order typed; nothing when a piece is no
    // number (a lone sign). An empty last piece is dropped.
    std::optional<std::vector<double>> cutpoints() const;
    // Runs the dialog; [column index (-1 without columns), cut points], or nothing when
    // it was cancelled or a piece is no number.
    std::optional<std::pair<int, std::vector<double>>> getValue();

private:
    QRegularExpressionValidator valid;
};

} // namespace velmora
