/*
 * Shows the extraction form and turns its widget states into a Record: getValue waits for the
 * user, then has values read the widgets, which outlive the closing.
 */
#include "velmora/widget/vlmspewidget/specdatakit.h"

#include <QCoreApplication>

namespace velmora {

namespace fetchdata {
QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("DialogFetchData", source, disambiguation);
}
} // namespace fetchdata

CrossSectionTool::CrossSectionTool(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Extract Spectrum"));
    setWindowModality(Qt::NonModal);
    // Connected after setupUi has created the box; until the index first changes, the wavelength
    // field keeps the form's own enabled state.
    connect(comboBox, &QComboBox::currentIndexChanged, this, [this] { updateui(); });
}

void CrossSectionTool::updateui() { doubleSpinBox->setEnabled(comboBox->currentIndex() == 1); }

Record CrossSectionTool::values() const
{
    Record out;
    out.insert(QStringLiteral("sectionrange"), radioButton->isChecked() ? QStringLiteral("full") : QStringLiteral("roi"));
    out.insert(QStringLiteral("framerange"), radioButton_4->isChecked() ? QStringLiteral("current") : QStringLiteral("all"));
    out.insert(QStringLiteral("xunit"), List{Value(qint64(comboBox->currentIndex())), Value(comboBox->currentText())});
    // Written even while the field is disabled, so a reader checks the xunit index first.
    out.insert(QStringLiteral("laser"), doubleSpinBox->value());
    // With no item selected the index is -1, which gives "sum".
    out.insert(QStringLiteral("method"), comboBox_2->currentIndex() == 0 ? QStringLiteral("mean") : QStringLiteral("sum"));
    out.insert(QStringLiteral("removerf"), checkBox_rf->isChecked());
    return out;
}

std::optional<Record> CrossSectionTool::getValue()
{
    // exec blocks and shows the dialog modally, despite the NonModal set at construction.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return values();
}

} // namespace velmora
