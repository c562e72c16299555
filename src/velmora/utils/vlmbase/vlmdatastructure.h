#pragma once
// The item dictionary base of the project's data items and the helpers they share.
//
// - NamedMap<T>: an insertion-ordered map from text names to objects. Replacing the
//   object of a present name keeps its place, a new name goes last, removing a name
//   drops it. Objects stay where they are while they are in the map (references to
//   them survive inserts and removals of other names).
// - VLMDict<T>: a NamedMap with the view record (which document window shows the item)
//   and the Markdown analysis log; the base of the sampled-signal file, the
//   spectrum-image file and the workbook.
// - VlmDataItem: what the project's data list and data store ask of a measurement item
//   of either kind (type tag, file information, summaries, store writer, deep copy).
// - Python's slice rules (PySlice, adjustSlice) and int() of an information value, used
//   wherever positions come from callers: nothing reads outside an array.
//
// Copy semantics of the data objects: copying an item, a sweep, a channel, a frame or a
// region shares the sample arrays and information records, as handing a Python object
// on does; deepcopy() makes an independent copy.
#include "core/errors.h"
#include "core/ndarray.h"
#include "core/pyformat.h"
#include "core/record.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace h5 {
class Dataset;
class Group;
struct Filters;
} // namespace h5

template <class T>
class NamedMap {
public:
    using Entry = std::pair<const QString, T>;
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    NamedMap() = default;
    explicit NamedMap(std::vector<std::pair<QString, T>> entries)
    {
        for (auto &e : entries)
            insert(e.first, std::move(e.second));
    }
    NamedMap(const NamedMap &o) : entries_(o.entries_) { reindex(); }
    NamedMap(NamedMap &&o) noexcept : entries_(std::move(o.entries_)) { reindex(); o.index_.clear(); }
    NamedMap &operator=(const NamedMap &o)
    {
        if (this != &o) {
            entries_ = o.entries_;
            reindex();
        }
        return *this;
    }
    NamedMap &operator=(NamedMap &&o) noexcept
    {
        if (this != &o) {
            entries_ = std::move(o.entries_);
            reindex();
            o.entries_.clear();
            o.index_.clear();
        }
        return *this;
    }
    ~NamedMap() = default;

    int size() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    bool contains(const QString &name) const { return index_.contains(name); }
    // The names in order (a new list).
    QStringList keys() const
    {
        QStringList out;
        out.reserve(qsizetype(entries_.size()));
        for (const Entry &e : entries_)
            out << e.first;
        return out;
    }

    // Lookup; KeyError naming the name when it is absent.
    T &operator[](const QString &name) { return at(name); }
    const T &operator[](const QString &name) const { return at(name); }
    T &at(const QString &name)
    {
        auto it = index_.constFind(name);
        if (it == index_.constEnd())
            throw KeyError(pyQuote(name));
        return it.value()->second;
    }
    const T &at(const QString &name) const { return const_cast<NamedMap *>(this)->at(name); }
    // The object of that name, or null.
    T *find(const QString &name)
    {
        auto it = index_.constFind(name);
        return it == index_.constEnd() ? nullptr : &it.value()->second;
    }
    const T *find(const QString &name) const { return const_cast<NamedMap *>(this)->find(name); }

    // Inserts or replaces; returns the stored object.
    T &insert(const QString &name, T value)
    {
        auto it = index_.constFind(name);
        if (it != index_.constEnd()) {
            it.value()->second = std::move(value);
            return it.value()->second;
        }
        entries_.emplace_back(name, std::move(value));
        auto last = std::prev(entries_.end());
        index_.insert(name, last);
        return last->second;
    }
    // Inserts a new name at a position (clamped to 0..size()), or replaces the object
    // of a present name where it stands; returns the stored object.
    T &insertAt(int position, const QString &name, T value)
    {
        if (T *present = find(name)) {
            *present = std::move(value);
            return *present;
        }
        auto at = entries_.begin();
        std::advance(at, std::clamp(position, 0, size()));
        auto it = entries_.emplace(at, name, std::move(value));
        index_.insert(name, it);
        return it->second;
    }
    // Moves a name to a position (clamped); KeyError when it is absent.
    void moveTo(const QString &name, int position)
    {
        auto found = index_.constFind(name);
        if (found == index_.constEnd())
            throw KeyError(pyQuote(name));
        const iterator node = found.value();
        auto at = entries_.begin();
        const int last = size() - 1;
        int target = std::clamp(position, 0, last);
        // Counted without the moving node itself.
        for (int i = 0; i < target; ++i) {
            if (at == node) ++at;
            ++at;
        }
        if (at == node) ++at;
        entries_.splice(at, entries_, node);
    }
    // The position of a name, or -1.
    int position(const QString &name) const
    {
        int i = 0;
        for (const Entry &e : entries_) {
            if (e.first == name) return i;
            ++i;
        }
        return -1;
    }
    // Removes a name; KeyError when it is absent.
    void remove(const QString &name)
    {
        auto it = index_.find(name);
        if (it == index_.end())
            throw KeyError(pyQuote(name));
        entries_.erase(it.value());
        index_.erase(it);
    }
    void clear()
    {
        entries_.clear();
        index_.clear();
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    // The first entry; IndexError when the map is empty.
    const Entry &first() const
    {
        if (entries_.empty())
            throw IndexError(QStringLiteral("list index out of range"));
        return entries_.front();
    }

private:
    void reindex()
    {
        index_.clear();
        index_.reserve(qsizetype(entries_.size()));
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            index_.insert(it->first, it);
    }
    std::list<Entry> entries_;
    QHash<QString, iterator> index_;
};

// Which document window shows an item. The two references do not own the windows and
// clear themselves when a window is destroyed.
struct ViewStatus {
    bool viewed = false;
    QPointer<QObject> widgetID;   // the document window
    QPointer<QObject> formID;     // the multiple-document sub-window holding it
};

// View record and analysis log of an item; every accessor stores exactly what it is
// given and touches nothing else.
class VLMDictBase {
public:
    ViewStatus viewstatus;
    // The Markdown analysis log; loaders set a stored log back directly.
    QString vlmlog;

    bool viewed() const { return viewstatus.viewed; }
    void setViewed(bool views) { viewstatus.viewed = views; }
    QObject *widget() const { return viewstatus.widgetID.data(); }
    void setWidget(QObject *newwidget) { viewstatus.widgetID = newwidget; }
    QObject *form() const { return viewstatus.formID.data(); }
    void setForm(QObject *newform) { viewstatus.formID = newform; }

    // Appends "\n\n" and then newstr (the separator comes before the first report too).
    void appendlog(const QString &newstr);
    void clearlog() { vlmlog.clear(); }
};

// The insertion-ordered item map with the view record and the log. Base is the class
// carrying the view record: VLMDictBase, or VlmDataItem for measurement items.
template <class T, class Base = VLMDictBase>
class VLMDict : public Base, public NamedMap<T> {
public:
    VLMDict() = default;
    explicit VLMDict(std::vector<std::pair<QString, T>> entries) : NamedMap<T>(std::move(entries)) {}
};

// Python's slice (start:stop:step) with absent bounds.
struct PySlice {
    std::optional<qint64> start;
    std::optional<qint64> stop;
    qint64 step = 1;
};
// The positions a slice selects in a sequence of `length`: start, start + step, ...,
// count of them, all inside [0, length). ValueError for step 0.
struct SliceRange {
    qint64 start = 0;
    qint64 step = 1;
    qint64 count = 0;
};
SliceRange adjustSlice(const PySlice &slice, qint64 length);
// A single position: negative counts from the end; IndexError outside [-length, length).
qint64 adjustIndex(qint64 index, qint64 length);

// Python's int() of an information value: ints as they are, floats truncated toward
// zero, booleans 0 and 1, texts spelling a decimal integer (blanks around allowed).
// ValueError for other texts, NaN and infinities; TypeError for other kinds.
qint64 pyint(const Value &v);

// Python's "{:.Nf}" of a double: fixed-point, exactly rounded from the binary value,
// whatever the C locale says; "nan", "inf", "-inf".
QString pyfixed(double value, int decimals);

// Memory-size text of a byte count: "{:.2f} GB", "{:.2f} MB", "{:.2f} KB" with powers of
// 1024, else "{} B".
QString memorysizetext(qint64 bytes);

// Reductions over every element of an array of any element type, without a converted
// copy (double accumulators). NaN elements are not skipped: one makes the result NaN.
// arraymax/arraymin raise ValueError on an empty array; arraymean/arraystd give NaN.
// arraystd is the population standard deviation (divisor n).
double arraymax(const NdArray &a);
double arraymin(const NdArray &a);
double arraymean(const NdArray &a);
double arraystd(const NdArray &a);

// An array as a contiguous, unfiltered dataset of its own element type and shape,
// written straight from its storage.
h5::Dataset createndarray(const h5::Group &group, const QString &name, const NdArray &a);
// The node of a sweep, channel, frame or region in a data store: the name itself when
// it is one path component (every name earlier stores hold), else the name with each
// "%" and "/" percent-encoded ("" is "%00", "." "%2E", ".." "%2E%2E"), so that a channel "I/pA" is one
// array and not a group "I" holding "pA". storednodetext undoes the encoding.
QString storenodename(const QString &name);
QString storednodetext(const QString &node);
// The nodes of the names of one group, in the order of the names: storenodename of each,
// except that an encoded node which another name of the group is as it stands (a channel
// "a/b" beside a channel "a%2Fb") gets "%~1", "%~2", ... appended, the encoded names
// taken in sorted order, so that every name has a node of its own. The nodes depend on
// the set of names alone, so a reader that knows the names finds the nodes the writer
// chose; names of earlier stores keep theirs.
QStringList storenodenames(const QStringList &names);
// The group or array of a listed name under parent (its node by storenodename, or the
// node given); IOError naming the name itself, what it is (`what`: "sweep", "channel",
// "frame") and the node when the store lacks it.
h5::Group storedgroup(const h5::Group &parent, const QString &name, const char *what);
h5::Dataset storeddataset(const h5::Group &parent, const QString &name, const char *what);
h5::Group storedgroup(const h5::Group &parent, const QString &name, const QString &node, const char *what);
h5::Dataset storeddataset(const h5::Group &parent, const QString &name, const QString &node, const char *what);
// A numeric or boolean dataset read whole into an array of its own element type;
// FormatError for texts and other element types.
NdArray readndarray(const h5::Dataset &dataset);

// Data stores of projects of this version number ("2.4.0" -> 240) and later list
// their items, sweeps, channels and frames; older ones are read in the order of the
// numbers in their group names.
constexpr qint64 kListedStoreVersion = 240;

// Names ordered by the whole number that follows their first `skip` characters (the
// numbered groups of older stores: "Data3", "sweep12"); when a name has no such number
// the names stay in the order given.
QStringList numericorder(const QStringList &names, int skip);

// A measurement item of either kind (sampled-signal file or spectrum-image file), as the
// project's data list and the data store see it.
class VlmDataItem : public VLMDictBase {
public:
    virtual ~VlmDataItem() = default;
    // "sampleData" or "speData".
    virtual QString vlmtype() const = 0;
    // The item's own information record (not a copy).
    virtual Record &fileinfo() = 0;
    virtual const Record &fileinfo() const = 0;
    // The write accessor: merges info into the record, keys of info added or replaced in
    // place, others kept; the record is never emptied or replaced whole.
    void fileinfo(const Record &info) { fileinfo().update(info); }
    // The same merge under its older name.
    void setFileinfo(const Record &info) { fileinfo(info); }
    // The information value under "filename"; KeyError when absent.
    Value filename() const { return fileinfo().at(QStringLiteral("filename")); }
    // Memory-size text of the sample data.
    virtual QString memusage() const = 0;
    // Number of sweeps or frames.
    virtual qint64 sweepcounts() const = 0;
    // Writes the item's part of its group in a data store (the group already holds
    // "fileinfo" and "vlmtype"); new groups get filters.
    virtual void todf(const h5::Group &itemgroup, const h5::Filters &filters) const = 0;
    // An independent copy sharing no array or record with this item.
    virtual std::unique_ptr<VlmDataItem> clone() const = 0;

protected:
    VlmDataItem() = default;
    VlmDataItem(const VlmDataItem &) = default;
    VlmDataItem &operator=(const VlmDataItem &) = default;
};

} // namespace velmora
