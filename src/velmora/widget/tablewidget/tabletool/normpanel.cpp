#include "velmora/widget/tablewidget/tabletool/normpanel.h"

#include "core/errors.h"
#include "velmora/widget/tablewidget/tabletool/formulacompute.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

DataNorm::DataNorm(QWidget *parent, const QIcon &ico) : QDialog(parent)
{
    setupUi(this);
    if (!ico.isNull()) setWindowIcon(ico);
    connect(comboBox, &QComboBox::currentIndexChanged, this, &DataNorm::updatestate);
    updatestate();
}

void DataNorm::updatestate()
{
    const bool scoped = comboBox->currentIndex() != 2;
    radioButton->setEnabled(scoped);
    radioButton_2->setEnabled(scoped);
}

std::optional<std::pair<QString, QString>> DataNorm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    // The method by position: the shown texts may be translated.
    static const char *const methods[] = {"Z-Score", "Min-Max", "Sigmoid"};
    const int i = std::clamp(comboBox->currentIndex(), 0, 2);
    return std::make_pair(QString::fromLatin1(methods[i]), radioButton_2->isChecked() ? QStringLiteral("col") : QStringLiteral("all"));
}

frame::NDArray standnorm(const frame::DataFrame &values, const QString &method, const QString &scope)
{
    const std::int64_t rows = values.rows(), cols = values.cols();
    std::vector<std::vector<double>> x(static_cast<size_t>(cols));
    for (std::int64_t c = 0; c < cols; ++c) {
        const frame::ColumnPtr col = values.columnAt(c);
        // Truth values count as 1 and 0, as in NumPy's arithmetic (they were refused
        // as holding no numbers). The sigmoid takes them as those numbers too, where
        // pandas' negation of a truth column is its logical not.
        // An object column of numbers alone (pasted whole numbers leave a float column
        // with a gap so) is rescaled as numbers, as pandas' arithmetic takes it; it was
        // refused as holding no numbers.
        if (!frame::isNumeric(col->dtype()) && col->dtype() != frame::DType::Bool && !holdsNumbers(*col))
            throw TypeError(QStringLiteral("column %1 holds no numbers (%2)").arg(values.columns().at(c).str(), col->dtypeName()));
        const frame::ColumnPtr f = col->astype(frame::DType::Float64);
        x[size_t(c)] = f->f64().toVector();
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> out(size_t(rows * cols));
    auto put = [&](std::int64_t c, auto fn) {
        for (std::int64_t r = 0; r < rows; ++r) out[size_t(r * cols + c)] = fn(x[size_t(c)][size_t(r)]);
    };
    if (method == u"Sigmoid") {
        for (std::int64_t c = 0; c < cols; ++c) put(c, [](double v) { return 1.0 / (1.0 + std::exp(-v)); });
        return frame::NDArray::matrix(rows, cols, std::move(out));
    }
    const bool z = method == u"Z-Score";
    if (!z && method != u"Min-Max") throw ValueError(QStringLiteral("unknown normalisation method %1").arg(method));
    if (scope == u"all") {
        // All values as one array: a missing value anywhere spoils the statistics.
        double sum = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
        std::int64_t n = 0;
        bool missing = false;
        for (const auto &col : x)
            for (double v : col) {
                if (std::isnan(v)) missing = true;
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                ++n;
            }
        double a = nan, b = nan;   // result = (v - a) / b
        if (!missing && n > 0) {
            if (z) {
                const double m = sum / double(n);
                double ss = 0;
                for (const auto &col : x)
                    for (double v : col) ss += (v - m) * (v - m);
                a = m;
                b = std::sqrt(ss / double(n));
            } else {
                a = lo;
                b = hi - lo;
            }
        }
        for (std::int64_t c = 0; c < cols; ++c) put(c, [a, b](double v) { return (v - a) / b; });
    } else if (scope == u"col") {
        for (std::int64_t c = 0; c < cols; ++c) {
            double sum = 0, lo = std::numeric_limits<double>::infinity(), hi = -lo;
            std::int64_t n = 0;
            for (double v : x[size_t(c)])
                if (!std::isnan(v)) {
                    sum += v;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    ++n;
                }
            double a = nan, b = nan;
            if (z && n > 0) {
                const double m = sum / double(n);
                double ss = 0;
                for (double v : x[size_t(c)])
                    if (!std::isnan(v)) ss += (v - m) * (v - m);
                a = m;
                b = n > 1 ? std::sqrt(ss / double(n - 1)) : nan;
            } else if (!z && n > 0) {
                a = lo;
                b = hi - lo;
            }
            put(c, [a, b](double v) { return (v - a) / b; });
        }
    } else {
        throw ValueError(QStringLiteral("unknown normalisation scope %1").arg(scope));
    }
    return frame::NDArray::matrix(rows, cols, std::move(out));
}

} // namespace velmora
