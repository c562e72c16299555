#include "velmora/widget/tablewidget/tabletool/sheetsummary.h"

#include "core/errors.h"
#include "frame/dtype.h"
#include "frame/parallel.h"
#include "frame/stats.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <limits>
#include <optional>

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
        // The columns' values are read whole (a Scalar per cell took most of the time)
        // and each column is sorted and summed on a thread of the frame's pool:
        // 8 columns of 10^7 rows froze the window for 12 s on one thread.
        std::vector<std::array<double, 8>> stats(numeric.size());
        frame::detail::forEachColumn(std::int64_t(numeric.size()), df.rows(), [&](std::int64_t k) {
            const frame::ColumnPtr c = df.columnAt(numeric[size_t(k)]);
            std::vector<double> v = c->toDoubles();
            // The mean and std as pandas' (pairwise sums in the column's order; summed
            // one by one over the sorted values they were some units in the last places off).
            const frame::MeanVar mv = frame::skipnaMeanVar(v, 1);
            const double mean = mv.mean, sd = std::sqrt(mv.var);
            if (frame::isFloating(c->dtype())) std::erase_if(v, [](double x) { return std::isnan(x); });
            std::sort(v.begin(), v.end());
            const double n = double(v.size());
            stats[size_t(k)] = {n, mean, sd, v.empty() ? kNaN : v.front(), frame::sortedQuantile(v, 0.25), frame::sortedQuantile(v, 0.5),
                                frame::sortedQuantile(v, 0.75), v.empty() ? kNaN : v.back()};
        });
        for (size_t k = 0; k < numeric.size(); ++k) {
            out.columns.push_back(df.columns().at(numeric[k]));
            for (int r = 0; r < 8; ++r) out.rows[size_t(r)].push_back(frame::Scalar(stats[k][size_t(r)]));
        }
        return out;
    }
    out.rowlabels = {"count", "unique", "top", "freq"};
    out.rows.assign(4, {});
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        out.columns.push_back(df.columns().at(j));
        const frame::ColumnPtr c = df.columnAt(j);
        if (c->dtype() == frame::DType::Category) {
            // A category column is counted per category, as pandas counts it: among
            // equally frequent values the top is the one first in category order (the
            // first seen stood for them, so the categories b, a, a, b gave "b" for "a").
            const frame::CategoricalStorage &cat = c->cat();
            std::vector<std::int64_t> perCategory(cat.categories->values.size(), 0);
            std::int64_t count = 0;
            for (const std::int32_t code : cat.codes)
                if (code >= 0) {
                    ++perCategory[size_t(code)];
                    ++count;
                }
            std::int64_t unique = 0, freq = 0;
            frame::Scalar top;
            for (size_t k = 0; k < perCategory.size(); ++k) {
                if (perCategory[k] > 0) ++unique;
                if (perCategory[k] > freq) {
                    freq = perCategory[k];
                    top = cat.categories->values[k];
                }
            }
            out.rows[0].push_back(frame::Scalar(count));
            out.rows[1].push_back(frame::Scalar(unique));
            out.rows[2].push_back(unique == 0 ? frame::Scalar::nan() : top);
            out.rows[3].push_back(unique == 0 ? frame::Scalar::nan() : frame::Scalar(freq));
            continue;
        }
        // Values are told apart as pandas' value_counts tells them: by Python's equality
        // (True, 1 and 1.0 are one value, the first seen standing for it). Counted by
        // their texts, True and 1 were two values, so unique, top and freq differed.
        std::unordered_map<frame::Scalar, std::int64_t, frame::ScalarHash, frame::ScalarSameLabel> counts;
        std::vector<frame::Scalar> order;
        std::int64_t count = 0;
        for (std::int64_t i = 0; i < c->size(); ++i) {
            if (c->isna(i)) continue;
            ++count;
            const frame::Scalar v = c->at(i);
            auto [it, fresh] = counts.emplace(v, 0);
            if (fresh) order.push_back(v);
            ++it->second;
        }
        // The most frequent value; the first seen among equals.
        frame::Scalar top;
        std::int64_t freq = 0;
        for (const frame::Scalar &v : order) {
            const std::int64_t k = counts.at(v);
            if (k > freq) {
                freq = k;
                top = v;
            }
        }
        out.rows[0].push_back(frame::Scalar(count));
        out.rows[1].push_back(frame::Scalar(std::int64_t(order.size())));
        out.rows[2].push_back(order.empty() ? frame::Scalar::nan() : top);
        out.rows[3].push_back(order.empty() ? frame::Scalar::nan() : frame::Scalar(freq));
    }
    // A date column with a value is also told by its first and last date, as pandas 1.5
    // describes dates among texts (the rows "first" and "last", missing for the other
    // columns); they were left out, so a time log's summary lacked its span.
    std::vector<frame::Scalar> first, last;
    bool dated = false;
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        const frame::ColumnPtr c = df.columnAt(j);
        std::optional<std::int64_t> lo, hi;
        if (c->dtype() == frame::DType::Datetime)
            for (const std::int64_t t : c->ns())
                if (t != frame::NaT) {
                    lo = lo ? std::min(*lo, t) : t;
                    hi = hi ? std::max(*hi, t) : t;
                }
        dated = dated || lo.has_value();
        first.push_back(lo ? frame::Scalar::timestamp(*lo) : frame::Scalar::nan());
        last.push_back(hi ? frame::Scalar::timestamp(*hi) : frame::Scalar::nan());
    }
    if (dated) {
        out.rowlabels.push_back(QStringLiteral("first"));
        out.rowlabels.push_back(QStringLiteral("last"));
        out.rows.push_back(std::move(first));
        out.rows.push_back(std::move(last));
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
    // Numbers aligned on their decimal point; as tabulate aligns them, a number written
    // with an exponent and no point ("1e+10") is aligned on its "e" (it was aligned as
    // a whole number, so the column's other cells stood apart from pandas' layout).
    auto pointAt = [](const QString &t) {
        qsizetype dot = t.lastIndexOf(u'.');
        if (dot < 0) dot = t.lastIndexOf(u'e', -1, Qt::CaseInsensitive);
        return dot < 0 ? t.size() : dot;
    };
    for (size_t j = 1; j < ncols; ++j) {
        if (!numeric[j]) continue;
        qsizetype intw = 0, fracw = 0;
        for (auto &row : text) {
            const qsizetype dot = pointAt(row[j]);
            intw = std::max(intw, dot);
            fracw = std::max(fracw, row[j].size() - dot);
        }
        for (auto &row : text) {
            const qsizetype dot = pointAt(row[j]);
            row[j] = QString(intw - dot, u' ') + row[j] + QString(fracw - (row[j].size() - dot), u' ');
        }
    }
    // A text holding line breaks takes a line of the table for each of its lines, as
    // tabulate writes such rows (written as it is, the break ended the table row in the
    // middle of the cell and the rest of the table fell apart in the log).
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    auto linesOf = [](const QString &t) { return t.split(lineBreak); };
    auto widthOf = [&](const QString &t) {
        qsizetype w = 0;
        for (const QString &l : linesOf(t)) w = std::max(w, l.size());
        return w;
    };
    std::vector<qsizetype> width(ncols, 0);
    for (size_t j = 0; j < ncols; ++j) {
        // As tabulate: a column is at least two wider than its heading.
        width[j] = widthOf(header[j]) + 2;
        for (const auto &row : text) width[j] = std::max(width[j], widthOf(row[j]));
    }
    auto pad = [&](const QString &t, size_t j) {
        return numeric[j] ? t.rightJustified(width[j]) : t.leftJustified(width[j]);
    };
    auto tableRow = [&](const std::vector<QString> &cells) {
        std::vector<QStringList> lines(ncols);
        qsizetype height = 1;
        for (size_t j = 0; j < ncols; ++j) {
            lines[j] = linesOf(cells[j]);
            height = std::max(height, lines[j].size());
        }
        QString row;
        for (qsizetype k = 0; k < height; ++k) {
            if (k > 0) row += u'\n';
            row += u'|';
            for (size_t j = 0; j < ncols; ++j) row += u' ' + pad(lines[j].value(k), j) + QStringLiteral(" |");
        }
        return row;
    };
    QString out = tableRow(header);
    out += QStringLiteral("\n|");
    for (size_t j = 0; j < ncols; ++j) {
        const QString dashes(width[j] + 1, u'-');
        out += numeric[j] ? dashes + QStringLiteral(":|") : QStringLiteral(":") + dashes + u'|';
    }
    for (const auto &row : text) out += u'\n' + tableRow(row);
    return out;
}

} // namespace velmora
