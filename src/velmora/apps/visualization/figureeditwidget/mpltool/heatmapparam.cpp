#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"

#include "velmora/ui/stylesheet/theme.h"

#include "plot/ticker.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>

#include <exception>

namespace velmora::figureeditwidget {

namespace {

// The values behind the items of the two lists, whatever language the items show.
const QStringList kXLabels{"Header", "Name", "First Row", "None"};
const QStringList kYLabels{"RowIndex", "First Column"};

QString codeOf(const QComboBox *box, const QStringList &codes)
{
    const int i = box->currentIndex();
    return codes.value(i >= 0 && i < codes.size() ? i : 0);
}

QString formText(const char *text) { return QCoreApplication::translate("heatmapDlglog", text); }

} // namespace

// The titles are translated with the rest of the catalogue; the values behind the lists
// stay English.
HeatmapParam::HeatmapParam(QWidget *parent)
    : HeatmapParam(QCoreApplication::translate("HeatmapParam", "Heatmap Init"), parent)
{
    checksFormat_ = true;
}

HeatmapParam::HeatmapParam(const QString &title, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setStyleSheet(vlmtheme().readstyle());
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/blue/colormesh_blue.svg")));
    setWindowModality(Qt::NonModal);
}

Record HeatmapParam::getparm() const
{
    return Record{{QStringLiteral("xlabel"), codeOf(comboBox, kXLabels)},
                  {QStringLiteral("ylabel"), codeOf(comboBox_2, kYLabels)},
                  {QStringLiteral("annot"), checkBox->isChecked()},
                  {QStringLiteral("fmt"), lineEdit->text()}};
}

void HeatmapParam::accept()
{
    // The heat map refuses a cell format that writes no number ("abc", "d" of a value
    // 1.5) once the dialog has closed, and the figure was not made: OK says so here and
    // the dialog stays open with what was chosen. An empty format writes the shortest form.
    const QString fmt = lineEdit->text();
    if (checksFormat_ && !fmt.isEmpty()) {
        try {
            (void)plot::StrMethodFormatter(QStringLiteral("{x:%1}").arg(fmt))(1.5);
        } catch (const std::exception &) {
            QMessageBox::warning(this, windowTitle(),
                                 QCoreApplication::translate("VlmHeatmap", "The cell format \"%1\" cannot write a number.")
                                     .arg(fmt));
            lineEdit->setFocus();
            return;
        }
    }
    QDialog::accept();
}

std::optional<Record> HeatmapParam::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

Coloemeshparm::Coloemeshparm(QWidget *parent)
    : HeatmapParam(QCoreApplication::translate("Coloemeshparm", "Colormesh Init"), parent)
{
    comboBox->setCurrentIndex(3);
    connect(checkBox_2, &QCheckBox::stateChanged, this, &Coloemeshparm::updatelabel);
}

Record Coloemeshparm::getparm() const
{
    Record r = HeatmapParam::getparm();
    r.insert(QStringLiteral("trs"), checkBox_2->isChecked());
    return r;
}

void Coloemeshparm::updatelabel()
{
    const bool swapped = checkBox_2->isChecked();
    label_2->setText(formText(swapped ? "YticksLabel" : "XticksLabel"));
    label_3->setText(formText(swapped ? "XticksLabel" : "YticksLabel"));
}

} // namespace velmora::figureeditwidget
