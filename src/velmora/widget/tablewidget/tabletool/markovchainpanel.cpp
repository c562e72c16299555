#include "velmora/widget/tablewidget/tabletool/markovchainpanel.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>

namespace velmora {

namespace {
QString tr_(const char *text) { return QCoreApplication::translate("MarkvchainInput", text); }
} // namespace

MarkvchainInput::MarkvchainInput(QWidget *parent, const QStringList &columns) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr_("Markov Chain"));
    valid.setRegularExpression(QRegularExpression(QStringLiteral(R"(((\-|\+)?\d+(\.\d+)?)(,(\-|\+)?\d+(\.\d+)?)*)")));
    lineEdit->setValidator(&valid);
    lineEdit->clear();
    comboBox->addItems(columns);
    warn = [](QWidget *w, const QString &text) { QMessageBox::warning(w, tr_("Markov Chain"), text); };
}

std::optional<std::vector<double>> MarkvchainInput::cutpoints() const
{
    std::vector<double> out;
    for (const QString &piece : lineEdit->text().split(u',')) {
        if (piece.isEmpty()) continue;
        bool ok = false;
        const double v = QLocale::c().toDouble(piece, &ok);
        if (!ok) return std::nullopt;
        out.push_back(v);
    }
    return out;
}

void MarkvchainInput::accept()
{
    const auto cuts = cutpoints();
    if (comboBox->currentIndex() < 0) {
        warn(this, tr_("The sheet has no column to group by."));
        return;
    }
    if (!cuts || cuts->size() < 2) {
        warn(this, tr_("Give at least two cut points, numbers separated by commas (for example 0,1.5,3)."));
        return;
    }
    QDialog::accept();
}

std::optional<std::pair<int, std::vector<double>>> MarkvchainInput::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(comboBox->currentIndex(), cutpoints().value_or(std::vector<double>{}));
}

} // namespace velmora
