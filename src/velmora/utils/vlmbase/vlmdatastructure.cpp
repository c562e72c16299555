/*
 * Does the index arithmetic, number conversion, array statistics and store naming that the data
 * items share. Slices and single positions are reduced to checked ranges before an array is
 * touched, and the statistics run through one typed visitor over the array's own storage. For the
 * store, item names become node names first; the lookup helpers then test that a node exists and
 * has the right kind before opening it, and datasets are read back as arrays of their own element
 * type. The functions keep no state between calls.
 */
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "frame/array.h"
#include "h5/h5.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <charconv>
#include <limits>

namespace velmora {

void VLMDictBase::appendlog(const QString &newstr)
{
    vlmlog += QStringLiteral("\n\n");
    vlmlog += newstr;
}

// Both bounds are brought into range first, then the count is worked out from their distance. With
// length 10, no bounds and step -3, start is 9 and stop is -1, so the count is (9 + 1 - 1) / 3 + 1
// = 4, giving positions 9, 6, 3, 0. When the count is 0, start may equal length or be -1, so it
// must not be used as an index.
SliceRange adjustSlice(const PySlice &slice, qint64 length)
{
    if (slice.step == 0)
        throw ValueError(QStringLiteral("slice step cannot be zero"));
    const qint64 step = slice.step;
    // Bounds as Python's PySlice_AdjustIndices places them.
    auto place = [&](std::optional<qint64> bound, bool isStart) -> qint64 {
        // An absent stop of a descending slice is -1, one before the first element. It must bypass
        // the wrap below, which would turn an explicit -1 into length - 1 and lose the whole
        // range.
        if (!bound)
            return step > 0 ? (isStart ? 0 : length) : (isStart ? length - 1 : -1);
        qint64 b = *bound;
        if (b < 0) {
            b += length;
            if (b < 0)
                b = step < 0 ? -1 : 0;
        } else if (b >= length) {
            b = step < 0 ? length - 1 : length;
        }
        return b;
    };
    SliceRange r;
    r.start = place(slice.start, true);
    const qint64 stop = place(slice.stop, false);
    r.step = step;
    // Division rounding up, as the last step may be a partial one: 2:9:3 gives (9 - 2 - 1) / 3 + 1
    // = 3, positions 2, 5, 8.
    if (step > 0)
        r.count = r.start < stop ? (stop - r.start - 1) / step + 1 : 0;
    else
        r.count = stop < r.start ? (r.start - stop - 1) / (-step) + 1 : 0;
    return r;
}

// With length 5, -5 gives 0 and 4 gives 4, while 5 and -6 throw; length 0 refuses every index. The
// message carries the index as the caller gave it, before the wrap.
qint64 adjustIndex(qint64 index, qint64 length)
{
    const qint64 i = index < 0 ? index + length : index;
    if (i < 0 || i >= length)
        throw IndexError(QStringLiteral("index %1 is out of bounds for axis 0 with size %2").arg(index).arg(length));
    return i;
}

qint64 pyint(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Int:
        return v.toInt();
    case Value::Type::Bool:
        return v.toBool() ? 1 : 0;
    case Value::Type::Double: {
        const double d = v.toDouble();
        // NaN has to be caught first: it compares false with both limits below and would reach the
        // integer cast, whose result is then undefined.
        if (std::isnan(d))
            throw ValueError(QStringLiteral("cannot convert float NaN to integer"));
        // 2^63 is exactly representable; anything at or beyond it overflows.
        if (std::isinf(d) || std::trunc(d) >= 9223372036854775808.0 || std::trunc(d) < -9223372036854775808.0)
            throw ValueError(QStringLiteral("cannot convert float %1 to integer").arg(formatPyFloat(d)));
        return qint64(std::trunc(d));
    }
    case Value::Type::Text: {
        const QString t = v.toString().trimmed();
        bool ok = false;
        qint64 n = 0;
        // A sign and decimal digits only ("10.0" and "1e3" are no integers).
        const bool digits = !t.isEmpty() && std::all_of(t.begin() + ((t[0] == u'+' || t[0] == u'-') ? 1 : 0),
                                                        t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        // A lone sign passes the digit test because nothing follows it, hence the two extra
        // comparisons. toLongLong also clears ok for a number beyond 64 bits, so that ends in the
        // same ValueError as malformed text.
        if (digits && t != QLatin1String("+") && t != QLatin1String("-"))
            n = t.toLongLong(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("invalid literal for int() with base 10: %1").arg(pyQuote(v.toString())));
        return n;
    }
    default:
        throw TypeError(QStringLiteral("int() argument must be a string or a real number, not '%1'")
                            .arg(QLatin1String(v.typeName())));
    }
}

QString pyfixed(double value, int decimals)
{
    return formatPyFixed(value, decimals);
}

// The unit is chosen from the exact byte count before rounding: 1536 gives "1.50 KB", and 1048575
// is still below the MB limit and gives "1024.00 KB".
QString memorysizetext(qint64 bytes)
{
    const double n = double(bytes);
    if (bytes >= 1073741824LL)
        return pyfixed(n / 1073741824.0, 2) + QStringLiteral(" GB");
    if (bytes >= 1048576LL)
        return pyfixed(n / 1048576.0, 2) + QStringLiteral(" MB");
    if (bytes >= 1024LL)
        return pyfixed(n / 1024.0, 2) + QStringLiteral(" KB");
    return QStringLiteral("%1 B").arg(bytes);
}

} // namespace velmora

namespace velmora {

namespace {

// Calls f(const T *values, n) with the array's elements (booleans as uint8).
template <class F>
void visitValues(const NdArray &a, F &&f)
{
    // Only the type of p is used, to pick the element type; the values come from rawData(). f is
    // compiled for every element type, so callers pass a generic lambda.
    visitDType(a.dtype(), [&](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        using E = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
        f(static_cast<const E *>(a.rawData()), a.size());
    });
    // Runs once f has gone through the elements, so the reductions return a result only after this
    // call has returned.
    a.checkSource();
}

template <bool Largest>
double extreme(const NdArray &a)
{
    if (a.empty())
        throw ValueError(QStringLiteral("zero-size array to reduction operation %1 which has no identity")
                             .arg(Largest ? QStringLiteral("maximum") : QStringLiteral("minimum")));
    double out = 0;
    visitValues(a, [&](const auto *v, size_t n) {
        using E = std::remove_cv_t<std::remove_pointer_t<decltype(v)>>;
        // Valid only because the empty array was refused above.
        E best = v[0];
        if constexpr (std::is_floating_point_v<E>) {
            bool nan = false;
            for (size_t i = 0; i < n; ++i) {
                // Comparisons with NaN are false, so without the flag the maximum of 1, NaN, 3
                // would come out as 3.
                nan |= std::isnan(v[i]);
                if (Largest ? v[i] > best : v[i] < best)
                    best = v[i];
            }
            out = nan ? std::numeric_limits<double>::quiet_NaN() : double(best);
        } else {
            for (size_t i = 1; i < n; ++i)
                if (Largest ? v[i] > best : v[i] < best)
                    best = v[i];
            // Integers are compared in their own type and converted only here, so the choice of
            // the extreme is exact, though a 64-bit result beyond 2^53 may be rounded.
            out = double(best);
        }
    });
    return out;
}

} // namespace

double arraymax(const NdArray &a) { return extreme<true>(a); }
double arraymin(const NdArray &a) { return extreme<false>(a); }

double arraymean(const NdArray &a)
{
    if (a.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double sum = 0;
    visitValues(a, [&](const auto *v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            sum += double(v[i]);
    });
    return sum / double(a.size());
}

// Goes over the data twice, first for the mean and then for the squared deviations from it. For 1
// and 3 the mean is 2, the squares add up to 2, and the result is sqrt(2 / 2) = 1.
double arraystd(const NdArray &a)
{
    if (a.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double mean = arraymean(a);
    double sum = 0;
    visitValues(a, [&](const auto *v, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const double d = double(v[i]) - mean;
            sum += d * d;
        }
    });
    return std::sqrt(sum / double(a.size()));
}

namespace {

// Element types without an array counterpart give nullopt, which readndarray turns into a
// FormatError.
std::optional<DType> arrayDType(h5::DType t)
{
    switch (t) {
    case h5::DType::Float32: return DType::Float32;
    case h5::DType::Float64: return DType::Float64;
    case h5::DType::Int8: return DType::Int8;
    case h5::DType::Int16: return DType::Int16;
    case h5::DType::Int32: return DType::Int32;
    case h5::DType::Int64: return DType::Int64;
    case h5::DType::UInt8: return DType::UInt8;
    case h5::DType::UInt16: return DType::UInt16;
    case h5::DType::UInt32: return DType::UInt32;
    case h5::DType::UInt64: return DType::UInt64;
    case h5::DType::Bool: return DType::Bool;
    default: return std::nullopt;
    }
}

} // namespace

// The name is used as the node as it stands, so a name holding "/" has to be encoded before it
// gets here.
h5::Dataset createndarray(const h5::Group &group, const QString &name, const NdArray &a)
{
    const h5::Shape shape(a.shape().begin(), a.shape().end());
    return visitDType(a.dtype(), [&](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        // Booleans are stored one byte each, 0 or 1, which is what bool holds.
        return group.createArray<T>(name, static_cast<const T *>(a.rawData()), shape);
    });
}

QString storenodename(const QString &name)
{
    // A name the store took as it stands keeps its node: names with "%" but no "/" were
    // always written plainly, and stores of earlier versions still read.
    if (!name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0)))
        return name;
    if (name.isEmpty())
        return QStringLiteral("%00");
    if (name == u"." || name == u"..")
        return QString(QStringLiteral("%2E")).repeated(name.size());
    QString out;
    out.reserve(name.size() + 8);
    for (const QChar c : name) {
        // "%" is encoded only in names that need encoding anyway: "50%/a" becomes "50%25%2Fa",
        // while "50%" was returned unchanged above.
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else
            out += c;
    }
    return out;
}

QStringList storenodenames(const QStringList &names)
{
    // A name that is its own node keeps it; an encoded node can equal such a name only
    // ("a%2Fb" is a name as well as the node of "a/b"), since the encoding is one to one
    // among the names it changes. "%~" follows no "%" of an encoded node, so the nodes
    // with a count appended are neither encoded nodes nor one another.
    QSet<QString> taken;
    QList<qsizetype> encoded;
    QStringList nodes;
    nodes.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        nodes << storenodename(names[i]);
        // Names that are their own node claim it in this first pass, before any encoded name is
        // placed, wherever they stand in the list.
        if (nodes[i] == names[i])
            taken.insert(names[i]);
        else
            encoded << i;
    }
    // Sorting makes the appended counts independent of the order in which the names were given.
    std::stable_sort(encoded.begin(), encoded.end(), [&](qsizetype a, qsizetype b) { return names[a] < names[b]; });
    QHash<QString, QString> chosen;
    for (const qsizetype i : encoded) {
        // A name listed twice gets the same node both times instead of a second count.
        if (const auto it = chosen.constFind(names[i]); it != chosen.cend()) {
            nodes[i] = *it;
            continue;
        }
        QString node = nodes[i];
        // The count is always added to the plain encoded node, not to the previous try. With
        // "a%2Fb" and "a%2Fb%~1" both present as names, "a/b" ends up at "a%2Fb%~2".
        for (int n = 1; taken.contains(node); ++n)
            node = nodes[i] + QStringLiteral("%~") + QString::number(n);
        taken.insert(node);
        chosen.insert(names[i], node);
        nodes[i] = node;
    }
    return nodes;
}

QString storednodetext(const QString &node)
{
    if (!node.contains(u'%'))
        return node;
    if (node == u"%00")
        return QString();
    QString out;
    out.reserve(node.size());
    for (qsizetype i = 0; i < node.size(); ++i) {
        // Decoding is a single pass, so a decoded "%" is not looked at again: "%252F" gives "%2F".
        // Sequences other than the three known ones are copied unchanged, including a count added
        // by storenodenames.
        if (node[i] == u'%' && i + 2 < node.size()) {
            const QString hex = node.mid(i + 1, 2).toUpper();
            const QChar c = hex == u"25" ? u'%' : hex == u"2F" ? u'/' : hex == u"2E" ? u'.' : QChar();
            if (!c.isNull()) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += node[i];
    }
    return out;
}

namespace {

void checkStored(const h5::Group &parent, const QString &name, const QString &node, const char *what, h5::NodeKind kind)
{
    // Existence is tested before the kind is asked for; a node of the wrong kind is reported just
    // like an absent one.
    if (parent.exists(node) && parent.kind(node) == kind)
        return;
    // The root path already is a slash, so joining it the usual way would give "//node".
    const QString at = parent.path() == u"/" ? u'/' + node : parent.path() + u'/' + node;
    throw IOError(QStringLiteral("no %1 %2 (%3 \"%4\") in \"%5\"")
                      .arg(QLatin1String(what), pyQuote(name),
                           kind == h5::NodeKind::Group ? QStringLiteral("group") : QStringLiteral("dataset"), at,
                           parent.fileName()));
}

} // namespace

// Derives the node from this name alone and cannot know of its siblings. Where storenodenames may
// have appended a count, use the overload that takes the node.
h5::Group storedgroup(const h5::Group &parent, const QString &name, const char *what)
{
    return storedgroup(parent, name, storenodename(name), what);
}

h5::Dataset storeddataset(const h5::Group &parent, const QString &name, const char *what)
{
    return storeddataset(parent, name, storenodename(name), what);
}

// The node decides what is opened; the name serves only the error message.
h5::Group storedgroup(const h5::Group &parent, const QString &name, const QString &node, const char *what)
{
    checkStored(parent, name, node, what, h5::NodeKind::Group);
    return parent.group(node);
}

h5::Dataset storeddataset(const h5::Group &parent, const QString &name, const QString &node, const char *what)
{
    checkStored(parent, name, node, what, h5::NodeKind::Dataset);
    return parent.dataset(node);
}

NdArray readndarray(const h5::Dataset &dataset)
{
    const std::optional<DType> dtype = arrayDType(dataset.dtype());
    if (!dtype)
        throw FormatError(QStringLiteral("dataset %1 of %2 in %3 holds no numbers")
                              .arg(dataset.path(), QLatin1String(h5::dtypeName(dataset.dtype())), dataset.fileName()));
    const h5::Shape shape = dataset.shape();
    NdArray::Shape ashape(shape.begin(), shape.end());
    if (*dtype == DType::Bool) {
        const std::vector<uint8_t> bytes = dataset.read<uint8_t>();
        NdArray out(DType::Bool, ashape);
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(out.mutableRawData(), bytes.data(), bytes.size());
        return out;
    }
    // Read straight into the array's storage (the layer checks the size against the
    // memory first): a frame library array left unwritten, whose pages the reading
    // threads fault in where they write, and which takes the pages kept from a large
    // array let go before (a recording opened after another was closed).
    return visitDType(*dtype, [&](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        // Not reached, as booleans returned above; the branch exists because the lambda is
        // compiled for bool too.
        if constexpr (std::is_same_v<T, bool>) {
            return NdArray();
        } else {
            const size_t n = dataset.checkedSize(sizeof(T));
            auto values = std::make_shared<frame::Array<T>>(frame::Array<T>::unwritten(n));
            dataset.read(values->data(), n);
            // Fetched before the call below, since values is moved from there and argument
            // evaluation order is not fixed.
            T *data = values->data();
            return NdArray::adopt(std::move(values), data, *dtype, ashape);
        }
    });
}

// Sorts by value, not by text: with skip 4, "Data10", "Data2" becomes "Data2", "Data10". Names
// with equal numbers, such as "Data1" and "Data01", keep their given order.
QStringList numericorder(const QStringList &names, int skip)
{
    std::vector<std::pair<qint64, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    try {
        // One name that pyint refuses gives up the whole sort, so the result is never partly
        // ordered. A name no longer than skip leaves an empty text, which is refused as well.
        for (const QString &n : names)
            keyed.emplace_back(pyint(Value(n.mid(skip))), n);
    } catch (const Error &) {
        return names;
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (auto &k : keyed)
        out << k.second;
    return out;
}

} // namespace velmora
