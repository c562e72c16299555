#include "velmora/utils/vlmbase/vlmarray.h"

#include "core/errors.h"
#include "core/logging.h"
#include "frame/convert.h"

#include <QTextStream>

#include <cstdio>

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

// The reporting of a caught failure: the error text to the error stream, the log at
// error level and standard output.
void reportFailure(const std::exception &e)
{
    const QString text = errorText(e);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    qCCritical(logger).noquote() << text;
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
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

frame::NDArray VlmSeriers::values() const { return data_.to_numpy(); }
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
    for (const QString &key : keys) {
        auto col = (*this)[key];
        if (!col) throw AttributeError(QStringLiteral("'NoneType' object has no attribute 'xylabel' (column %1)").arg(key));
        col->setXylabel(items);
    }
}

void VlmArray::setxylabel(const QStringList &keys, const QStringList &items)
{
    const qsizetype n = std::min(keys.size(), items.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto col = (*this)[keys[i]];
        if (!col) throw AttributeError(QStringLiteral("'NoneType' object has no attribute 'xylabel' (column %1)").arg(keys[i]));
        col->setXylabel(items[i]);
    }
}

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

VlmArray VlmArray::subsheet(const QStringList &item) const
{
    const QStringList letters = columns();
    for (const QString &key : item)
        if (!letters.contains(key)) notExisted(key);
    VlmArray sub;
    sub.attrinfo_ = attrinfo_;   // shared, not merged
    const std::vector<Scalar> labels = toScalars(item);
    sub.setData(df().select(labels, true));
    sub.setHtinfo(ht().select(labels, true));
    return sub;
}

VlmArray VlmArray::subscript(const QStringList &item) const { return subsheet(item); }

VlmArray VlmArray::getitem(const QStringList &item, bool copy) const
{
    VlmArray sub = subsheet(item);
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
    if (!dfdata_ || !columns().contains(item)) notExisted(item);
    VlmSeriers col(df()[Scalar(item)], ht()[Scalar(item)]);
    if (copy) col = col.deepcopy();
    if (dropna) col.dropna();
    return col;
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

void VlmArray::to_excel(frame::ExcelWriter &writer, bool index) const
{
    frame::ExcelOptions o;
    o.sheetName = name_;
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
    const QStringList used = names() + columns();
    QString candidate = basename;
    for (int counter = 0; used.contains(candidate); ++counter) candidate = QStringLiteral("%1_%2").arg(candidate).arg(counter);
    return candidate;
}

Done VlmArray::updatetype(const QString &columnnamne, const QString &newtype)
{
    const frame::Series original = df()[Scalar(columnnamne)].copy(true);   // KeyError to the caller
    try {
        frame::ColumnPtr converted;
        if (newtype == u"int64")
            converted = original.values().astype(frame::DType::Int64);
        else if (newtype == u"float64")
            converted = frame::to_numeric(original.column(), frame::Errors::Coerce, frame::Downcast::Float);
        else if (newtype == u"datetime64")
            converted = frame::to_datetime(original.column(), frame::Errors::Coerce);
        else
            converted = original.values().astype(newtype);
        df().set(Scalar(columnnamne), ColumnInput(converted));
        DataFrame &h = ht();
        const std::int64_t j = h.columns().getLoc(Scalar(columnnamne));
        h.setIat(3, j, Scalar(newtype));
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
    DataFrame values = df().select(labels, true);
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
    const QStringList letters = this->columns();
    for (const QString &c : columns)
        if (!letters.contains(c)) throw KeyError(Scalar(c).repr());
    for (qsizetype i = 0; i < columns.size(); ++i)
        df().set(Scalar(columns[i]), ColumnInput(data.column(i)));
    return {true, std::nullopt};
}

Done VlmArray::sort(const QStringList &column, bool order)
{
    df().sort_values(toScalars(column), order, frame::inplace);
    return resetindex();
}

Done VlmArray::sort(const QString &column, bool order) { return sort(QStringList{column}, order); }

Done VlmArray::removeRows(const std::vector<Scalar> &existrows)
{
    df().drop(existrows, frame::Axis::Rows, frame::inplace);
    return resetindex();
}

Done VlmArray::deletenanrows()
{
    df().dropna(frame::inplace);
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
