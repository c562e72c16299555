/*
 * Asks for a column and a list of numbers in a modal dialog; getValue runs it and then has
 * cutpoints parse the field, since the validator also lets unfinished text stand while typing.
 */
#include "velmora/widget/tablewidget/tabletool/markovchainpanel.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QLocale>

VELMORA_LOGGER("velmora.widget.tablewidget.tabletool.markovchainpanel")

namespace velmora {

MarkvchainInput::MarkvchainInput(QWidget *parent, const QStringList &columns) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("MarkvchainInput", "Markov Chain"));
    valid.setRegularExpression(QRegularExpression(QStringLiteral(R"(((\-|\+)?\d+(\.\d+)?)(,(\-|\+)?\d+(\.\d+)?)*)")));
    lineEdit->setValidator(&valid);
    lineEdit->clear();
    comboBox->addItems(columns);
}

std::optional<std::vector<double>> MarkvchainInput::cutpoints() const
{
    std::vector<double> out;
    const QStringList pieces = lineEdit->text().split(u',');
    qCInfo(logger).noquote() << "cut points:" << pieces.join(QStringLiteral(" | "));
    for (const QString &piece : pieces) {
        // Skipping empty pieces makes "1,2," give {1, 2}, and an empty field give an empty list
        // rather than nullopt.
        if (piece.isEmpty()) continue;
        bool ok = false;
        const double v = QLocale::c().toDouble(piece, &ok);
        // One bad piece discards the whole list: "1,-" gives nullopt, not {1}.
        if (!ok) return std::nullopt;
        out.push_back(v);
    }
    return out;
}

std::optional<std::pair<int, std::vector<double>>> MarkvchainInput::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    const auto cuts = cutpoints();
    if (!cuts) return std::nullopt;
    return std::make_pair(comboBox->currentIndex(), *cuts);
}

} // namespace velmora
