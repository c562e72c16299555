#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "core/logging.h"
#include "frame/column.h"
#include "frame/index.h"

#include <cmath>

VELMORA_LOGGER("velmora.widget.daravevevidazod.stepreply")

namespace velmora::stepreply {

namespace {

// The keys the constructor reads, in order, with the attribute each becomes.
struct KeyAttribute {
    const char *key;
    const char *attribute;
};
const KeyAttribute kKeys[] = {
    {"model", "model"},           {"initialTime", "initialTime"}, {"data", "data"},
    {"stepThrehold", "stepThrehold"}, {"baseLine", "baseLine"},   {"fluctuation", "fluctuation"},
    {"fluctuation2", "fluctuation2"}, {"fs", "fs"},               {"end_th", "end_th"},
    {"base_num", "base_num"},     {"end_num", "end_num"},         {"is_up", "is_up"},
    {"clusterNum", "clusterNum"}, {"kernelSize", "kernel_size"},  {"sigma", "sigma"},
};

frame::DataFrame textTable(const std::vector<QStringList> &rows, const QStringList &columnLabels)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (int j = 0; j < columnLabels.size(); ++j) {
        QStringList cells;
        for (const QStringList &r : rows)
            cells << r.at(j);
        cols.emplace_back(frame::Scalar(columnLabels.at(j)), frame::ColumnInput(cells));
    }
    return frame::DataFrame::fromColumns(cols, frame::Index::range(qint64(rows.size())));
}

} // namespace

void EventTable::appendRow(std::span<const double> row)
{
    if (row.size() != columns)
        throw ValueError(QStringLiteral("an event row of %1 values for %2 columns").arg(row.size()).arg(columns));
    values.insert(values.end(), row.begin(), row.end());
}

const ModelEntry *findModel(const QString &name)
{
    for (const ModelEntry &m : modelTable())
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

QStringList iter_all_strings(qint64 num)
{
    QStringList out;
    for (int length = 1; qint64(out.size()) < num; ++length) {
        std::vector<int> digits(std::size_t(length), 0);
        while (qint64(out.size()) < num) {
            QString s;
            for (int d : digits)
                s += QChar(u'A' + d);
            out << s;
            int k = length - 1;
            while (k >= 0 && ++digits[std::size_t(k)] == 26)
                digits[std::size_t(k--)] = 0;
            if (k < 0)
                break;
        }
    }
    return out;
}

QString headerCell(const QString &text)
{
    const QList<uint> ucs = text.toUcs4();
    if (ucs.size() <= 20)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs.constData()), 20);
}

std::vector<HeaderColumn> standardHeader(const QString &unit)
{
    const QString charge = unit.left(1) + u'C';
    return {{"Baseline", unit},   {"Baseline_std", unit}, {"Current", unit},    {"I_I0", ""},
            {"DeltaI", unit},     {"DeltaI_I0", ""},      {"Time", "ms"},       {"Charge", charge},
            {"std", unit},        {"InitialTime", "ms"},  {"timediff", "ms"},   {"tau1", "ms"},
            {"tau2", "ms"},       {"signalLabel", ""},    {"stageCount", ""},   {"stageindex", ""},
            {"marker", ""}};
}

std::vector<HeaderColumn> kmeansHeader(const QString &unit, qint64 k)
{
    std::vector<HeaderColumn> h = {{"baseline", unit}, {"baseline_std", unit}};
    for (qint64 i = 0; i < k; ++i) {
        const QString n = QString::number(i);
        h.push_back({"Current" + n, unit});
        h.push_back({"I_I0" + n, ""});
        h.push_back({"DeltaI" + n, unit});
        h.push_back({"DeltaI/I0" + n, ""});
        h.push_back({"Time" + n, "ms"});
        h.push_back({"std" + n, unit});
    }
    h.push_back({"Time", "ms"});
    h.push_back({"InitialTime", "ms"});
    h.push_back({"timediff", "ms"});
    return h;
}

std::vector<HeaderColumn> idmsHeader(const QString &unit)
{
    return {{"Baseline", unit}, {"Current", unit}, {"I_I0", ""},         {"DeltaI", unit},
            {"DeltaI_I0", ""},  {"Time", "ms"},    {"stageCount", ""},   {"stageindex", ""}};
}

SignalExtraction::SignalExtraction(Record &parmZip) : QObject(nullptr), parm_(parmZip)
{
    for (const KeyAttribute &k : kKeys) {
        const QString key = QLatin1String(k.key);
        const Value &v = parm_.at(key);   // KeyError naming the key
        // The trace stays in the dictionary; attribute("data") reads it there.
        attributes_.emplace_back(QLatin1String(k.attribute), key == QLatin1String("data") ? Value() : v);
    }
    Value &prep = parm_.at(QStringLiteral("prepareParm"));
    if (!prep.isRecord())
        throw TypeError(QStringLiteral("the pre-processing record 'prepareParm' must be a mapping, not %1")
                            .arg(pythonTypeName(prep)));
    prep.record().insert(QStringLiteral("fs"), parm_.at(QStringLiteral("fs")));
    attributes_.emplace_back(QStringLiteral("timethrehold"), parm_.at(QStringLiteral("timethrehold")));
    const Value &unitValue = parm_.at(QStringLiteral("unit"));
    attributes_.emplace_back(QStringLiteral("unit"), unitValue);
    if (!unitValue.isText())
        throw TypeError(QStringLiteral("the current unit must be a text, not %1").arg(pythonTypeName(unitValue)));
    if (unitValue.toString().isEmpty())
        throw ValueError(QStringLiteral("the current unit is empty"));
    head_ = standardHeader(unitValue.toString());
}

const Value &SignalExtraction::attribute(const QString &name) const
{
    if (name == QLatin1String("data"))
        return parm_.at(QStringLiteral("data"));
    if (name == QLatin1String("prepareparm"))
        return parm_.at(QStringLiteral("prepareParm"));
    for (const auto &[n, v] : attributes_)
        if (n == name)
            return v;
    throw KeyError(QStringLiteral("the analysis engine has no attribute '%1'").arg(name));
}

Record &SignalExtraction::prepareparm()
{
    return parm_.at(QStringLiteral("prepareParm")).record();
}

QString SignalExtraction::unit() const
{
    return attribute(QStringLiteral("unit")).toString();
}

void SignalExtraction::reportProgress(int percent)
{
    emit _progresssignal(percent);
    if (progressCallback_)
        progressCallback_(percent);
}

frame::DataFrame buildResultTable(const EventTable &table, const std::vector<HeaderColumn> &header)
{
    const std::size_t ncols = header.size();
    const std::size_t nrows = table.rows();
    if (nrows > 0 && table.columns != ncols)
        throw ValueError(QStringLiteral("rows of %1 values for a header of %2 columns").arg(table.columns).arg(ncols));
    std::vector<std::int64_t> keep;
    for (std::size_t i = 0; i < nrows; ++i) {
        bool ok = true;
        for (std::size_t j = 0; j < ncols && ok; ++j)
            ok = !std::isnan(table.at(i, j));
        if (ok)
            keep.push_back(std::int64_t(i));
    }
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (std::size_t j = 0; j < ncols; ++j) {
        std::vector<double> c;
        c.reserve(keep.size());
        for (std::int64_t i : keep)
            c.push_back(table.at(std::size_t(i), j));
        cols.emplace_back(frame::Scalar(header[j].name), frame::ColumnInput(std::move(c)));
    }
    return frame::DataFrame::fromColumns(cols, frame::Index(frame::Column::int64(std::move(keep))));
}

frame::DataFrame buildHeaderTable(const std::vector<HeaderColumn> &header, const QStringList &dtypes)
{
    QStringList names, labels, units, types;
    for (std::size_t j = 0; j < header.size(); ++j) {
        names << headerCell(header[j].name);
        labels << QStringLiteral("None");
        units << headerCell(header[j].unit);
        types << headerCell(dtypes.value(qsizetype(j)));
    }
    return textTable({names, labels, units, types}, iter_all_strings(qint64(header.size())));
}

AnalysisResult SignalExtraction::runanalysis()
{
    const Value &modelValue = attribute(QStringLiteral("model"));
    const QString model = modelValue.isText() ? modelValue.toString() : modelValue.repr();
    const ModelEntry *entry = findModel(model);
    if (!entry) {
        QStringList known;
        for (const ModelEntry &m : modelTable())
            known << QLatin1String(m.name);
        throw ValueError(QStringLiteral("unknown analysis model '%1' (known models: %2)")
                             .arg(model, known.join(QStringLiteral(", "))));
    }
    DetectorArgs args(QLatin1String(entry->name));
    for (const ModelParameter &p : entry->parameters)
        args.set(QLatin1String(p.parameter), &attribute(QLatin1String(p.attribute ? p.attribute : p.parameter)));
    DetectorResult r = entry->run(*this, args);

    std::vector<HeaderColumn> header;
    QStringList dtype;
    switch (entry->header) {
    case HeaderKind::Standard:
        header = head_;
        for (std::size_t i = 0; i + 1 < header.size(); ++i)
            dtype << QStringLiteral("float64");
        dtype << QStringLiteral("bool");
        break;
    case HeaderKind::KMeans:
        header = kmeansHeader(unit(), requireInt(attribute(QStringLiteral("clusterNum")), QStringLiteral("clusterNum")));
        break;
    case HeaderKind::Idms:
        header = idmsHeader(unit());
        break;
    }
    while (dtype.size() < qsizetype(header.size()))
        dtype << QStringLiteral("float64");

    AnalysisResult out;
    try {
        out.result = buildResultTable(r.table, header);
    } catch (const ValueError &e) {
        throw ValueError(QStringLiteral("model '%1': %2").arg(model, e.message()));
    }
    out.header = buildHeaderTable(header, dtype);
    out.fitdata = std::move(r.fitdata);
    out.parm = &parm_;
    out.skipped = r.skipped;
    if (r.skipped.leftOut() || r.skipped.runsToTraceEnd)
        qCInfo(logger).noquote() << QStringLiteral("model %1: %2 candidates left out without a baseline before "
                                                   "them, %3 overlapping the previous event, %4 whose fit failed; "
                                                   "%5 events measured up to the end of the trace")
                                        .arg(model)
                                        .arg(r.skipped.noBaselineBefore)
                                        .arg(r.skipped.overlapsPrevious)
                                        .arg(r.skipped.fitFailed)
                                        .arg(r.skipped.runsToTraceEnd);
    return out;
}

IdmsRunResult SignalExtraction::runIDMS(const Value &data, const Value &fluctuation, const Value &fs,
                                        const Value &prepareparm, const Value &signallabel, const QString &unit,
                                        const Value &initialTime)
{
    Q_UNUSED(signallabel);
    Q_UNUSED(initialTime);
    try {
        const ModelEntry *entry = findModel(QStringLiteral("IDMS"));
        if (!entry)
            throw NotImplementedError(QStringLiteral("the IDMS detector is not available"));
        DetectorArgs args(QStringLiteral("individualMultistep"));
        args.set(QStringLiteral("data"), &data);
        args.set(QStringLiteral("fluctuation"), &fluctuation);
        args.set(QStringLiteral("fs"), &fs);
        args.set(QStringLiteral("prepareparm"), &prepareparm);
        DetectorResult r = entry->run(*this, args);
        const std::vector<HeaderColumn> header = idmsHeader(unit);
        if (r.table.rows() > 0 && r.table.columns != header.size())
            throw ValueError(QStringLiteral("the IDMS detector returned rows of %1 values for 8 columns")
                                 .arg(r.table.columns));
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        for (std::size_t j = 0; j < header.size(); ++j) {
            std::vector<double> c;
            for (std::size_t i = 0; i < r.table.rows(); ++i)
                c.push_back(r.table.at(i, j));
            cols.emplace_back(frame::Scalar(header[j].name), frame::ColumnInput(std::move(c)));
        }
        IdmsRunResult out;
        out.ok = true;
        out.result = frame::DataFrame::fromColumns(cols, frame::Index::range(qint64(r.table.rows())));
        out.fitdata = std::move(r.fitdata);
        std::array<QStringList, 4> grid;
        for (const HeaderColumn &h : header) {
            grid[0] << headerCell(h.name);
            grid[1] << QStringLiteral("None");
            grid[2] << headerCell(h.unit);
            grid[3] << QStringLiteral("float64");
        }
        out.htinfo = std::move(grid);
        return out;
    } catch (const std::exception &e) {
        logging::printLine(QString::fromStdString(e.what()));
        return {};
    }
}

} // namespace velmora::stepreply
