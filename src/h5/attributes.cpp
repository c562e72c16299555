// Attributes of groups and datasets: texts, numbers, booleans, arrays, texts
// lists and JSON-encoded values.
#include "h5/h5detail.h"

#include "core/errors.h"
#include "core/json.h"

#include <limits>

namespace velmora::h5 {

using namespace detail;

namespace {

// Used only to build error messages, so that a failure names both the attribute and the node it
// belongs to.
QString attrWhere(const Handle &h, const QString &name)
{
    return QStringLiteral("attribute \"%1\" on %2").arg(name, where(h));
}

// An opened attribute with its type and space, kept together so that the ids outlast the reads
// made with them. openAttr fills it, and the read methods decide from dtype, spaceClass and points
// whether the content suits them.
struct AttrMeta {
    AttrId attr;
    TypeId type;
    SpaceId space;
    DType dtype = DType::Other;
    H5S_class_t spaceClass = H5S_NO_CLASS;
    std::uint64_t points = 0;
    // True only for a scalar space. An array of one element also has points == 1 but is no scalar,
    // and a null space is none either.
    bool scalar() const { return spaceClass == H5S_SCALAR; }
};

// The common first step of the read methods. The messages are checked before HDF5 looks the name
// up, and a missing attribute is an IOError, while one that cannot be opened or typed is raised as
// a format error.
AttrMeta openAttr(const Handle &h, const QString &name)
{
    const QByteArray bytes = nameBytes(name, "attribute");
    checkAttributeMessages(h);
    const htri_t exists = H5Aexists(h.id, bytes.constData());
    // H5Aexists has three answers: negative for a failed look-up, 0 for absent, positive for
    // present. The first two are reported differently.
    if (exists < 0)
        raise(Kind::IO, QStringLiteral("cannot look up %1").arg(attrWhere(h, name)));
    if (exists == 0)
        throw IOError(QStringLiteral("no %1").arg(attrWhere(h, name)));
    AttrMeta m;
    m.attr = AttrId(H5Aopen(h.id, bytes.constData(), H5P_DEFAULT));
    if (!m.attr.valid())
        raise(Kind::Format, QStringLiteral("cannot open %1").arg(attrWhere(h, name)));
    m.type = TypeId(H5Aget_type(m.attr));
    m.space = SpaceId(H5Aget_space(m.attr));
    if (!m.type.valid() || !m.space.valid())
        raise(Kind::Format, QStringLiteral("cannot read the type of %1").arg(attrWhere(h, name)));
    m.dtype = classify(m.type);
    m.spaceClass = H5Sget_simple_extent_type(m.space);
    const hssize_t n = H5Sget_simple_extent_npoints(m.space);
    // A null space and a failed count both become 0 points; a negative count cast to unsigned
    // would otherwise turn into a huge size.
    m.points = m.spaceClass == H5S_NULL || n < 0 ? 0 : std::uint64_t(n);
    return m;
}

bool isText(DType t) { return t == DType::Text || t == DType::VarText; }
bool isInteger(DType t) { return isNumeric(t) && t != DType::Float32 && t != DType::Float64; }

// JSON attributes are variable-length texts padded with NULs instead of
// NUL-terminated: invisible to other readers, which see a plain str.
bool isMarkedJson(const AttrMeta &m)
{
    // Both conditions are needed: fixed-length texts are often padded with NULs too, and those are
    // ordinary texts.
    return m.dtype == DType::VarText && H5Tget_strpad(m.type) == H5T_STR_NULLPAD;
}

// readStrings is given the space, the count and a callback, so the same string reading serves here
// with H5Aread as its source. An attribute without points passes a count of 0.
QStringList readAttrStrings(const Handle &h, const QString &name, const AttrMeta &m)
{
    const hid_t id = m.attr;
    return readStrings(id, m.type, m.space, size_t(m.points),
                       [id](hid_t mem, void *buf) { return H5Aread(id, mem, buf); }, attrWhere(h, name));
}

// Never returns, which lets readTexts and readList end with a call to it instead of a return
// statement.
[[noreturn]] void wrongKind(const Handle &h, const QString &name, const AttrMeta &m, const char *wanted)
{
    const QString type = isText(m.dtype) ? QStringLiteral("text") : QString::fromLatin1(dtypeName(m.dtype));
    // A scalar or null space is named by its type alone; an array of one element is still called
    // an array, since that is why readText, for one, refuses it.
    const QString held = m.scalar() || m.spaceClass == H5S_NULL ? type : QStringLiteral("an array of %1").arg(type);
    throw FormatError(QStringLiteral("%1 holds %2, not %3").arg(attrWhere(h, name), held, QLatin1String(wanted)));
}

// The elements of a numeric or boolean attribute as type want (bool only
// from booleans, normalised to 0 and 1).
void readElements(const Handle &h, const QString &name, const AttrMeta &m, DType want, void *out)
{
    // The caller must provide room for m.points elements of type want; the size of out is not
    // known here. The kind is checked before the count, so an empty attribute of the wrong kind
    // still fails.
    TypeId mem;
    bool normalise = false;
    // HDF5 converts between numeric types while reading, so any numeric attribute can be read as
    // any numeric type. Integers out of range are clipped to the nearest limit, not reported.
    if (isNumeric(want) && isNumeric(m.dtype)) {
        mem = memType(want);
    } else if (m.dtype == DType::Bool && (want == DType::Bool || want == DType::Int8 || want == DType::UInt8)) {
        // Booleans are read in the attribute's own native type, without conversion to want. Only
        // one-byte targets are let in, because the loop below goes over out byte by byte.
        mem = TypeId(H5Tget_native_type(m.type, H5T_DIR_ASCEND));
        normalise = true;
    } else {
        wrongKind(h, name, m, dtypeName(want));
    }
    // With no elements out may be null, as the data() of an empty vector can be, so H5Aread is not
    // called.
    if (m.points == 0)
        return;
    if (H5Aread(m.attr, mem, out) < 0)
        raise(Kind::IO, QStringLiteral("cannot read %1").arg(attrWhere(h, name)));
    if (normalise) {
        auto *bytes = static_cast<unsigned char *>(out);
        for (std::uint64_t i = 0; i < m.points; ++i)
            bytes[i] = bytes[i] != 0;
    }
}

// Only a FormatError is caught, to put the attribute's name in front of the parser's message;
// other exceptions pass through unchanged.
Value parseJson(const Handle &h, const QString &name, const QString &text)
{
    try {
        return json::read(text.toUtf8());
    } catch (const FormatError &e) {
        throw FormatError(QStringLiteral("%1 holds no JSON value: %2").arg(attrWhere(h, name), e.message()));
    }
}

// Replaces an attribute by a new one of this type and shape, written from buf.
void writeAttr(const Handle &h, const QString &name, hid_t fileType, hid_t memType, hid_t space, const void *buf)
{
    const QByteArray bytes = nameBytes(name, "attribute");
    checkAttributeMessages(h);
    const htri_t exists = H5Aexists(h.id, bytes.constData());
    if (exists < 0)
        raise(Kind::IO, QStringLiteral("cannot write %1").arg(attrWhere(h, name)));
    // HDF5 fixes the type and shape of an attribute when it is created, so a value of another kind
    // or length cannot be written into the old one: it is deleted first.
    if (exists > 0 && H5Adelete(h.id, bytes.constData()) < 0)
        raise(Kind::IO, QStringLiteral("cannot replace %1").arg(attrWhere(h, name)));
    // The default character set for attribute names is ASCII; this marks the name as UTF-8.
    PlistId acpl(H5Pcreate(H5P_ATTRIBUTE_CREATE));
    H5Pset_char_encoding(acpl, H5T_CSET_UTF8);
    AttrId attr(H5Acreate2(h.id, bytes.constData(), fileType, space, acpl, H5P_DEFAULT));
    if (!attr.valid())
        raise(Kind::IO, QStringLiteral("cannot write %1").arg(attrWhere(h, name)));
    if (H5Awrite(attr, memType, buf) < 0) {
        // The detail is taken first, since the HDF5 calls that follow would replace the error
        // stack. The new attribute is then closed and deleted, so that no attribute without a
        // value stays behind, and errors of that clean-up are cleared.
        const QString detail = takeErrorDetail();
        attr.reset();
        H5Adelete(h.id, bytes.constData());
        H5Eclear2(H5E_DEFAULT);
        throw IOError(QStringLiteral("cannot write %1: %2").arg(attrWhere(h, name), detail));
    }
}

// value points to one element laid out as memType(type); HDF5 converts it to the file type when
// the two differ.
void writeScalar(const Handle &h, const QString &name, DType type, const void *value)
{
    SpaceId space(H5Screate(H5S_SCALAR));
    TypeId ft = fileType(type), mt = memType(type);
    writeAttr(h, name, ft, mt, space, value);
}

void writeVarText(const Handle &h, const QString &name, const QByteArray &utf8, bool marked)
{
    SpaceId space(H5Screate(H5S_SCALAR));
    TypeId type = varTextType(marked);
    // For variable-length texts HDF5 expects an array of char pointers, so the address of p is
    // passed, not the text itself. An empty QByteArray still gives a pointer to a NUL, and is
    // written as an empty text.
    const char *p = utf8.constData();
    writeAttr(h, name, type, type, space, &p);
}

struct NameList {
    QStringList names;
};

// Called by H5Aiterate2 once for each attribute; returning 0 lets the iteration go on, while any
// other value would end it.
herr_t collectName(hid_t, const char *name, const H5A_info_t *, void *data)
{
    static_cast<NameList *>(data)->names << QString::fromUtf8(name);
    return 0;
}

} // namespace

QStringList Attributes::names() const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    // HDF5 1.10 lists attributes through a table that it frees wrongly when
    // one of them cannot be decoded. Looking up a name no attribute has first
    // decodes them one by one, failing cleanly on a damaged one (once the
    // messages are known to hold what they claim).
    checkAttributeMessages(*h);
    // Only a negative answer counts here; 0 is the expected one.
    if (H5Aexists(h->id, "\x01velmora: no such attribute\x01") < 0)
        raise(Kind::Format, QStringLiteral("cannot list the attributes of %1").arg(where(*h)));
    NameList list;
    hsize_t idx = 0;
    // Names come in increasing order of name, whatever order the attributes were made in.
    if (H5Aiterate2(h->id, H5_INDEX_NAME, H5_ITER_INC, &idx, collectName, &list) < 0)
        raise(Kind::IO, QStringLiteral("cannot list the attributes of %1").arg(where(*h)));
    return list.names;
}

bool Attributes::contains(const QString &name) const
{
    auto h = valid(owner_, "node");
    // HDF5 treats an empty name as an error, so it is answered here: no attribute can have it.
    if (name.isEmpty())
        return false;
    auto lock = lockLibrary();
    const QByteArray bytes = nameBytes(name, "attribute");
    checkAttributeMessages(*h);
    const htri_t r = H5Aexists(h->id, bytes.constData());
    if (r < 0)
        raise(Kind::IO, QStringLiteral("cannot look up %1").arg(attrWhere(*h, name)));
    return r > 0;
}

void Attributes::remove(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    // contains takes the library lock again while it is held here, so the lock must allow nesting
    // within one thread. Removing an absent attribute is an error, and so is an empty name, for
    // which contains gives false.
    if (!contains(name))
        throw IOError(QStringLiteral("cannot remove %1: it is not there").arg(attrWhere(*h, name)));
    const QByteArray bytes = name.toUtf8();
    if (H5Adelete(h->id, bytes.constData()) < 0)
        raise(Kind::IO, QStringLiteral("cannot remove %1").arg(attrWhere(*h, name)));
}

void Attributes::writeText(const QString &name, const QString &text) const
{
    auto h = valid(owner_, "node");
    // The text is handed over as a C string, which ends at its first NUL, so anything after one
    // would be lost. Checking before writeVarText leaves an existing attribute untouched when the
    // text is refused.
    checkNoNul(text, attrWhere(*h, name));
    auto lock = lockLibrary();
    writeVarText(*h, name, text.toUtf8(), false);
}

void Attributes::writeInt(const QString &name, qint64 value) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    // qint64 and std::int64_t may be distinct types of the same width (long long and long), so the
    // address of a true std::int64_t is passed.
    const std::int64_t v = value;
    writeScalar(*h, name, DType::Int64, &v);
}

void Attributes::writeDouble(const QString &name, double value) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    writeScalar(*h, name, DType::Float64, &value);
}

void Attributes::writeBool(const QString &name, bool value) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    const signed char v = value ? 1 : 0;
    writeScalar(*h, name, DType::Bool, &v);
}

void Attributes::writeTexts(const QString &name, const QStringList &texts) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    std::vector<QByteArray> utf8;
    std::vector<const char *> ptrs;
    utf8.reserve(size_t(texts.size()));
    for (const QString &t : texts) {
        // utf8.size() is the index of the text being checked: for the third text two are already
        // stored, so 2 is passed.
        checkNoNul(t, attrWhere(*h, name), qsizetype(utf8.size()));
        utf8.push_back(t.toUtf8());
    }
    // The pointers refer to the bytes owned by utf8, which must stay alive and unchanged until
    // writeAttr returns.
    for (const QByteArray &b : utf8)
        ptrs.push_back(b.constData());
    // An empty list makes a space of 0 elements, but H5Awrite refuses a null buffer, so the
    // address of this placeholder is passed and nothing is read from it.
    const char *none = nullptr;
    const hsize_t n = hsize_t(texts.size());
    SpaceId space(H5Screate_simple(1, &n, nullptr));
    TypeId type = varTextType(false);
    writeAttr(*h, name, type, type, space, ptrs.empty() ? static_cast<const void *>(&none) : ptrs.data());
}

// data must hold count elements of the given type. Types that are not numeric are refused before
// the file is touched, and an empty array gets a dummy buffer as in writeTexts.
void Attributes::writeArrayRaw(const QString &name, DType type, const void *data, size_t count) const
{
    auto h = valid(owner_, "node");
    if (!isNumeric(type))
        throw ValueError(QStringLiteral("cannot write %1 as an array of %2")
                             .arg(attrWhere(*h, name), QLatin1String(dtypeName(type))));
    auto lock = lockLibrary();
    const hsize_t n = count;
    SpaceId space(H5Screate_simple(1, &n, nullptr));
    TypeId ft = fileType(type), mt = memType(type);
    const double none = 0;
    writeAttr(*h, name, ft, mt, space, count == 0 ? static_cast<const void *>(&none) : data);
}

void Attributes::writeJson(const QString &name, const Value &value) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    // The mark makes readValue parse the text again; without it the value would come back as a
    // plain text.
    writeVarText(*h, name, json::write(value), true);
}

void Attributes::write(const QString &name, const Value &value) const
{
    switch (value.type()) {
    case Value::Type::Bool: writeBool(name, value.toBool()); break;
    case Value::Type::Int: writeInt(name, value.toInt()); break;
    case Value::Type::Double: writeDouble(name, value.toDouble()); break;
    case Value::Type::Text: writeText(name, value.toString()); break;
    case Value::Type::Array: writeArray(name, value.toArray()); break;
    // These kinds are stored as marked JSON. A list of integers is therefore written as one text,
    // not as an integer array, though readValue returns a list for both.
    case Value::Type::Null:
    case Value::Type::List:
    case Value::Type::Tuple:
    case Value::Type::Record: writeJson(name, value); break;
    }
}

QString Attributes::readText(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    // A null space passes and gives an empty text, but an array of texts is refused even with a
    // single element. Marked JSON is returned as its raw text, unparsed.
    if (!isText(m.dtype) || !(m.scalar() || m.spaceClass == H5S_NULL))
        wrongKind(*h, name, m, "a text");
    const QStringList texts = readAttrStrings(*h, name, m);
    return texts.isEmpty() ? QString() : texts.front();
}

qint64 Attributes::readInt(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    // The count is tested, not the space class, so an array of one integer is accepted.
    // Floating-point numbers and booleans are refused, even when they hold a whole number.
    if (!isInteger(m.dtype) || m.points != 1)
        wrongKind(*h, name, m, "an integer");
    // Read as unsigned first, because a conversion to signed would clip silently:
    // 9223372036854775808 would come back as 9223372036854775807 instead of being reported.
    if (m.dtype == DType::UInt64) {
        std::uint64_t u = 0;
        readElements(*h, name, m, DType::UInt64, &u);
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw FormatError(QStringLiteral("%1 holds %2, beyond a 64-bit integer").arg(attrWhere(*h, name)).arg(u));
        return qint64(u);
    }
    std::int64_t v = 0;
    readElements(*h, name, m, DType::Int64, &v);
    return v;
}

// Integers are accepted as well; those beyond 2^53 may be rounded, so 9007199254740993 reads as
// 9007199254740992.
double Attributes::readDouble(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    if (!isNumeric(m.dtype) || m.points != 1)
        wrongKind(*h, name, m, "a number");
    double v = 0;
    readElements(*h, name, m, DType::Float64, &v);
    return v;
}

bool Attributes::readBool(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    if (m.points != 1 || !(m.dtype == DType::Bool || isInteger(m.dtype)))
        wrongKind(*h, name, m, "a boolean");
    if (m.dtype == DType::Bool) {
        unsigned char b = 0;
        readElements(*h, name, m, DType::UInt8, &b);
        return b != 0;
    }
    // Any integer but 0 is true, -3 included. Large unsigned values need no path of their own as
    // in readInt: clipped to the signed maximum they are still not 0.
    std::int64_t v = 0;
    readElements(*h, name, m, DType::Int64, &v);
    return v != 0;
}

QStringList Attributes::readTexts(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    if (!isText(m.dtype))
        wrongKind(*h, name, m, "a list of texts");
    // A null space is not scalar and takes this path too, with a count of 0.
    if (!m.scalar())
        return readAttrStrings(*h, name, m);
    // A JSON list of texts.
    const QStringList one = readAttrStrings(*h, name, m);
    // The text is parsed whether or not it is marked, so a JSON list stored as an ordinary text
    // can be read too. One element that is not a text fails the whole call.
    const Value v = parseJson(*h, name, one.isEmpty() ? QString() : one.front());
    QStringList out;
    if (v.isList()) {
        for (const Value &e : v.toList()) {
            if (!e.isText())
                throw FormatError(QStringLiteral("%1 holds a list with a %2, not only texts")
                                      .arg(attrWhere(*h, name), QLatin1String(e.typeName())));
            out << e.toString();
        }
        return out;
    }
    wrongKind(*h, name, m, "a list of texts");
}

void Attributes::readArrayRaw(const QString &name, DType type, void *out, size_t count) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    // The count must match exactly, because readElements writes m.points elements into out
    // whatever its size.
    if (m.points != count)
        throw ValueError(QStringLiteral("a buffer of %1 elements for %2, which has %3")
                             .arg(QString::number(count), attrWhere(*h, name), QString::number(m.points)));
    readElements(*h, name, m, type, out);
}

std::uint64_t Attributes::elementCount(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    // Meant for sizing a buffer before readArrayRaw, so the count the file claims is checked
    // first, at 8 bytes an element: 1000 points are checked as 8000 bytes. The product is taken in
    // double, where it cannot wrap around.
    checkAllocation(double(m.points) * 8.0, attrWhere(*h, name));
    return m.points;
}

bool Attributes::isAsciiText(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    const AttrMeta m = openAttr(*h, name);
    // Only fixed-length texts qualify; a variable-length text gives false whatever its character
    // set.
    return m.dtype == DType::Text && H5Tget_cset(m.type) == H5T_CSET_ASCII;
}

Record Attributes::readRecord(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    // A null space is refused here, unlike in readText. The JSON need not be marked, but its
    // outermost value must be a record.
    if (!isText(m.dtype) || !m.scalar())
        wrongKind(*h, name, m, "a record (JSON text)");
    const QStringList one = readAttrStrings(*h, name, m);
    const Value v = parseJson(*h, name, one.isEmpty() ? QString() : one.front());
    if (!v.isRecord())
        throw FormatError(QStringLiteral("%1 holds a JSON %2, not a record")
                              .arg(attrWhere(*h, name), QLatin1String(v.typeName())));
    return v.toRecord();
}

List Attributes::readList(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    // A single text is taken as JSON, marked or not. This has to come before readValue, which
    // would return an unmarked one as a plain text.
    if (isText(m.dtype) && m.scalar()) {
        const QStringList one = readAttrStrings(*h, name, m);
        const Value v = parseJson(*h, name, one.isEmpty() ? QString() : one.front());
        if (!v.isList())
            throw FormatError(QStringLiteral("%1 holds a JSON %2, not a list")
                                  .arg(attrWhere(*h, name), QLatin1String(v.typeName())));
        return v.toList();
    }
    if (m.scalar())
        wrongKind(*h, name, m, "a list");
    // readValue opens the attribute anew and takes the lock once more. Floating-point arrays come
    // back from it as an array of doubles and are turned into a list element by element below; a
    // null space gives neither form and ends in wrongKind.
    const Value v = readValue(name);
    if (v.isList())
        return v.toList();
    if (v.isArray()) {
        List out;
        out.reserve(v.toArray().size());
        for (double d : v.toArray())
            out.emplace_back(d);
        return out;
    }
    wrongKind(*h, name, m, "a list");
}

// The result follows from the stored type and shape: a scalar gives a single value, anything with
// dimensions a list or an array, even with one element.
Value Attributes::readValue(const QString &name) const
{
    auto h = valid(owner_, "node");
    auto lock = lockLibrary();
    AttrMeta m = openAttr(*h, name);
    const QString whereText = attrWhere(*h, name);
    if (m.spaceClass == H5S_NULL)
        return isText(m.dtype) ? Value(QString()) : Value();
    // Done before the vectors below are sized from a count that comes out of the file.
    checkAllocation(double(m.points) * 8.0, whereText);
    const size_t n = size_t(m.points);

    if (isText(m.dtype)) {
        const QStringList texts = readAttrStrings(*h, name, m);
        if (m.scalar()) {
            const QString text = texts.isEmpty() ? QString() : texts.front();
            // Only the mark decides: a text such as [1, 2] stored by writeText comes back as that
            // text, not as a list.
            return isMarkedJson(m) ? parseJson(*h, name, text) : Value(text);
        }
        return Value(texts);
    }
    if (m.dtype == DType::Bool) {
        // Bytes rather than std::vector<bool>, which is packed and has no buffer to read into.
        std::vector<unsigned char> b(n);
        readElements(*h, name, m, DType::UInt8, b.data());
        // A scalar space has exactly one point, so front() exists here and in the scalar branches
        // below.
        if (m.scalar())
            return Value(b.front() != 0);
        List out;
        for (unsigned char x : b)
            out.emplace_back(x != 0);
        return Value(std::move(out));
    }
    if (m.dtype == DType::Float32 || m.dtype == DType::Float64) {
        NumArray d(n);
        readElements(*h, name, m, DType::Float64, d.data());
        return m.scalar() ? Value(d.front()) : Value(std::move(d));
    }
    // Integers become a list of integer values rather than an array of doubles, which could not
    // hold every one beyond 2^53 exactly.
    if (isInteger(m.dtype)) {
        List out;
        out.reserve(n);
        if (m.dtype == DType::UInt64) {
            std::vector<std::uint64_t> u(n);
            readElements(*h, name, m, DType::UInt64, u.data());
            // Values above the signed 64-bit maximum become doubles and may be rounded:
            // 18446744073709551615 turns into 18446744073709551616. readInt throws for the same
            // value.
            for (std::uint64_t x : u)
                out.push_back(x > std::uint64_t(std::numeric_limits<qint64>::max()) ? Value(double(x))
                                                                                   : Value(qint64(x)));
        } else {
            std::vector<std::int64_t> v(n);
            readElements(*h, name, m, DType::Int64, v.data());
            for (std::int64_t x : v)
                out.emplace_back(qint64(x));
        }
        if (m.scalar())
            return out.front();
        return Value(std::move(out));
    }
    throw FormatError(QStringLiteral("%1 has a type this reader does not know").arg(whereText));
}

} // namespace velmora::h5
