#include "velmora/widget/tablewidget/tabletool/sheetsummary.h"

#include "core/errors.h"
#include "frame/dtype.h"
#include "frame/stats.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString cellText(const frame::Scalar &v)
{
    if (v.isFloat()) return QString::number(v.toDouble(), 'g', 6);
    return v.str();
}

bool isNumberCell(const frame::Scalar &v) { return v.isNumber() || v.isNone(); }

} // namespace

LabelledTable describe(const frame::DataFrame &df)
{
    if (df.cols() == 0) throw ValueError(QStringLiteral("Cannot describe a DataFrame without columns"));
    std::vector<std::int64_t> numeric;
    for (std::int64_t j = 0; j < df.cols(); ++j)
        if (frame::isNumeric(df.dtypeAt(j))) numeric.push_back(j);
    LabelledTable out;
    if (!numeric.empty()) {
        out.rowlabels = {"count", "mean", "std", "min", "25%", "50%", "75%", "max"};
        out.rows.assign(8, {});
        for (std::int64_t j : numeric) {
            out.columns.push_back(df.columns().at(j));
            const frame::ColumnPtr c = df.columnAt(j);
            std::vector<double> v;
            v.reserve(size_t(c->size()));
            for (std::int64_t i = 0; i < c->size(); ++i)
                if (!c->isna(i)) v.push_back(c->at(i).toDouble());
            std::sort(v.begin(), v.end());
            const double n = double(v.size());
            double sum = 0;
            for (double x : v) sum += x;
            const double mean = v.empty() ? kNaN : sum / n;
            double ss = 0;
            for (double x : v) ss += (x - mean) * (x - mean);
            const double sd = v.size() < 2 ? kNaN : std::sqrt(ss / (n - 1));
            const double stats[8] = {n, mean, sd, v.empty() ? kNaN : v.front(), frame::sortedQuantile(v, 0.25), frame::sortedQuantile(v, 0.5),
                                     frame::sortedQuantile(v, 0.75), v.empty() ? kNaN : v.back()};
            for (int r = 0; r < 8; ++r) out.rows[size_t(r)].push_back(frame::Scalar(stats[r]));
        }
        return out;
    }
    out.rowlabels = {"count", "unique", "top", "freq"};
    out.rows.assign(4, {});
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        out.columns.push_back(df.columns().at(j));
        const frame::ColumnPtr c = df.columnAt(j);
        QHash<QString, std::int64_t> counts;
        std::vector<QString> order;
        std::int64_t count = 0;
        for (std::int64_t i = 0; i < c->size(); ++i) {
            if (c->isna(i)) continue;
            ++count;
            const QString key = c->at(i).repr();
            if (!counts.contains(key)) order.push_back(key);
            ++counts[key];
        }
        // The most frequent value; the first seen among equals.
        frame::Scalar top;
        std::int64_t freq = 0;
        for (std::int64_t i = 0; i < c->size() && !order.empty(); ++i) {
            if (c->isna(i)) continue;
            const std::int64_t k = counts.value(c->at(i).repr());
            if (k > freq) {
                freq = k;
                top = c->at(i);
            }
        }
        out.rows[0].push_back(frame::Scalar(count));
        out.rows[1].push_back(frame::Scalar(std::int64_t(order.size())));
        out.rows[2].push_back(order.empty() ? frame::Scalar::nan() : top);
        out.rows[3].push_back(order.empty() ? frame::Scalar::nan() : frame::Scalar(freq));
    }
    return out;
}

QString toMarkdown(const LabelledTable &table)
{
    const size_t ncols = table.columns.size() + 1;
    std::vector<std::vector<QString>> text(table.rows.size(), std::vector<QString>(ncols));
    std::vector<QString> header(ncols);
    for (size_t j = 0; j + 1 < ncols; ++j) header[j + 1] = cellText(table.columns[j]);
    std::vector<bool> numeric(ncols, false);
    for (size_t j = 1; j < ncols; ++j) {
        bool all = !table.rows.empty();
        for (const auto &row : table.rows) all = all && isNumberCell(row[j - 1]);
        numeric[j] = all;
    }
    for (size_t i = 0; i < table.rows.size(); ++i) {
        text[i][0] = i < table.rowlabels.size() ? table.rowlabels[i] : QString::number(i);
        for (size_t j = 1; j < ncols; ++j) text[i][j] = cellText(table.rows[i][j - 1]);
    }
    // Numbers aligned on their decimal point.
    for (size_t j = 1; j < ncols; ++j) {
        if (!numeric[j]) continue;
        qsizetype intw = 0, fracw = 0;
        for (auto &row : text) {
            const qsizetype dot = row[j].contains(u'.') ? row[j].indexOf(u'.') : row[j].size();
            intw = std::max(intw, dot);
            fracw = std::max(fracw, row[j].size() - dot);
        }
        for (auto &row : text) {
            const qsizetype dot = row[j].contains(u'.') ? row[j].indexOf(u'.') : row[j].size();
            row[j] = QString(intw - dot, u' ') + row[j] + QString(fracw - (row[j].size() - dot), u' ');
        }
    }
    std::vector<qsizetype> width(ncols, 0);
    for (size_t j = 0; j < ncols; ++j) {
        // As tabulate: a column is at least two wider than its heading.
        width[j] = header[j].size() + 2;
        for (const auto &row : text) width[j] = std::max(width[j], row[j].size());
    }
    auto pad = [&](const QString &s, size_t j) {
        return numeric[j] ? s.rightJustified(width[j]) : s.leftJustified(width[j]);
    };
    QString out;
    out += u'|';
    for (size_t j = 0; j < ncols; ++j) out += u' ' + pad(header[j], j) + QStringLiteral(" |");
    out += QStringLiteral("\n|");
    for (size_t j = 0; j < ncols; ++j) {
        const QString dashes(width[j] + 1, u'-');
        out += numeric[j] ? dashes + QStringLiteral(":|") : QStringLiteral(":") + dashes + u'|';
    }
    for (const auto &row : text) {
        out += QStringLiteral("\n|");
        for (size_t j = 0; j < ncols; ++j) out += u' ' + pad(row[j], j) + QStringLiteral(" |");
    }
    return out;
}

} // namespace velmora
