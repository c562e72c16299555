#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"

#include "core/errors.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QCoreApplication>
#include <QTabBar>

#include <cmath>
#include <random>

namespace velmora {

SynthesizeData::SynthesizeData(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    tabWidget->tabBar()->setHidden(true);
    connect(buttonGroup, &QButtonGroup::buttonClicked, this, &SynthesizeData::updateui);
    radioButton_2->setEnabled(false);
    radioButton_3->setEnabled(false);
    radioButton_4->setEnabled(false);
}

void SynthesizeData::updateui(QAbstractButton *btn)
{
    const QString name = btn ? btn->objectName() : QString();
    int page = 0;
    if (name == u"radioButton_2") page = 1;
    else if (name == u"radioButton_3") page = 2;
    else if (name == u"radioButton_4") page = 3;
    tabWidget->setCurrentIndex(page);
}

GenerateParm SynthesizeData::result() const
{
    const int cols = spinBox_cols->value();
    const int rows = spinBox_rows->value();
    if (radioButton_empty->isChecked()) return GenerateParm{QStringLiteral("empty"), cols, rows, std::nullopt};
    if (qint64(rows) * cols > kMaxCells)
        throw ValueError(QCoreApplication::translate("VlmTablePanel",
                                                     "A generated sheet holds at most %1 cells; %2 rows x %3 columns is too large.")
                             .arg(kMaxCells)
                             .arg(rows)
                             .arg(cols));
    const double start = fillstart->value();
    const double step = fillstep->value();
    std::vector<double> series(static_cast<size_t>(rows));
    if (radioButton_line->isChecked()) {
        for (int i = 0; i < rows; ++i) series[size_t(i)] = start + i * step;
    } else if (radioButton_log->isChecked()) {
        for (int i = 0; i < rows; ++i) {
            const double exponent = rows == 1 ? start : start + i * (rows - start) / (rows - 1);
            series[size_t(i)] = std::pow(step, exponent);
        }
    }
    const bool random = !radioButton_line->isChecked() && !radioButton_log->isChecked();
    std::mt19937_64 engine{std::random_device{}()};
    std::normal_distribution<double> normal;
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    const QStringList letters = iter_all_strings(cols).toList();
    for (int j = 0; j < cols; ++j) {
        std::vector<double> values = series;
        if (random)
            for (double &v : values) v = normal(engine);
        columns.emplace_back(frame::Scalar(letters[j]), frame::ColumnInput(frame::Column::float64(std::move(values))));
    }
    return GenerateParm{QStringLiteral("generation"), cols, rows, frame::DataFrame::fromColumns(columns)};
}

std::optional<GenerateParm> SynthesizeData::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return result();
}

} // namespace velmora
