#include "velmora/utils/vlmbase/vlmarray.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/parallel.h"
#include "frame/convert.h"
#include "frame/expr.h"
#include "frame/reshape.h"
#include "frame/stats.h"
#include "frame/strings.h"

#include <QHash>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

VELMORA_LOGGER("velmora.utils.vlmbase.vlmarray")

namespace velmora {

using frame::ColumnInput;
using frame::DataFrame;
using frame::FrameInput;
using frame::Index;
using frame::Scalar;

namespace {

const QStringList &headerRows()
{
    static const QStringList rows{QStringLiteral("Name"), QStringLiteral("Label"), QStringLiteral("Unit"),
                                  QStringLiteral("dtype")};
    return rows;
}

std::vector<Scalar> toScalars(const QStringList &l)
{
    std::vector<Scalar> out;
    out.reserve(size_t(l.size()));
    for (const QString &s : l) out.emplace_back(s);
    return out;
}

// Python's list indexing: negative positions count from the end.
template <class L>
auto pyListAt(const L &list, int index)
{
    const int n = int(list.size());
    const int i = index < 0 ? index + n : index;
    if (i < 0 || i >= n) throw IndexError("list index out of range");
    return list[i];
}

[[noreturn]] void notInList(const QString &item)
{
    throw ValueError(QStringLiteral("%1 is not in list").arg(Scalar(item).repr()));
}

[[noreturn]] void notExisted(const QString &item)
{
    throw IndexError(item + QStringLiteral(" is not existed!"));
}

// The position of a column letter among a sheet's column labels. The labels are the
// letters in position order, so the letter's own number is tried first and the labels
// are searched only when it does not stand there: a search per letter made the steps
// that look up every selected column of a wide sheet take the square of the columns
// ("Set Type As" over 8000 columns took 1.6 s, a histogram's data 0.5 s).
std::int64_t letterPosition(const frame::Index &labels, const Scalar &letter)
{
    if (letter.isText()) {
        const QString &text = letter.toText();
        std::int64_t n = 0;
        bool letters = !text.isEmpty() && text.size() <= 12;
        for (QChar c : text) {
            if (!letters) break;
            if (c < u'A' || c > u'Z') letters = false;
            else n = n * 26 + (c.unicode() - u'A' + 1);
        }
        if (letters && n - 1 < labels.size() && labels.at(n - 1).sameLabel(letter)) return n - 1;
    }
    return labels.indexOf(letter);
}

// The reporting of a caught failure: the error text to the error stream, the log at
// error level and standard output.
void reportFailure(const std::exception &e)
{
    const QString text = errorText(e);
    logging::printLine(text, logging::Console::Err);
    qCCritical(logger).noquote() << text;
    logging::printLine(text);
}

} // namespace

// ---- iter_all_strings / geneItem --------------------------------------------------

iter_all_strings::iter_all_strings(qint64 num) : num_(num) {}

std::optional<QString> iter_all_strings::next()
{
    if (given_ >= num_) return std::nullopt;
    if (letters_.isEmpty()) {
        letters_ = QStringLiteral("A");
    } else {
        qsizetype i = letters_.size() - 1;
        while (i >= 0 && letters_[i] == u'Z') letters_[i--] = u'A';
        if (i < 0) letters_.prepend(u'A');
        else letters_[i] = QChar(letters_[i].unicode() + 1);
    }
    ++given_;
    return letters_;
}

QStringList iter_all_strings::toList()
{
    QStringList out;
    if (num_ > given_) out.reserve(qsizetype(std::min<qint64>(num_ - given_, 1 << 20)));
    while (auto n = next()) out << *n;
    return out;
}

void iter_all_strings::iterator::advance()
{
    if (!seq_) return;
    if (auto n = seq_->next()) current_ = *n;
    else seq_ = nullptr;
}

geneItem::geneItem(const Value &item) : stem_(item.asString()) {}

QString geneItem::next() { return stem_ + QString::number(number_++); }

// ---- VlmSeriers -----------------------------------------------------------------

VlmSeriers::VlmSeriers() : data_(), htinfo_(frame::Column::empty(frame::DType::Object)) {}

VlmSeriers::VlmSeriers(const ColumnInput &data, const ColumnInput &htinfo)
    : data_(frame::Series::from(data)),
      htinfo_(htinfo.isNone() ? frame::Series(frame::Column::empty(frame::DType::Object)) : frame::Series::from(htinfo))
{
}

qint64 VlmSeriers::shape() const { return data_.size(); }
frame::Series VlmSeriers::data() const { return data_; }

void VlmSeriers::setData(const ColumnInput &newdata)
{
    const Scalar name = data_.name();
    if (const frame::Series *s = newdata.series()) data_ = frame::Series(s->column(), s->index(), name);
    else data_ = frame::Series(frame::Series::from(newdata).column(), std::nullopt, name);
}

frame::NDArray VlmSeriers::values() const
{
    if (data_.dtype() != frame::DType::Category) return data_.to_numpy();
    // pandas' to_numpy of a category column: its values in the type of its categories
    // (ints, floats where a cell is missing, objects for texts). The category array
    // itself went out, which no receiver takes as numbers: the states of a Markov
    // grouping could not be plotted ("does not hold numbers") nor fitted.
    frame::DType type = frame::DType::Object;
    const std::vector<frame::ColumnPtr> columns =
        frame::interleavedColumns(frame::DataFrame::fromColumns({{Scalar(0), ColumnInput(data_.column())}}), type);
    return frame::NDArray::vector(type == frame::DType::Object ? data_.column()->astype(frame::DType::Object) : columns.front());
}
frame::NDArray VlmSeriers::htinfo() const { return htinfo_.to_numpy(); }

Scalar VlmSeriers::headerEntry(int pos) const
{
    if (pos >= htinfo_.size())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(pos).arg(htinfo_.size()));
    return htinfo_.iat(pos);
}

void VlmSeriers::setHeaderEntry(int pos, const Scalar &v)
{
    if (pos >= htinfo_.size())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(pos).arg(htinfo_.size()));
    htinfo_.setIat(pos, v);
}

QString VlmSeriers::longname() const { return headerEntry(0).str(); }
void VlmSeriers::setLongname(const Scalar &newname) { setHeaderEntry(0, newname); }
QString VlmSeriers::xylabel() const { return headerEntry(1).str(); }
void VlmSeriers::setXylabel(const Scalar &newxylabel) { setHeaderEntry(1, newxylabel); }
QString VlmSeriers::unit() const { return headerEntry(2).str(); }
void VlmSeriers::setUnit(const Scalar &newunit) { setHeaderEntry(2, newunit); }

QString VlmSeriers::label() const
{
    const Scalar u = headerEntry(2);
    if (u.isText() && u.toText().isEmpty()) return longname();
    return QStringLiteral("%1/%2").arg(longname(), u.str());
}

QString VlmSeriers::dtype() const { return data_.dtypeName(); }
void VlmSeriers::dropna() { data_.dropna(frame::inplace); }
Scalar VlmSeriers::max() const { return values().max(); }
Scalar VlmSeriers::min() const { return values().min(); }
QString VlmSeriers::repr() const { return data_.toString(); }

VlmSeriers VlmSeriers::deepcopy() const
{
    VlmSeriers c;
    c.data_ = data_.copy(true);
    c.htinfo_ = htinfo_.copy(true);
    return c;
}

// ---- VlmArray: construction -----------------------------------------------------

VlmArray::VlmArray(const FrameInput &data, const FrameInput &htinfo, const Value &attrinfo)
    : attrinfo_(std::make_shared<Record>(Record{{QStringLiteral("filename"), QString()},
                                                {QStringLiteral("model"), QStringLiteral("customized")},
                                                {QStringLiteral("comments"), QString()}})),
      name_(QStringLiteral("Sheet1"))
{
    if (!data.isNone()) {
        const std::vector<Scalar> names = builddf(data);
        if (!htinfo.isNone()) {
            try {
                buildht(htinfo);
            } catch (const std::exception &) {
                // A header source that does not fit gives way to the empty-built one.
                buildemptyht(names);
            }
        } else {
            buildemptyht(names);
        }
        resetcolumns();
    }
    if (attrinfo.isRecord()) attrinfo_->update(attrinfo.toRecord());
}

// ---- fit data --------------------------------------------------------------------------

// The array of later(): its shape, the fill until it is made, then the array. The
// mutex guards both; the array, once set, is never replaced. ready tells without the
// lock that it is set (a reader need not wait for a making under way to ask).
struct FitData::Later {
    std::size_t rows = 0, cols = 0;
    RowFill fill;
    std::function<void()> prepare;   // once, before the first fill
    std::optional<NdArray> made;
    std::atomic<bool> ready{false};
    std::mutex mutex;

    bool make(const std::function<bool(int)> &progress)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (made) return true;
        prepareOnce();
        std::vector<double> out = dsp::newArray(rows * cols);
        // Slices of rows, each filled on all cores, so that progress is reported and a
        // stop takes effect between them.
        const std::size_t slices = progress ? std::min<std::size_t>(rows, 50) : 1;
        for (std::size_t s = 0; s < slices; ++s) {
            const std::size_t a = rows * s / slices, b = rows * (s + 1) / slices;
            if (progress && !progress(int(100 * s / slices))) return false;
            dsp::parallelFor(b - a, std::max<std::size_t>(1, (std::size_t(1) << 18) / cols),
                             [&](std::size_t i, std::size_t j) { fill(a + i, a + j, out.data() + (a + i) * cols); });
        }
        made = NdArray::fromVector(std::move(out), NdArray::Shape{rows, cols});
        ready.store(true, std::memory_order_release);
        fill = nullptr;   // what the fill holds is not needed any more
        return true;
    }

    // Under the mutex.
    void prepareOnce()
    {
        if (prepare) {
            prepare();
            prepare = nullptr;
        }
    }

    const NdArray &matrix()
    {
        make({});
        return *made;
    }
};

FitData FitData::later(std::size_t rows, std::size_t cols, RowFill fill, std::function<void()> prepare)
{
    if (cols == 0) throw ValueError(QStringLiteral("fit data must have at least one column"));
    FitData out;
    out.later_ = std::make_shared<Later>();
    out.later_->rows = rows;
    out.later_->cols = cols;
    out.later_->fill = std::move(fill);
    out.later_->prepare = std::move(prepare);
    return out;
}

bool FitData::isMade() const { return !later_ || later_->ready.load(std::memory_order_acquire); }

std::pair<std::size_t, std::size_t> FitData::matrixShape() const
{
    if (later_) return {later_->rows, later_->cols};
    const NdArray &m = matrix();
    return {m.shape()[0], m.shape()[1]};
}

bool FitData::make(const std::function<bool(int)> &progress) const { return !later_ || later_->make(progress); }

std::vector<std::vector<double>> FitData::columns() const
{
    const auto [rows, cols] = matrixShape();
    std::vector<std::vector<double>> out(cols);
    for (std::vector<double> &c : out) c = dsp::newArray(rows);
    const std::size_t grain = 1 << 14;
    std::unique_lock<std::mutex> lock;
    if (later_) lock = std::unique_lock<std::mutex>(later_->mutex);
    if (later_ && !later_->made) {
        later_->prepareOnce();
        const RowFill &fill = later_->fill;
        dsp::parallelFor(rows, grain, [&](std::size_t a, std::size_t b) {
            std::vector<double> block((b - a) * cols);
            fill(a, b, block.data());
            for (std::size_t k = a; k < b; ++k)
                for (std::size_t j = 0; j < cols; ++j) out[j][k] = block[(k - a) * cols + j];
        });
        return out;
    }
    const double *v = (later_ ? *later_->made : matrix()).data<double>();
    dsp::parallelFor(rows, grain, [&](std::size_t a, std::size_t b) {
        for (std::size_t k = a; k < b; ++k)
            for (std::size_t j = 0; j < cols; ++j) out[j][k] = v[k * cols + j];
    });
    return out;
}

FitData::FitData(const NdArray &matrix)
{
    if (matrix.ndim() != 2)
        throw ValueError(QStringLiteral("fit data must be a two-dimensional array, not one of %1 dimension(s)")
                             .arg(matrix.ndim()));
    matrix_ = matrix.astype(DType::Float64, false);
}

FitData &FitData::operator=(const Value &v)
{
    Value::operator=(v);
    matrix_.reset();
    later_.reset();
    return *this;
}

FitData &FitData::operator=(Value &&v)
{
    Value::operator=(std::move(v));
    matrix_.reset();
    later_.reset();
    return *this;
}

const NdArray &FitData::matrix() const
{
    if (later_) return later_->matrix();
    if (!matrix_) throw TypeError(QStringLiteral("the fit data is no two-dimensional array"));
    return *matrix_;
}

NdArray FitData::toMatrix() const
{
    if (isMatrix()) return matrix();
    auto number = [](const Value &v) {
        if (!v.isNumber()) throw TypeError(QStringLiteral("fit data must be numbers, not %1").arg(QLatin1String(v.typeName())));
        return v.toDouble();
    };
    if (Value::isArray()) {
        const NumArray &a = toArray();
        return NdArray::fromVector(std::vector<double>(a), NdArray::Shape{a.size(), 1});
    }
    if (!isList())
        throw TypeError(QStringLiteral("fit data must be an array or a list of rows, not %1").arg(QLatin1String(Value::typeName())));
    std::vector<double> flat;
    std::size_t width = 0;
    const List &list = toList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Value &row = list[i];
        const std::size_t before = flat.size();
        if (row.isArray()) {
            flat.insert(flat.end(), row.toArray().begin(), row.toArray().end());
        } else if (row.isList()) {
            for (const Value &x : row.toList()) flat.push_back(number(x));
        } else {
            flat.push_back(number(row));
        }
        if (i == 0) width = flat.size() - before;
        else if (flat.size() - before != width)
            throw ValueError("the rows of the fit data must have the same length");
    }
    return NdArray::fromVector(std::move(flat), NdArray::Shape{list.size(), width});
}

Value FitData::asValue() const
{
    if (!isMatrix()) return Value(*this);
    const NdArray &m = matrix();
    const std::size_t rows = m.shape()[0], cols = m.shape()[1];
    const double *v = m.data<double>();
    List out;
    out.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) out.emplace_back(NumArray(v + r * cols, v + (r + 1) * cols));
    return Value(std::move(out));
}

bool FitData::truthy() const { return isMatrix() ? matrixShape().first > 0 : Value::truthy(); }

const char *FitData::typeName() const { return isMatrix() ? "array" : Value::typeName(); }

QString FitData::repr() const { return isMatrix() ? asValue().repr() : Value::repr(); }

bool operator==(const FitData &a, const FitData &b)
{
    if (!a.isMatrix() && !b.isMatrix()) return static_cast<const Value &>(a) == static_cast<const Value &>(b);
    if (a.later_ && a.later_ == b.later_) return true;   // one array, shared
    return a.asValue() == b.asValue();
}

bool operator==(const FitData &a, const Value &b)
{
    if (!a.isMatrix()) return static_cast<const Value &>(a) == b;
    return a.asValue() == b;
}

VlmArray VlmArray::deepcopy() const
{
    VlmArray c;
    c.attrinfo_ = std::make_shared<Record>(*attrinfo_);
    c.fitdata = fitdata;
    if (dfdata_) c.dfdata_ = dfdata_->copy(true);
    if (headerinfo_) c.headerinfo_ = headerinfo_->copy(true);
    c.name_ = name_;
    return c;
}

std::vector<Scalar> VlmArray::builddf(const FrameInput &data)
{
    if (const DataFrame *given = data.frame(); given && given->columns().nlevels() > 1) {
        // Flatten multi-level labels of the caller's frame: ("I", "mean") -> "I_mean".
        std::vector<Scalar> flat;
        for (std::int64_t j = 0; j < given->cols(); ++j) {
            QStringList parts;
            const std::vector<Scalar> levels = given->columns().tupleAt(j);
            for (size_t k = 0; k < levels.size(); ++k) {
                if (!levels[k].isText())
                    throw TypeError(QStringLiteral("sequence item %1: expected str instance, %2 found")
                                        .arg(k).arg(QLatin1String(levels[k].typeName())));
                parts << levels[k].toText();
            }
            flat.emplace_back(parts.join(u'_'));
        }
        DataFrame caller = *given;   // the same frame: relabelled in place
        caller.setColumns(Index(flat));
    }
    dfdata_ = DataFrame::construct(data);
    resetindex();
    if (const DataFrame *given = data.frame()) return given->columns().toList();
    std::vector<Scalar> names;
    for (std::int64_t j = 0; j < dfdata_->cols(); ++j) names.emplace_back(QStringLiteral("col%1").arg(j));
    return names;
}

void VlmArray::buildemptyht(const std::optional<std::vector<Scalar>> &cols)
{
    const DataFrame &d = df();
    const std::int64_t n = d.cols();
    if (!cols) throw ValueError("buildemptyht needs one name per column");
    std::vector<Scalar> label(static_cast<size_t>(n), Scalar(QStringLiteral("None")));
    std::vector<Scalar> unit(static_cast<size_t>(n), Scalar(QString()));
    std::vector<Scalar> dtype;
    for (const QString &t : d.dtypes()) dtype.emplace_back(t);
    const frame::NDArray source = frame::NDArray::textRows({*cols, label, unit, dtype}, 20);
    buildht(source);
}

void VlmArray::buildht(const FrameInput &htinfo)
{
    DataFrame table = DataFrame::construct(htinfo, frame::DType::Object).copy(true);
    table.setColumns(Index(iter_all_strings(table.cols()).toList()));
    table.setIndex(Index(headerRows()));
    if (!dfdata_ || table.cols() != dfdata_->cols()) throw ValueError("not the same shape");
    headerinfo_ = table;
}

void VlmArray::islegalht() const
{
    if (ht().cols() != df().cols()) throw ValueError("not the same shape");
}

// ---- properties -----------------------------------------------------------------

DataFrame &VlmArray::df()
{
    if (!dfdata_) throw AttributeError("the sheet has no values frame");
    return *dfdata_;
}
const DataFrame &VlmArray::df() const { return const_cast<VlmArray *>(this)->df(); }

DataFrame &VlmArray::ht()
{
    if (!headerinfo_) throw AttributeError("the sheet has no header table");
    return *headerinfo_;
}
const DataFrame &VlmArray::ht() const { return const_cast<VlmArray *>(this)->ht(); }

DataFrame VlmArray::data() const { return df(); }
void VlmArray::setData(const DataFrame &newdf) { dfdata_ = newdf; }
frame::NDArray VlmArray::values() const { return df().to_numpy(); }
DataFrame VlmArray::htinfo() const { return ht(); }

void VlmArray::setHtinfo(const DataFrame &newht)
{
    DataFrame table = newht;   // the caller's frame itself
    table.setIndex(Index(headerRows()));
    headerinfo_ = table;
}

void VlmArray::setAttrinfo(const Record &newattrinfo) { attrinfo_->update(newattrinfo); }

std::pair<qint64, qint64> VlmArray::shape() const { return df().shape(); }
QStringList VlmArray::columns() const { return df().columns().toStringList(); }

void VlmArray::setColumns(const QStringList &col)
{
    df().setColumns(Index(col));
    ht().setColumns(Index(col));
}

qint64 VlmArray::colcount() const { return df().cols(); }
qint64 VlmArray::rowcount() const { return df().rows(); }

std::vector<Scalar> VlmArray::index() const
{
    std::vector<Scalar> out = ht().index().toList();
    const std::vector<Scalar> rows = df().index().toList();
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<Scalar> VlmArray::dataindex() const { return df().index().toList(); }
QStringList VlmArray::dtypes() const { return headerRow(3); }

QStringList VlmArray::headerRow(int row) const
{
    const DataFrame &h = ht();
    QStringList out;
    for (std::int64_t j = 0; j < h.cols(); ++j) out << h.iat(row, j).str();
    return out;
}

void VlmArray::setHeaderRow(int row, const Scalar &v)
{
    DataFrame &h = ht();
    for (std::int64_t j = 0; j < h.cols(); ++j) h.setIat(row, j, v);
}

void VlmArray::setHeaderRow(int row, const QStringList &v)
{
    DataFrame &h = ht();
    if (v.size() != h.cols()) throw ValueError("Must have equal len keys and value when setting with an iterable");
    for (std::int64_t j = 0; j < h.cols(); ++j) h.setIat(row, j, Scalar(v[qsizetype(j)]));
}

QStringList VlmArray::xylabel() const { return headerRow(1); }
void VlmArray::setXylabel(const Scalar &newlabel) { setHeaderRow(1, newlabel); }
void VlmArray::setXylabel(const QStringList &newlabel) { setHeaderRow(1, newlabel); }
QStringList VlmArray::names() const { return headerRow(0); }
void VlmArray::setNames(const Scalar &names) { setHeaderRow(0, names); }
void VlmArray::setNames(const QStringList &names) { setHeaderRow(0, names); }
QStringList VlmArray::units() const { return headerRow(2); }
void VlmArray::setUnits(const Scalar &units) { setHeaderRow(2, units); }
void VlmArray::setUnits(const QStringList &units) { setHeaderRow(2, units); }

// ---- lookup and access ----------------------------------------------------------

void VlmArray::setxylabel(const QStringList &keys, const QString &items)
{
    setxylabel(keys, QStringList(keys.size(), items));
}

void VlmArray::setxylabel(const QStringList &keys, const QStringList &items)
{
    // The columns are looked up all at once: a look-up per key (the letters listed, then
    // found in both frames) made "Set Label As" over the 20000 columns of a wide sheet
    // take 17 s. The keys are written in their order up to the first one the sheet lacks.
    const qsizetype n = std::min(keys.size(), items.size());
    std::vector<Scalar> labels;
    labels.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) labels.emplace_back(keys[i]);
    const std::vector<std::int64_t> inValues =
        dfdata_ ? df().columns().positionsOf(labels, nullptr) : std::vector<std::int64_t>(size_t(n), -1);
    const std::vector<std::int64_t> inHeader =
        headerinfo_ ? ht().columns().positionsOf(labels, nullptr) : std::vector<std::int64_t>(size_t(n), -1);
    for (qsizetype i = 0; i < n; ++i) {
        if (inValues[size_t(i)] < 0)
            throw AttributeError(QStringLiteral("'NoneType' object has no attribute 'xylabel' (column %1)").arg(keys[i]));
        if (inHeader[size_t(i)] < 0) {
            (void)ht();   // AttributeError for a sheet without a header table
            throw KeyError(labels[size_t(i)].repr());
        }
        ht().setIat(1, inHeader[size_t(i)], Scalar(items[i]));
    }
}

// Missing values are skipped, None cells of object columns too: numpy's nanmax would
// compare None with the numbers and raise, though None is a missing value of the sheet.
Scalar VlmArray::max() const { return values().nanmax(); }
Scalar VlmArray::min() const { return values().nanmin(); }

int VlmArray::mapcoltoindex(const QString &col) const
{
    const qsizetype i = columns().indexOf(col);
    if (i < 0) notInList(col);
    return int(i);
}

QString VlmArray::mapindextocol(int index) const { return pyListAt(columns(), index); }
QString VlmArray::mapindextoname(int index) const { return pyListAt(names(), index); }
QString VlmArray::mapindextotype(int index) const { return pyListAt(dtypes(), index); }
QString VlmArray::mapcoltoname(const QString &col) const { return pyListAt(names(), mapcoltoindex(col)); }

QString VlmArray::mapnamettocol(const QString &name) const
{
    const qsizetype i = names().indexOf(name);
    if (i < 0) notInList(name);
    return pyListAt(columns(), int(i));
}

std::optional<VlmSeriers> VlmArray::operator[](const QString &item) const
{
    if (!dfdata_ || !columns().contains(item)) return std::nullopt;
    return VlmSeriers(df()[Scalar(item)], ht()[Scalar(item)]);
}

VlmArray VlmArray::subsheet(const QStringList &item, bool copy) const
{
    // The letters by position, looked up through a hash for a wide selection.
    const std::vector<Scalar> labels = toScalars(item);
    std::vector<Scalar> missing;
    const std::vector<std::int64_t> positions = df().columns().positionsOf(labels, &missing);
    if (!missing.empty()) notExisted(missing.front().str());
    VlmArray sub;
    sub.attrinfo_ = attrinfo_;   // shared, not merged
    sub.setData(df().selectPositions(positions, copy));
    sub.setHtinfo(ht().select(labels, copy));
    return sub;
}

VlmArray VlmArray::subscript(const QStringList &item) const { return subsheet(item); }

VlmArray VlmArray::getitem(const QStringList &item, bool copy) const
{
    VlmArray sub = subsheet(item, false);
    return copy ? sub.deepcopy() : std::move(sub);
}

VlmArray VlmArray::getitem(const QString &item, bool copy) const
{
    QStringList chars;
    for (QChar c : item) chars << QString(c);
    return getitem(chars, copy);
}

VlmSeriers VlmArray::getcolitem(const QString &item, bool copy, bool dropna) const
{
    const Scalar letter(item);
    const std::int64_t j = dfdata_ ? letterPosition(df().columns(), letter) : -1;
    if (j < 0) notExisted(item);
    const DataFrame &h = ht();
    const bool aligned = j < h.cols() && h.columns().at(j).sameLabel(letter);
    frame::Series values = df().icolumn(j), header = aligned ? h.icolumn(j) : h[letter];
    // Dropping missing values writes fresh buffers, which is the copy; a column without
    // any is copied once and keeps its row labels.
    if (dropna && values.values().hasMissing()) values = values.dropna();
    else if (copy) values = values.copy(true);
    if (copy) header = header.copy(true);
    return VlmSeriers(values, header);
}

QString VlmArray::repr() const
{
    return QStringLiteral("{'data': %1, 'htinfo': %2, 'attrinfo': %3}")
        .arg(dfdata_ ? dfdata_->toString() : QStringLiteral("None"),
             headerinfo_ ? headerinfo_->toString() : QStringLiteral("None"), attrinfo_->repr());
}

// ---- upkeep ---------------------------------------------------------------------

void VlmArray::resetcolumns()
{
    const Index letters(iter_all_strings(df().cols()).toList());
    df().setColumns(letters);
    ht().setColumns(letters);
}

Done VlmArray::resetindex()
{
    df().reset_index(true, frame::inplace);
    return {true, std::nullopt};
}

// ---- export ---------------------------------------------------------------------

void VlmArray::to_excel(frame::ExcelWriter &writer, bool index, const QString &worksheet) const
{
    frame::ExcelOptions o;
    o.sheetName = worksheet.isEmpty() ? name_ : worksheet;
    o.names = names();
    o.index = index;
    df().to_excel(writer, o);
}

void VlmArray::to_csv(const QString &filename, bool index) const
{
    frame::CsvOptions o;
    o.names = names();
    o.index = index;
    df().to_csv(filename, o);
}

// ---- types and names ------------------------------------------------------------

QString VlmArray::yeildname(const QString &basename) const
{
    // The name and the counter go in together: a name holding "%1" keeps it.
    const QStringList used = names() + columns();
    QString candidate = basename;
    for (int counter = 0; used.contains(candidate); ++counter) candidate = QStringLiteral("%1_%2").arg(candidate, QString::number(counter));
    return candidate;
}

VlmArray::TypeConversion VlmArray::convertedcolumn(const QString &columnnamne, const QString &newtype) const
{
    const Scalar letter(columnnamne);
    const std::int64_t j = letterPosition(df().columns(), letter);
    if (j < 0) throw KeyError(letter.repr());
    // The conversions build a new column and never write into the one they read, so the
    // sheet's column is read as it is (a deep copy of an object column of 10^7 texts took
    // half a second first).
    const frame::ColumnPtr original = df().columnAt(j);
    try {
        frame::ColumnPtr converted;
        if (newtype == u"int64")
            converted = original->astype(frame::DType::Int64);
        else if (newtype == u"float64")
            converted = frame::to_numeric(original, frame::Errors::Coerce, frame::Downcast::Float);
        else if (newtype == u"datetime64")
            converted = frame::to_datetime(original, frame::Errors::Coerce);
        else
            converted = original->astype(newtype);
        // A column of its own, never the sheet's (which the step's undo puts back).
        if (converted == original) converted = converted->copy();
        return converted;
    } catch (const std::exception &) {
        return std::current_exception();
    }
}

Done VlmArray::updatetype(const QString &columnnamne, const QString &newtype, std::optional<TypeConversion> made)
{
    const Scalar letter(columnnamne);
    const std::int64_t j = letterPosition(df().columns(), letter);
    if (j < 0) throw KeyError(letter.repr());   // to the caller
    if (!made) made = convertedcolumn(columnnamne, newtype);
    try {
        if (const auto *failed = std::get_if<std::exception_ptr>(&*made)) std::rethrow_exception(*failed);
        df().setColumnAt(j, std::get<frame::ColumnPtr>(*made));
        DataFrame &h = ht();
        const std::int64_t hj = letterPosition(h.columns(), letter);
        if (hj < 0) throw KeyError(letter.repr());
        h.setIat(3, hj, Scalar(newtype));
        return {true, std::nullopt};
    } catch (const std::exception &e) {
        reportFailure(e);
        return {false, std::nullopt};
    }
}

Done VlmArray::renamefields(const QString &index, const QString &prefix, const QString &suffix)
{
    const qint64 n = colcount();
    QStringList elements;
    if (index == u"number") {
        for (qint64 k = 1; k <= n; ++k) elements << QString::number(k);
    } else {
        elements = iter_all_strings(n).toList();
    }
    QStringList result;
    for (const QString &e : elements) {
        QStringList parts;
        if (!prefix.isEmpty()) parts << prefix;
        parts << e;
        if (!suffix.isEmpty()) parts << suffix;
        result << parts.join(u'_');
    }
    setNames(result);
    return {true, std::nullopt};
}

// ---- row and column edits -------------------------------------------------------

Done VlmArray::columndrag(const QStringList &newcolndex)
{
    QStringList current = columns();
    QStringList wanted = newcolndex;
    current.sort();
    wanted.sort();
    if (current != wanted) {
        for (const QString &l : newcolndex)
            if (!columns().contains(l)) throw KeyError(QStringLiteral("%1 not in index").arg(frame::labelListRepr({Scalar(l)})));
        throw ValueError("columndrag needs every column letter exactly once");
    }
    const std::vector<Scalar> labels = toScalars(newcolndex);
    // The reordered frame shares the columns' arrays, as every row and column step
    // keeps the columns it does not change: a copy made each move of 10^7 rows x 8
    // columns take 0.12 s and each undo step of it hold a whole sheet besides (640 MB).
    DataFrame values = df().select(labels, false);
    DataFrame header = ht().select(labels, true);
    setData(values);
    setHtinfo(header);
    resetcolumns();
    return {true, std::nullopt};
}

Done VlmArray::autofilldate(const QStringList &columns, const std::optional<frame::NDArray> &filldata)
{
    if (!filldata) return {false, std::nullopt};
    return replacedata(columns, *filldata);
}

Done VlmArray::replacedata(const QStringList &columns, const frame::NDArray &data)
{
    // A letter the sheet lacks is refused before anything is written: the frame would
    // append it as a new column without a header column, and the sheet's two frames
    // would no longer match.
    // The columns are found by a table of the letters made once: a search of the
    // letters for each column made a fill or a rescaling of 8000 columns take 0.5 s.
    const Index &labels = df().columns();
    QHash<QString, std::int64_t> position;
    for (std::int64_t j = labels.size(); j-- > 0;)
        if (const Scalar label = labels.at(j); label.isText()) position.insert(label.str(), j);
    for (const QString &c : columns)
        if (!position.contains(c)) throw KeyError(Scalar(c).repr());
    for (qsizetype i = 0; i < columns.size(); ++i)
        df().setColumnAt(position.value(columns[i]), data.column(i));
    return {true, std::nullopt};
}

Done VlmArray::sort(const QStringList &column, bool order)
{
    df().sort_values(toScalars(column), order, frame::inplace);
    return resetindex();
}

Done VlmArray::sort(const QString &column, bool order) { return sort(QStringList{column}, order); }

Done VlmArray::sort(const QStringList &column, bool order, const Runner &runner, std::vector<std::int64_t> *rowsFrom)
{
    if (rowsFrom) rowsFrom->clear();
    const bool numbered = df().index().isDefaultRange();
    if (!runner) {
        df().sort_values(toScalars(column), order, frame::inplace);
    } else {
        DataFrame sorted;
        const std::vector<Scalar> by = toScalars(column);
        const DataFrame &values = df();
        runner([&] { sorted = values.sort_values(by, order); });
        df().assignFrom(sorted);
    }
    // The sorted rows keep their labels until they are numbered anew: with rows
    // numbered 0 to n-1 before, those are the rows' positions before.
    if (rowsFrom && numbered) {
        const frame::ColumnPtr labels = df().index().values();
        if (labels->dtype() == frame::DType::Int64) rowsFrom->assign(labels->i64().begin(), labels->i64().end());
    }
    return resetindex();
}

Done VlmArray::removeRows(const std::vector<Scalar> &existrows)
{
    df().drop(existrows, frame::Axis::Rows, frame::inplace);
    return resetindex();
}

Done VlmArray::deletenanrows()
{
    // A sheet without missing values keeps its columns as they are.
    const DataFrame &d = df();
    bool missing = false;
    for (std::int64_t j = 0; j < d.cols() && !missing; ++j) missing = d.icolumn(j).values().hasMissing();
    if (missing) df().dropna(frame::inplace);
    return resetindex();
}

Done VlmArray::removeColumns(const std::vector<int> &columnindex)
{
    if (qint64(columnindex.size()) == colcount()) return {true, std::nullopt};
    const QStringList cols = columns();
    std::vector<Scalar> letters;
    for (int p : columnindex) letters.emplace_back(pyListAt(cols, p));
    ht().columns();   // a sheet without header fails here, before any change
    df().drop(letters, frame::Axis::Columns, frame::inplace);
    ht().drop(letters, frame::Axis::Columns, frame::inplace);
    resetcolumns();
    return {true, std::nullopt};
}

SheetResult<int> VlmArray::insertColumn(int column, const std::optional<QString> &newcolname, const ColumnInput &data)
{
    QString name;
    if (newcolname) {
        name = *newcolname;
    } else {
        const QStringList used = names();
        name = QStringLiteral("newCol1");
        for (int counter = 1; used.contains(name);) name = QStringLiteral("newCol%1").arg(++counter);
    }
    DataFrame &d = df();
    DataFrame &h = ht();
    if (column < 0 || column > d.cols())
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(column).arg(d.cols()));
    // The values are made first, so a length mismatch changes nothing.
    const frame::ColumnPtr values =
        data.isNone() ? frame::Column::missing(d.rows()) : data.materialize(d.rows(), &d.index());
    // The temporary label is replaced by relettering at once; duplicates are allowed so
    // that a name equal to an existing letter cannot make the insert fail.
    d.insert(column, Scalar(name), ColumnInput(values), true);
    h.insert(column, Scalar(name), ColumnInput(QStringList{name, QStringLiteral("None"), QString(), QStringLiteral("float64")}), true);
    resetcolumns();
    return {true, column};
}

} // namespace velmora

// ==== sheet operations: paste and split, evaluation, find and replace, reshaping,
// statistics, Markov grouping, time merge and the least-squares fit ================

namespace velmora {

namespace {

using frame::Column;
using frame::ColumnPtr;

// The text of a caught failure to standard output and to the log at error level.
void printAndLog(const std::exception &e)
{
    const QString text = errorText(e);
    logging::printLine(text);
    qCCritical(logger).noquote() << text;
}

using logging::printLine;

void print(const std::exception &e) { printLine(errorText(e)); }

// The four header rows of derived sheets: names, "None", empty units and type names,
// stacked as fixed-width texts of 20 characters.
frame::NDArray headerSource(const QStringList &names, const QStringList &dtypes)
{
    std::vector<Scalar> n, label, unit, dtype;
    for (const QString &s : names) n.emplace_back(s);
    for (qsizetype j = 0; j < names.size(); ++j) {
        label.emplace_back(QStringLiteral("None"));
        unit.emplace_back(QString());
    }
    for (const QString &t : dtypes) dtype.emplace_back(t);
    return frame::NDArray::textRows({n, label, unit, dtype}, 20);
}

// The header column of an added column.
ColumnInput headerEntry(const QString &name, const QString &dtype)
{
    return ColumnInput(QStringList{name, QStringLiteral("None"), QString(), dtype});
}

// Whether a conversion keeps every value: for numbers no fractions cut, no values
// folded into truth values, no precision lost; into truth values only cells that
// already are truth values (texts and missing cells would all become True or False).
bool lossless(const Column &from, const Column &to)
{
    auto numeric = [](frame::DType t) { return frame::isNumeric(t) || t == frame::DType::Bool; };
    // An object column's numbers count as well: one holding 0.25 turned into an integer
    // column held 0 (a paste of whole numbers into a column that an earlier paste had made
    // an object column cut its fractions without a word).
    if (from.dtype() == frame::DType::Object && numeric(to.dtype()))
        return to.astype(frame::DType::Object)->equals(from);
    // Dates and categories turned into numbers or truth values keep only what those hold
    // of them: every date (NaT too) and every category became True, a date its count of
    // nanoseconds (NaT the smallest integer), and the pasted column lost them silently.
    if (from.dtype() == frame::DType::Datetime || from.dtype() == frame::DType::Category)
        return to.astype(frame::DType::Object)->equals(*from.astype(frame::DType::Object));
    if (!numeric(from.dtype()) || !numeric(to.dtype())) return true;
    return to.astype(from.dtype())->equals(from);
}

// A pasted block column of texts that all read as dates (the empty field and "NaT" as
// missing), landing on a date column, as those dates; else nothing. The clipboard's
// reader types a column by its text alone, so dates pasted into a date column, a block
// copied and pasted back where it stood too, made it an object column of timestamps and
// texts, which could no longer be sorted ("'<' not supported between instances of 'str'
// and 'Timestamp'"). A date cell takes a typed text the same way.
ColumnPtr pastedDates(const Column &sheet, const ColumnPtr &block)
{
    if (sheet.dtype() != frame::DType::Datetime || block->dtype() != frame::DType::Object) return nullptr;
    try {
        return frame::to_datetime(block, frame::Errors::Raise);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Whether a float column, which cannot become an integer column without losing its
// fractions, holds the pasted whole numbers as they are (below 2^53). It then keeps its
// type: made an object column, its numbers were no longer numbers to the statistics
// ("The column A holds object values, not numbers.").
bool holdsWholeNumbers(const Column &sheet, const Column &block)
{
    const frame::DType s = sheet.dtype();
    if ((s != frame::DType::Float64 && s != frame::DType::Float32) || block.dtype() != frame::DType::Int64) return false;
    return block.astype(s)->astype(frame::DType::Int64)->equals(block);
}

// The free-name rule of yeildname over given names and labels.
QString freeName(const QString &basename, const QStringList &used)
{
    QString candidate = basename;
    for (int counter = 0; used.contains(candidate); ++counter) candidate = QStringLiteral("%1_%2").arg(candidate, QString::number(counter));
    return candidate;
}

QStringList headerNames(const DataFrame &header)
{
    QStringList out;
    for (std::int64_t j = 0; j < header.cols(); ++j) out << header.iat(0, j).str();
    return out;
}

// Python's text of a find-and-replace value for the text tests (TypeError for others).
QString textValue(const Value &v)
{
    if (!v.isText()) throw TypeError(QStringLiteral("expected a string, not %1").arg(QLatin1String(v.typeName())));
    return v.toString();
}

// A mask with truth values only; ValueError for one holding missing entries.
const frame::Array<std::uint8_t> &truthMask(const frame::Series &mask)
{
    if (mask.dtype() != frame::DType::Bool)
        throw ValueError("Cannot mask with non-boolean array containing NA / NaN values");
    return mask.values().b();
}

// A mask's entries as 1, 0, or -1 where the test had no answer (a text test of a
// missing cell or of one that holds no text).
std::vector<std::int8_t> maskEntries(const frame::Series &mask)
{
    const std::int64_t n = mask.size();
    std::vector<std::int8_t> out(static_cast<size_t>(n));
    if (mask.dtype() == frame::DType::Bool) {
        const auto &b = mask.values().b();
        for (std::int64_t i = 0; i < n; ++i) out[size_t(i)] = b[size_t(i)] ? 1 : 0;
        return out;
    }
    for (std::int64_t i = 0; i < n; ++i) {
        const Scalar v = mask.iat(i);
        out[size_t(i)] = v.isMissing() ? -1 : (v.truthy() ? 1 : 0);
    }
    return out;
}

// pandas' & and | of two masks. An entry without an answer is false, as pandas' logical
// operators on object masks give it: a missing left entry gives false; a missing right
// one false under &, the left entry under |. So two text tests of a column with a
// missing cell still select rows (a lone test of such a column cannot: truthMask).
frame::Series combineMasks(const frame::Series &a, const frame::Series &b, bool both)
{
    const std::vector<std::int8_t> x = maskEntries(a), y = maskEntries(b);
    if (x.size() != y.size()) throw ValueError("the masks have different lengths");
    std::vector<std::uint8_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i] < 0) out[i] = 0;
        else if (y[i] < 0) out[i] = both ? 0 : std::uint8_t(x[i]);
        else out[i] = both ? (x[i] && y[i]) : (x[i] || y[i]);
    }
    return frame::Series(Column::boolean(std::move(out)), a.index(), a.name());
}

frame::Series negate(const frame::Series &mask)
{
    if (mask.dtype() != frame::DType::Bool) throw TypeError("bad operand type for unary ~: 'float'");
    std::vector<std::uint8_t> out = mask.values().b().toVector();
    for (auto &v : out) v = !v;
    return frame::Series(Column::boolean(std::move(out)), mask.index(), mask.name());
}

// The levels of a column label joined with "_". Every level must be a text: a level of
// another kind (a number of a pivot's columns field) fails the join, as str.join does.
QString joinLevels(const std::vector<Scalar> &levels)
{
    QStringList parts;
    for (size_t k = 0; k < levels.size(); ++k) {
        if (!levels[k].isText())
            throw TypeError(QStringLiteral("sequence item %1: expected str instance, %2 found")
                                .arg(k).arg(QLatin1String(levels[k].typeName())));
        parts << levels[k].toText();
    }
    return parts.join(u'_');
}

} // namespace

VlmArray VlmArray::derived(const DataFrame &result, const QStringList &names) const
{
    VlmArray out(FrameInput(result), FrameInput(headerSource(names, result.dtypes())));
    out.setAttrinfo(*attrinfo_);
    return out;
}

DataFrame VlmArray::byNames() const
{
    DataFrame named = df().copy(false);
    named.setColumns(Index(names()));
    return named;
}

// ---- paste, update and split --------------------------------------------------------

Done VlmArray::pastedata(const DataFrame &newdf, bool combine) { return pastedata(pasted(newdf, combine)); }

Done VlmArray::pastedata(Pasted made)
{
    // Everything is computed: put it in place. Done on copies, so that a block the frame
    // cannot combine leaves no header column without values behind.
    if (made.combined) setData(made.values);
    else df().assignFrom(made.values);
    ht().assignFrom(made.header);
    return {true, std::nullopt};
}

VlmArray::Pasted VlmArray::pasted(const DataFrame &newdf, bool combine) const
{
    // The frames' own handles; the operations below put new columns in place of those they
    // change (a cell write copies its column first), so the sheet's are only read.
    DataFrame values = df().copy(false);
    DataFrame header = ht().copy(true);
    // A block column of dates may be read as dates (pastedDates), so the block is a
    // handle of its own.
    DataFrame block = newdf.copy(false);
    // The block's columns are looked up once, and the header columns it adds are put on
    // in one go: a look-up and an insertion per column made a paste of 20000 columns
    // take 15 s, one of 50000 more than a minute. The added ones go after the last, so
    // the positions in the header looked up here stay.
    const std::vector<Scalar> labels = block.columns().toList();
    const std::vector<std::int64_t> inValues = values.columns().positionsOf(labels, nullptr);
    const std::vector<std::int64_t> inHeader = header.columns().positionsOf(labels, nullptr);
    std::vector<std::pair<Scalar, ColumnInput>> added;
    for (std::int64_t b = 0; b < block.cols(); ++b) {
        const Scalar &label = labels[size_t(b)];
        ColumnPtr bc = block.columnAt(b);
        const std::int64_t j = inValues[size_t(b)];
        if (j < 0) {
            if (!combine)
                throw ValueError(QStringLiteral("the block's column %1 lies outside the sheet; paste it with the sheet "
                                                "extended").arg(label.str()));
            added.emplace_back(label, headerEntry(label.str(), bc->dtypeName()));
            continue;
        }
        const ColumnPtr sc = values.columnAt(j);
        if (ColumnPtr dates = pastedDates(*sc, bc)) {
            block.setColumnAt(b, dates);
            bc = dates;
        }
        if (sc->dtype() == bc->dtype()) continue;
        const std::int64_t hj = inHeader[size_t(b)];
        try {
            ColumnPtr converted = sc->astype(bc->dtype());
            if (!lossless(*sc, *converted)) {
                // Of the two ways open to such a column, the float column that holds
                // both its fractions and the pasted whole numbers; the others become
                // object columns.
                if (holdsWholeNumbers(*sc, *bc)) continue;
                throw ValueError("the conversion would change values");
            }
            if (hj < 0) throw KeyError(label.repr());
            values.setColumnAt(j, converted);
            header.setIat(3, hj, Scalar(bc->dtypeName()));
        } catch (const std::exception &) {
            values.setColumnAt(j, sc->astype(frame::DType::Object));
            if (hj >= 0) header.setIat(3, hj, Scalar(QStringLiteral("object")));
        }
    }
    if (!added.empty()) {
        std::vector<std::pair<Scalar, ColumnInput>> columns;
        columns.reserve(size_t(header.cols()) + added.size());
        for (std::int64_t k = 0; k < header.cols(); ++k) columns.emplace_back(header.columns().at(k), ColumnInput(header.columnAt(k)));
        for (auto &entry : added) columns.push_back(std::move(entry));
        header = DataFrame::fromColumns(columns, header.index());
    }
    if (combine) values = frame::combine_first(values, block);
    frame::update(values, block);
    return {std::move(values), std::move(header), combine};
}

void VlmArray::updatedata(const DataFrame &, const Value &) const {}

SheetResult<std::vector<int>> VlmArray::splitcolumn(int colindex, const QString &expr) { return splitcolumn(colindex, expr, Runner()); }

SheetResult<std::vector<int>> VlmArray::splitcolumn(int colindex, const QString &expr, const Runner &runner)
{
    const QString name = mapindextoname(colindex);
    const QString letter = mapindextocol(colindex);
    // A position counted from the end is taken as the column it names, so the pieces
    // follow that column (counted as given, -1 would put them in front of the sheet).
    const int at = colindex < 0 ? colindex + int(colcount()) : colindex;
    DataFrame pieces;
    try {
        const frame::Series source = df()[Scalar(letter)];
        const auto cut = [&] { pieces = frame::str_split(source, expr); };
        if (runner) runner(cut);
        else cut();
    } catch (const std::exception &e) {
        qCCritical(logger).noquote() << errorText(e);
        return {false, std::nullopt};
    }
    if (pieces.cols() < 2) return {false, std::nullopt};
    DataFrame values = df().copy(false);
    DataFrame header = ht().copy(true);
    std::vector<int> positions;
    for (std::int64_t i = 0; i < pieces.cols(); ++i) {
        const int p = at + int(i) + 1;
        const QString valueLabel = freeName(letter + QString::number(i), headerNames(header) + values.columns().toStringList());
        values.insert(p, Scalar(valueLabel), ColumnInput(pieces.columnAt(i)), true);
        const QStringList used = headerNames(header) + values.columns().toStringList();
        const QString longName = freeName(name + QString::number(i), used);
        const QString headerLabel = freeName(letter + QString::number(i), used);
        header.insert(p, Scalar(headerLabel), headerEntry(longName, QStringLiteral("object")), true);
        positions.push_back(p);
    }
    const Index letters(iter_all_strings(values.cols()).toList());
    values.setColumns(letters);
    header.setColumns(letters);
    df().assignFrom(values);
    ht().assignFrom(header);
    return {true, positions};
}

// ---- evaluation and query -----------------------------------------------------------

Done VlmArray::dataeval(const Value &exper)
{
    if (!exper.isText())
        throw TypeError(QStringLiteral("dataeval() argument 'exper' must be str, not %1").arg(QLatin1String(exper.typeName())));
    try {
        const frame::Expression e = frame::Expression::parse(exper.toString());
        const QStringList before = columns();
        DataFrame values = df().copy(false);
        e.assign(values);
        DataFrame header = ht().copy(true);
        // Columns that the expression created get header entries in their order;
        // overwritten ones get their new type name.
        for (std::int64_t j = 0; j < values.cols(); ++j) {
            const QString label = values.columns().at(j).str();
            if (j < std::int64_t(before.size())) continue;
            header.insert(header.cols(), Scalar(label), headerEntry(label, values.columnAt(j)->dtypeName()), true);
        }
        for (int k = 0; k < e.statementCount(); ++k) {
            const QString target = e.target(k).trimmed();
            const qsizetype j = before.indexOf(target);
            if (j >= 0) header.setIat(3, j, Scalar(values.columnAt(j)->dtypeName()));
        }
        if (values.cols() > std::int64_t(before.size())) {
            const Index letters(iter_all_strings(values.cols()).toList());
            values.setColumns(letters);
            header.setColumns(letters);
        }
        df().assignFrom(values);
        ht().assignFrom(header);
        return {true, std::nullopt};
    } catch (const std::exception &e) {
        printAndLog(e);
        return {false, std::nullopt};
    }
}

SheetResult<VlmArray> VlmArray::datalookup(const Value &exper) const
{
    try {
        if (!exper.isText())
            throw TypeError(QStringLiteral("expr must be a string to be evaluated, %1 given").arg(QLatin1String(exper.typeName())));
        const DataFrame rows = frame::query(df(), exper.toString());
        VlmArray out(FrameInput(rows.copy(true)), FrameInput(ht().copy(true)));
        out.setAttrinfo(*attrinfo_);
        qCInfo(logger).noquote() << QStringLiteral("Data query:[%1]").arg(exper.toString());
        return {true, std::move(out)};
    } catch (const std::exception &e) {
        qCCritical(logger).noquote() << errorText(e);
        return {false, std::nullopt};
    }
}

// ---- find and replace ---------------------------------------------------------------

namespace {

QString numericOperator(const QString &cond)
{
    static const QStringList ops{"!=", ">", ">=", "<", "<="};
    return ops.contains(cond) ? cond : QStringLiteral("==");
}

} // namespace

DataFrame querynumeric(const DataFrame &df, const Record &cond)
{
    const QString name = cond.at(QStringLiteral("cond")).asString();
    const Scalar value = Scalar::fromValue(cond.at(QStringLiteral("value")));
    const QString op = numericOperator(name);
    std::vector<std::pair<Scalar, ColumnInput>> out;
    for (std::int64_t j = 0; j < df.cols(); ++j)
        out.emplace_back(df.columns().at(j), ColumnInput(frame::compare(df.columnAt(j), op, value)));
    return DataFrame::fromColumns(out, df.index());
}

std::optional<frame::Series> querystr(const frame::Series &pdser, const Record &cond)
{
    const QString name = cond.at(QStringLiteral("cond")).asString();
    const Value &value = cond.at(QStringLiteral("value"));
    auto wrap = [&](const ColumnPtr &c) { return frame::Series(c, pdser.index(), pdser.name()); };
    if (name == u"!=") return wrap(frame::compare(pdser.column(), QStringLiteral("!="), Scalar::fromValue(value)));
    if (name == u"startwith") return wrap(frame::str_startswith(pdser.values(), textValue(value)));
    if (name == u"not startwith") return negate(wrap(frame::str_startswith(pdser.values(), textValue(value))));
    if (name == u"endwith") return wrap(frame::str_endswith(pdser.values(), textValue(value)));
    if (name == u"not endwith") return negate(wrap(frame::str_endswith(pdser.values(), textValue(value))));
    if (name == u"contain" || name == u"not contain") {
        const bool caseSensitive = cond.at(QStringLiteral("case")).truthy();
        const frame::Series m = wrap(frame::str_contains(pdser.values(), textValue(value), caseSensitive));
        return name == u"contain" ? m : negate(m);
    }
    return std::nullopt;
}

namespace {

// Which cells of the targets a numeric request selects (its first condition, joined with
// the second by "and" or "or" when there is one).
DataFrame numericMask(const DataFrame &targets, const Record &cond1, const Value &cond2v, bool both)
{
    DataFrame mask = querynumeric(targets, cond1);
    if (cond2v.isNull()) return mask;
    const DataFrame mask2 = querynumeric(targets, cond2v.toRecord());
    std::vector<std::pair<Scalar, ColumnInput>> combined;
    for (std::int64_t j = 0; j < mask.cols(); ++j)
        combined.emplace_back(mask.columns().at(j), ColumnInput(combineMasks(mask.icolumn(j), mask2.icolumn(j), both).column()));
    return DataFrame::fromColumns(combined, mask.index());
}

// The column with v at the rows m marks: a copy (widened where its type cannot hold v)
// when a row is marked, else the column itself.
ColumnPtr writtenWhere(ColumnPtr c, const frame::Array<std::uint8_t> &m, const Scalar &v)
{
    bool copied = false;
    for (size_t i = 0; i < m.size(); ++i) {
        if (!m[i]) continue;
        if (!copied) {
            c = c->copy();
            copied = true;
        }
        if (!c->trySet(std::int64_t(i), v)) {
            c = c->astype(c->typeToHold(v));
            c->trySet(std::int64_t(i), v);
        }
    }
    return c;
}

// The targets with the selected cells set to v: a column is copied (widened where its
// type cannot hold v) only where a cell is set, the others are the targets' own. Nothing
// once stop is set (looked at between the columns).
std::optional<std::vector<ColumnPtr>> numericReplaced(const DataFrame &targets, const DataFrame &mask, const Scalar &v,
                                                      const std::atomic<bool> *stop, std::atomic<std::int64_t> *done)
{
    std::vector<ColumnPtr> out;
    for (std::int64_t j = 0; j < targets.cols(); ++j) {
        if (stop && stop->load()) return std::nullopt;
        out.push_back(writtenWhere(targets.columnAt(j), mask.columnAt(j)->b(), v));
        if (done) done->store(j + 1);
    }
    return out;
}

bool bothConditions(const Record &parm)
{
    return parm.value(QStringLiteral("bool")).asString() == u"and" && parm.value(QStringLiteral("bool")).isText();
}

} // namespace

std::optional<std::vector<ColumnPtr>> VlmArray::seekandswapcolumns(const Record &parm, const std::atomic<bool> *stop,
                                                                    std::atomic<std::int64_t> *done) const
{
    if (parm.value(QStringLiteral("type")).asString() != u"str") {
        // A numeric request: over 10^7 rows of 8 columns its pass held the window for
        // 0.7 s, its redo 0.5 s. The failures are seekandswap's own.
        const Value cond1v = parm.value(QStringLiteral("cond1"));
        if (!cond1v.isRecord() || !parm.value(QStringLiteral("cols")).isList()) return std::nullopt;
        const DataFrame targets = df().select(toScalars(parm.value(QStringLiteral("cols")).asStringList()), false);
        const DataFrame mask = numericMask(targets, cond1v.toRecord(), parm.value(QStringLiteral("cond2")), bothConditions(parm));
        return numericReplaced(targets, mask, Scalar::fromValue(parm.value(QStringLiteral("newvalue"))), stop, done);
    }
    const Value cond1v = parm.value(QStringLiteral("cond1"));
    if (!cond1v.isRecord()) return std::nullopt;
    const Record cond1 = cond1v.toRecord();
    const QString name = cond1.at(QStringLiteral("cond")).asString();
    if (name != u"regex" && name != u"=" && name != u"!=") return std::nullopt;
    const Value newvalue = parm.value(QStringLiteral("newvalue"));
    const DataFrame targets = df().select(toScalars(parm.value(QStringLiteral("cols")).asStringList()), false);
    const auto stopped = [stop] { return stop && stop->load(); };
    const Value &value = cond1.at(QStringLiteral("value"));
    std::vector<ColumnPtr> replaced;
    // pandas' replace takes an empty pattern as no regular expression: it would
    // match between every two characters (an empty find field with "regex", the
    // dialog's first condition, put the new value all through every text cell).
    // The cells that are the empty text take the new value, as with "=".
    const bool emptyPattern = name == u"regex" && value.isText() && value.toString().isEmpty();
    if (name == u"=" || emptyPattern) {
        for (std::int64_t j = 0; j < targets.cols(); ++j) {
            if (stopped()) return std::nullopt;
            replaced.push_back(frame::replace_value(targets.columnAt(j), Scalar::fromValue(value), Scalar::fromValue(newvalue)));
            if (done) done->store(j + 1);
        }
    } else {
        const QString pattern = name == u"!=" ? QStringLiteral("^") + textValue(value) : textValue(value);
        const QRegularExpression rx = frame::pythonRegex(pattern);
        for (std::int64_t j = 0; j < targets.cols(); ++j) {
            if (stopped()) return std::nullopt;
            if (done) done->store(j);
            const ColumnPtr c = targets.columnAt(j);
            if (newvalue.isText()) {
                replaced.push_back(frame::replace_regex(c, rx, newvalue.toString()));
                continue;
            }
            // A value that is not a text replaces the whole of each cell where the
            // pattern is found.
            ColumnPtr out = c;
            if (c->dtype() == frame::DType::Object) {
                std::vector<Scalar> cells = c->obj();
                for (Scalar &s : cells)
                    if (s.isText() && rx.match(s.toText()).hasMatch()) s = Scalar::fromValue(newvalue);
                out = Column::object(std::move(cells));
            }
            replaced.push_back(out);
        }
    }
    return replaced;
}

bool VlmArray::seekandswap(const Record &parm, const std::vector<ColumnPtr> *columns)
{
    printLine(parm.repr());
    const QStringList cols = parm.value(QStringLiteral("cols")).asStringList();
    if (!parm.value(QStringLiteral("cols")).isList()) throw KeyError(QStringLiteral("None"));
    const QString type = parm.value(QStringLiteral("type")).asString();
    const Value cond1v = parm.value(QStringLiteral("cond1"));
    if (!cond1v.isRecord()) throw TypeError("'NoneType' object is not subscriptable");
    const Record cond1 = cond1v.toRecord();
    const Value cond2v = parm.value(QStringLiteral("cond2"));
    const bool both = bothConditions(parm);
    const Value newvalue = parm.value(QStringLiteral("newvalue"));
    const std::vector<Scalar> labels = toScalars(cols);
    const DataFrame targets = df().select(labels, false);   // KeyError for a letter the sheet lacks

    if (type != u"str") {
        // The cells are selected outside the guard (an error there ends the step), set
        // inside it, or taken from the columns made beforehand.
        std::optional<DataFrame> mask;
        if (!columns) mask = numericMask(targets, cond1, cond2v, both);
        try {
            const std::vector<ColumnPtr> replaced =
                columns ? *columns : *numericReplaced(targets, *mask, Scalar::fromValue(newvalue), nullptr, nullptr);
            std::vector<std::pair<std::int64_t, ColumnPtr>> changed;
            for (std::int64_t j = 0; j < targets.cols() && size_t(j) < replaced.size(); ++j)
                if (replaced[size_t(j)] != targets.columnAt(j)) changed.emplace_back(df().columnPosition(labels[size_t(j)]), replaced[size_t(j)]);
            putColumns(changed);
            return true;
        } catch (const std::exception &e) {
            print(e);
            return false;
        }
    }

    const QString name = cond1.at(QStringLiteral("cond")).asString();
    if (name == u"regex" || name == u"=" || name == u"!=") {
        try {
            const std::vector<ColumnPtr> replaced = columns ? *columns : *seekandswapcolumns(parm);
            std::vector<std::pair<std::int64_t, ColumnPtr>> changed;
            for (size_t j = 0; j < replaced.size(); ++j) changed.emplace_back(df().columnPosition(labels[j]), replaced[j]);
            putColumns(changed);
            return true;
        } catch (const std::exception &e) {
            print(e);
            return false;
        }
    }
    // Per-column pass, each column tested after the replacements in the columns before
    // it (so a column named twice is tested on its replaced cells); the sheet takes
    // the new columns only when every column has passed. The error reaches the window's
    // command, which then keeps no step: replacements left in the earlier columns
    // would change the sheet with nothing to undo them.
    const Scalar v = Scalar::fromValue(newvalue);
    DataFrame work = df().copy(false);
    std::vector<std::pair<std::int64_t, ColumnPtr>> changed;
    for (const Scalar &label : labels) {
        const frame::Series column = work[label];
        std::optional<frame::Series> mask = querystr(column, cond1);
        if (!cond2v.isNull()) {
            const std::optional<frame::Series> mask2 = querystr(column, cond2v.toRecord());
            if (!mask || !mask2)
                throw TypeError(QStringLiteral("unsupported operand type(s) for %1: 'Series' and 'NoneType'").arg(both ? "&" : "|"));
            mask = combineMasks(*mask, *mask2, both);
        }
        if (!mask) throw KeyError(QStringLiteral("None"));
        const ColumnPtr c = writtenWhere(column.column(), truthMask(*mask), v);
        if (c != column.column()) {
            const std::int64_t j = work.columnPosition(label);
            work.setColumnAt(j, c);
            changed.emplace_back(j, c);
        }
    }
    putColumns(changed);
    return true;
}

void VlmArray::putColumns(const std::vector<std::pair<std::int64_t, ColumnPtr>> &changed)
{
    // The header's type row follows a column whose type the replacement widened, so it
    // never names a type the column no longer has (an int64 column holding 2.5).
    DataFrame header = ht().copy(true);
    for (const auto &[j, c] : changed) {
        const std::int64_t hj = header.columnPosition(df().columns().at(j));
        if (hj >= 0 && df().columnAt(j)->dtype() != c->dtype()) header.setIat(3, hj, Scalar(c->dtypeName()));
    }
    for (const auto &[j, c] : changed) df().setColumnAt(j, c);
    ht().assignFrom(header);
}

// ---- counts, pivots and transpose ---------------------------------------------------

SheetResult<VlmArray> VlmArray::valuecounts(int colindex) const
{
    try {
        const QString letter = mapindextocol(colindex);
        const frame::ValueCounts vc = frame::value_counts(*df()[Scalar(letter)].column());
        // reset_index reads object values as their common type: truth values alone become
        // a bool column (numbers are typed by value_counts already).
        ColumnPtr values = vc.values;
        if (values->dtype() == frame::DType::Object && values->size() > 0) {
            bool bools = true;
            for (std::int64_t i = 0; i < values->size() && bools; ++i) bools = values->at(i).isBool();
            if (bools) values = values->astype(frame::DType::Bool);
        }
        const DataFrame r = DataFrame::fromColumns({{Scalar("index"), ColumnInput(values)}, {Scalar(letter), ColumnInput(vc.counts)}});
        return {true, derived(r, {QStringLiteral("value"), QStringLiteral("counts")})};
    } catch (const std::exception &e) {
        print(e);
        return {false, std::nullopt};
    }
}

SheetResult<VlmArray> VlmArray::pivottable(const QStringList &values, const QStringList &index, const QStringList &columns,
                                           frame::Agg aggfunc) const
{
    const DataFrame named = byNames();   // the length-mismatch error reaches the caller
    try {
        const DataFrame t = frame::pivot_table(named, toScalars(values), toScalars(index), toScalars(columns), aggfunc);
        QStringList labels;
        for (std::int64_t j = 0; j < t.cols(); ++j)
            labels << (t.columns().nlevels() > 1 ? joinLevels(t.columns().tupleAt(j)) : t.columns().at(j).str());
        DataFrame r = t.copy(false);
        r.setColumns(Index(labels));
        return {true, derived(r, labels)};
    } catch (const std::exception &e) {
        print(e);
        return {false, std::nullopt};
    }
}

SheetResult<VlmArray> VlmArray::unpivottable(const std::optional<QStringList> &id_vars,
                                             const std::optional<QStringList> &value_vars,
                                             const std::optional<QString> &var_name, const QString &value_name,
                                             const Value &, bool) const
{
    const DataFrame named = byNames();
    try {
        std::optional<std::vector<Scalar>> ids, vals;
        if (id_vars) ids = toScalars(*id_vars);
        if (value_vars) vals = toScalars(*value_vars);
        std::optional<Scalar> var;
        if (var_name) var = Scalar(*var_name);
        const DataFrame r = frame::melt(named, ids, vals, var, Scalar(value_name));
        return {true, derived(r, r.columns().toStringList())};
    } catch (const std::exception &e) {
        print(e);
        return {false, std::nullopt};
    }
}

frame::GroupBy VlmArray::groupby(const std::optional<QStringList> &by) const
{
    if (!by) throw TypeError("You have to supply one of 'by' and 'level'");
    return frame::GroupBy(df(), toScalars(*by));
}

Done VlmArray::transcope(const Runner &runner)
{
    DataFrame t, header;
    const DataFrame &values = df();
    const auto work = [&] {
        t = frame::transpose(values);
        QStringList names;
        for (std::int64_t j = 0; j < t.cols(); ++j) names << QStringLiteral("col%1").arg(j);
        header = DataFrame::construct(headerSource(names, t.dtypes()), frame::DType::Object);
        header.setIndex(Index(headerRows()));
        const Index letters(iter_all_strings(t.cols()).toList());
        t.setColumns(letters);
        header.setColumns(letters);
        t.reset_index(true, frame::inplace);
    };
    if (runner)
        runner(work);
    else
        work();
    // Both frames are ready: put them in place together.
    setData(t);
    setHtinfo(header);
    return {true, std::nullopt};
}

// ---- statistics ---------------------------------------------------------------------

SheetResult<DerivedSheet> VlmArray::covariance(const frame::PairsProgress &progress) const
{
    DataFrame m = frame::cov(byNames(), progress);
    m.reset_index(false, frame::inplace);
    return {true, DerivedSheet{derived(m, m.columns().toStringList()), name_ + QStringLiteral("_cov")}};
}

SheetResult<DerivedSheet> VlmArray::correlation(const QString &method, const frame::PairsProgress &progress) const
{
    DataFrame m = frame::corr(byNames(), frame::corrMethod(method), progress);
    m.reset_index(false, frame::inplace);
    return {true, DerivedSheet{derived(m, m.columns().toStringList()), name_ + QStringLiteral("_corr")}};
}

// ---- Markov grouping and time merge -------------------------------------------------

SheetResult<std::vector<int>> VlmArray::markovchaingroupby(const QString &bycolumn, std::vector<double> &cutvalue)
{
    const frame::Series source = df()[Scalar(bycolumn)];   // KeyError for a letter the sheet lacks
    const frame::DType t = source.dtype();
    if (!(frame::isNumeric(t) || t == frame::DType::Bool))
        throw TypeError(QStringLiteral("unsupported operand type(s) for -: '%1' and 'int'").arg(source.dtypeName()));
    const Scalar lo = source.min(), hi = source.max();
    if (lo.isMissing() || hi.isMissing()) throw ValueError("the column holds no numbers to cut");
    cutvalue.push_back(lo.toDouble() - 1);
    cutvalue.push_back(hi.toDouble() + 1);
    std::sort(cutvalue.begin(), cutvalue.end());
    std::vector<Scalar> states;
    for (size_t k = 0; k + 1 < cutvalue.size(); ++k) states.emplace_back(std::int64_t(k));
    const QStringList used = names();
    QString name = QStringLiteral("group1");
    for (int k = 2; used.contains(name); ++k) name = QStringLiteral("group%1").arg(k);
    const ColumnPtr groups = frame::cut(source.values(), cutvalue, states, true);
    DataFrame values = df().copy(false);
    DataFrame header = ht().copy(true);
    values.insert(values.cols(), Scalar(name), ColumnInput(groups), true);
    header.insert(header.cols(), Scalar(name), headerEntry(name, groups->dtypeName()), true);
    const Index letters(iter_all_strings(values.cols()).toList());
    values.setColumns(letters);
    header.setColumns(letters);
    df().assignFrom(values);
    ht().assignFrom(header);
    return {true, std::vector<int>{int(colcount()) - 1}};
}

SheetResult<DerivedSheet> VlmArray::mergetime(double value) const
{
    const DataFrame named = byNames();
    auto column = [&](const char *n) {
        const std::int64_t j = named.columnPosition(Scalar(n));
        if (j < 0) throw KeyError(Scalar(n).repr());
        return named.columnAt(j);
    };
    const ColumnPtr label = column("signalLabel"), current = column("Current"), time = column("Time");
    const bool intTimes = time->dtype() == frame::DType::Int64 || time->dtype() == frame::DType::Bool;
    const std::vector<double> times = time->toDoubles();   // TypeError for times that are no numbers
    const ColumnPtr above = frame::compare(current, QStringLiteral(">"), Scalar(value));
    const auto &mark = above->b();
    const frame::Grouping g = frame::factorize({label}, true, true);
    std::vector<std::int64_t> firstRows;
    std::vector<double> tsum, rsum;
    for (const auto &rows : g.indices()) {
        if (rows.size() <= 2) continue;
        double t = 0, r = 0;
        for (size_t k = 1; k < rows.size(); ++k) {
            const double d = times[size_t(rows[k])];
            if (std::isnan(d)) continue;
            (mark[size_t(rows[k])] ? t : r) += d;
        }
        firstRows.push_back(rows.front());
        tsum.push_back(t);
        rsum.push_back(r);
    }
    if (firstRows.empty()) throw ValueError("No objects to concatenate");
    DataFrame r = named.take(firstRows);
    r.reset_index(true, frame::inplace);
    auto sums = [&](const std::vector<double> &v) -> ColumnInput {
        if (!intTimes) return ColumnInput(v);
        std::vector<std::int64_t> iv(v.begin(), v.end());
        return ColumnInput(std::move(iv));
    };
    r.insert(r.cols(), Scalar("Tsum"), sums(tsum), true);
    r.insert(r.cols(), Scalar("Rsum"), sums(rsum), true);
    QStringList labels = names();
    labels << QStringLiteral("Tsum") << QStringLiteral("Rsum");
    VlmArray out(FrameInput(r), FrameInput(headerSource(labels, r.dtypes())));
    out.setAttrinfo(*attrinfo_);
    return {true, DerivedSheet{std::move(out), name_ + QStringLiteral("_timesum")}};
}

// ---- least-squares fit --------------------------------------------------------------

frame::OlsFit VlmArray::olsline(const QStringList &column) const
{
    if (column.size() != 2)
        throw ValueError(QStringLiteral("olsfit needs the x and the y column, not %1 columns").arg(column.size()));
    const QString xl = column[0], yl = column[1];
    const frame::Series x = df()[Scalar(xl)], y = df()[Scalar(yl)];   // KeyError for an absent letter
    return frame::ols(x.values().toDoubles(), y.values().toDoubles(), xl, yl);
}

SheetResult<OlsFitResult> VlmArray::olsfit(const QStringList &column, const frame::OlsFit *given)
{
    std::optional<frame::OlsFit> own;
    if (!given) own = olsline(column);
    const frame::OlsFit &fit = given ? *given : *own;
    const QString yl = column[1];
    const QStringList used = names();
    QString name = QStringLiteral("olsfit_%1").arg(yl);
    for (int k = 2; used.contains(name); ++k) name = QStringLiteral("olsfit_%1%2").arg(yl).arg(k);
    DataFrame values = df().copy(false);
    DataFrame header = ht().copy(true);
    const std::pair<QString, const std::vector<double> *> added[] = {
        {name, &fit.fitted}, {QStringLiteral("fitlower"), &fit.obsLower}, {QStringLiteral("fitupper"), &fit.obsUpper}};
    for (const auto &[n, v] : added) {
        values.insert(values.cols(), Scalar(n), ColumnInput(*v), true);
        header.insert(header.cols(), Scalar(n), headerEntry(n, QStringLiteral("float64")), true);
    }
    const Index letters(iter_all_strings(values.cols()).toList());
    values.setColumns(letters);
    header.setColumns(letters);
    df().assignFrom(values);
    ht().assignFrom(header);
    const int n = int(colcount());
    return {true, OlsFitResult{{n - 1, n - 2, n - 3}, fit.summaryHtml()}};
}

} // namespace velmora
