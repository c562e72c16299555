#pragma once
// The Markov-chain cut dialog of the table window
// (velmora.widget.tablewidget.tabletool.markovchainpanel): MarkvchainInput asks for one
// column of the sheet (by its long name) and the cut points, numbers separated by
// commas ("0,1.5,3", read in the C locale), at which its values are cut into numbered
// groups. OK with fewer than two cut points is told and the dialog stays open.
#include "ui_markovchain.h"

#include <QDialog>
#include <QRegularExpressionValidator>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class MarkvchainInput : public QDialog, public Ui_Dialog_markovchain {
    Q_OBJECT
public:
    MarkvchainInput(QWidget *parent, const QStringList &columns);
    // The cut points of the field; nothing when a piece is no number.
    std::optional<std::vector<double>> cutpoints() const;
    // Runs the dialog; [column index, cut points], or nothing when it was cancelled.
    std::optional<std::pair<int, std::vector<double>>> getValue();
    void accept() override;

    // How a refused OK is told (a warning box unless the window gives its own).
    std::function<void(QWidget *, const QString &)> warn;

private:
    QRegularExpressionValidator valid;
};

} // namespace velmora
