#include "tabular/table.h"

#include "core/errors.h"
#include "core/mappedfile.h"
#include "core/pyformat.h"
#include "frame/parallel.h"
#include "frame/reshape.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <unistd.h>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace velmora::tabular {

using frame::Column;
using frame::ColumnPtr;
using frame::Scalar;

namespace {

// The least bytes of text of one piece of the work (a thread takes up to four of them).
// Small enough that a file of a few MB is read on several threads.
constexpr std::size_t kChunkBytes = std::size_t(256) << 10;

bool trueText(const QString &s) { return s == QLatin1String("True") || s == QLatin1String("TRUE") || s == QLatin1String("true"); }
bool falseText(const QString &s) { return s == QLatin1String("False") || s == QLatin1String("FALSE") || s == QLatin1String("false"); }

// A whole integer text (sign, digits, blanks around) in the int64 range.
bool parseInt(QStringView t, std::int64_t &out)
{
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    out = t.toLongLong(&ok);
    return ok;
}

// A decimal or scientific number, "inf", "-inf", "infinity"; never "nan" (a missing
// value where missing texts count, a text where they do not).
bool parseFloat(QStringView t, double &out)
{
    const QStringView s = t.trimmed();
    if (s.isEmpty() || s.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    out = parsePyFloat(s, &ok);
    return ok;
}

// The table turned over as DataFrame.T turns it (the columns named "0", "1", ...):
// numbers of different types widen to float64 (a mend: a table of integers and floats
// came out as object columns, which pandas' df.T makes float64).
frame::DataFrame transposed(const frame::DataFrame &df)
{
    frame::DataFrame t = frame::transpose(df);
    QStringList labels;
    for (std::int64_t i = 0; i < t.cols(); ++i)
        labels << QString::number(i);
    t.setColumns(frame::Index(labels));
    return t;
}

// ---- text tokenising --------------------------------------------------------------
//
// The reader works on the UTF-8 bytes of the text in place. A first pass finds where
// every row starts (and which rows are blank) on several threads: each thread starts
// at the first row end after its share of the bytes and reads whole rows; a thread
// whose guessed start turns out to lie inside a row of the previous thread's share
// (a quoted field with line ends, a literal separator that overlaps itself) is read
// again from where that row really ends. A second pass reads the data rows again on
// several threads and parses each cell straight into its column; cells become texts
// only in the columns that end up as texts or booleans. UTF-8 is self-synchronising,
// so separators, quotes and line ends found in the bytes are the ones found in the
// decoded characters.

// The wizard's options in bytes.
struct Syntax {
    enum class Sep { Byte, Literal, Whitespace };
    Sep sep = Sep::Byte;
    std::string sepText;       // Byte and Literal
    bool eol = true;
    std::string rowText;       // a literal row separator
    std::string comment;       // the comment character (its UTF-8 bytes), empty: none
    std::array<bool, 256> special{};   // bytes that end a run of plain field bytes

    explicit Syntax(const TextOptions &o)
    {
        if (o.columnSeparator == TextOptions::ColumnSeparator::Whitespace) {
            sep = Sep::Whitespace;
        } else {
            sepText = o.columnSeparator == TextOptions::ColumnSeparator::Tab ? std::string("\t")
                                                                               : o.otherColumn.toStdString();
            sep = sepText.size() == 1 ? Sep::Byte : Sep::Literal;
        }
        eol = o.rowEndOfLine;
        if (!eol)
            rowText = o.otherRow.toStdString();
        if (!o.comment.isEmpty()) {
            // The comment is its first character.
            const qsizetype len = o.comment.size() > 1 && o.comment[0].isHighSurrogate() && o.comment[1].isLowSurrogate() ? 2 : 1;
            comment = o.comment.left(len).toStdString();
        }
        special[uchar('"')] = true;
        if (eol) {
            special[uchar('\r')] = special[uchar('\n')] = true;
        } else {
            special[uchar(rowText[0])] = true;
        }
        if (!comment.empty())
            special[uchar(comment[0])] = true;
        if (sep == Sep::Whitespace)
            special[uchar(' ')] = special[uchar('\t')] = true;
        else
            special[uchar(sepText[0])] = true;
    }
};

inline bool matchesAt(const char *t, size_t n, size_t i, const std::string &s)
{
    return n - i >= s.size() && std::memcmp(t + i, s.data(), s.size()) == 0;
}

// One row's end: the position after it, the number of fields, blank (see below) and
// open (the text ended inside a quoted field).
//
// Blank rows are those pandas' C parser skips: no field at all (an empty line, a
// comment line), or one unquoted field of nothing but blanks and tabs with no comment
// after it. A line of one quoted empty field ("") is a row of a missing value, as
// pandas reads it and as the CSV writer writes such a row (it used to be skipped, so a
// one-column table with a missing value lost that row on its way back in), and a line
// of blanks is skipped (it used to be a row that turned number columns into texts).
struct RowEnd {
    size_t next = 0;
    std::int64_t fields = 0;
    bool blank = true;
    bool open = false;
};

// Reads the row starting at `i`, calling field(j, begin, end, quoted) for each of its
// fields (the raw bytes; quoted fields still hold their quotes).
template <class Field>
RowEnd readRow(const char *t, size_t n, size_t i, const Syntax &s, Field &&field)
{
    RowEnd r;
    size_t fb = i, fe = i;
    bool quoted = false, inQuotes = false, started = false, comment = false;
    auto endField = [&] {
        if (!started)
            fb = fe = i;
        if (quoted || comment)
            r.blank = false;
        for (size_t k = fb; r.blank && k < fe; ++k)
            r.blank = t[k] == ' ' || t[k] == '\t';
        field(r.fields, fb, fe, quoted);
        ++r.fields;
        quoted = false;
        started = false;
    };
    while (i < n) {
        const char c = t[i];
        if (inQuotes) {
            const void *q = std::memchr(t + i, '"', n - i);
            if (!q) {
                i = fe = n;
                break;
            }
            i = size_t(static_cast<const char *>(q) - t);
            if (i + 1 < n && t[i + 1] == '"') {
                i += 2;
                fe = i;
                continue;
            }
            inQuotes = false;
            fe = ++i;
            continue;
        }
        if (!s.special[uchar(c)] && !comment) {
            if (!started) {
                fb = i;
                started = true;
            }
            ++i;
            while (i < n && !s.special[uchar(t[i])])
                ++i;
            fe = i;
            continue;
        }
        if (s.eol) {
            if (c == '\r') {
                i += (i + 1 < n && t[i + 1] == '\n') ? 2 : 1;
                break;
            }
            if (c == '\n') {
                ++i;
                break;
            }
        } else if (c == s.rowText[0] && matchesAt(t, n, i, s.rowText)) {
            i += s.rowText.size();
            break;
        }
        if (comment) {
            ++i;
            continue;
        }
        if (!s.comment.empty() && c == s.comment[0] && matchesAt(t, n, i, s.comment)) {
            comment = true;
            i += s.comment.size();
            continue;
        }
        if (s.sep == Syntax::Sep::Whitespace) {
            if (c == ' ' || c == '\t') {
                while (i < n && (t[i] == ' ' || t[i] == '\t'))
                    ++i;
                if (started)
                    endField();
                continue;
            }
        } else if (c == s.sepText[0] && (s.sep == Syntax::Sep::Byte || matchesAt(t, n, i, s.sepText))) {
            endField();
            i += s.sepText.size();
            continue;
        }
        if (c == '"' && !started) {
            inQuotes = quoted = started = true;
            fb = i;
            fe = ++i;
            continue;
        }
        if (!started) {
            fb = i;
            started = true;
        }
        fe = ++i;
    }
    if (started || (s.sep != Syntax::Sep::Whitespace && r.fields > 0))
        endField();
    r.open = inQuotes;
    r.next = i;
    return r;
}

// The text of a quoted field: quotes removed, a doubled quote inside standing for one.
std::string_view unquote(const char *b, const char *e, std::string &buf)
{
    // Most quoted fields hold no quote: their text is the bytes between the quotes.
    const void *next = e - b > 1 ? std::memchr(b + 1, '"', size_t(e - b - 1)) : nullptr;
    if (next == e - 1)
        return std::string_view(b + 1, size_t(e - b - 2));
    buf.clear();
    bool in = true;
    for (const char *p = b + 1; p < e; ++p) {
        if (in && *p == '"') {
            if (p + 1 < e && p[1] == '"') {
                buf += '"';
                ++p;
                continue;
            }
            in = false;
            continue;
        }
        buf += *p;
    }
    return buf;
}

size_t maxThreads()
{
    static const size_t hw = std::max(1u, std::thread::hardware_concurrency());
    return std::min<size_t>(hw, 8);
}

// Runs fn(k) for k in [0, count) on the frame library's pool when it is free, else on a
// thread per four pieces, up to maxThreads() (the calling thread one of them); either
// way each thread takes the next k when it is done with one, so that a thread the
// system holds back does not hold the others up. The exception of the first k that
// threw is rethrown once all have finished.
void runThreads(size_t count, const std::function<void(size_t)> &fn)
{
    if (count <= 1) {
        if (count == 1)
            fn(0);
        return;
    }
    std::vector<std::exception_ptr> errors(count);
    // On the frame library's threads when they are free (no threads to start and end
    // for each pass); else on threads of its own.
    const bool pooled = frame::detail::tryOnPool(count, [&](size_t k) {
        try {
            fn(k);
        } catch (...) {
            errors[k] = std::current_exception();
        }
    });
    if (pooled) {
        for (const std::exception_ptr &e : errors)
            if (e)
                std::rethrow_exception(e);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < count; k = next++) {
            try {
                fn(k);
            } catch (...) {
                errors[k] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    const size_t threads = std::min((count + 3) / 4, maxThreads());
    pool.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &th : pool)
        th.join();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

// The number of pieces to cut `bytes` into: at least `chunkBytes` each, four per thread
// at most.
size_t threadsFor(size_t bytes, size_t chunkBytes)
{
    return std::clamp<size_t>(bytes / std::max<size_t>(1, chunkBytes), 1, 4 * maxThreads());
}

// ---- cells -------------------------------------------------------------------------

// pandas' default missing-value texts of read_csv.
bool naText(std::string_view t)
{
    if (t.empty())
        return true;
    if (t.size() > 8)
        return false;
    // Every such text starts with one of these bytes.
    switch (t[0]) {
    case '#': case '-': case '1': case '<': case 'N': case 'n': break;
    default: return false;
    }
    static const std::string_view texts[] = {"#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND",
                                             "1.#QNAN", "<NA>", "N/A", "NA", "NULL", "NaN", "n/a", "nan", "null"};
    for (std::string_view s : texts)
        if (s == t)
            return true;
    return false;
}

bool boolText(std::string_view t)
{
    return t == "True" || t == "TRUE" || t == "true" || t == "False" || t == "FALSE" || t == "false";
}

bool trueBytes(std::string_view t) { return t == "True" || t == "TRUE" || t == "true"; }

// A column of truth values alone, or of truth values and missing ones; the flag of a
// missing cell in the latter.
constexpr std::uint8_t kBools = 1, kBoolsAndNa = 2, kMissingFlag = 2;

// The texts of one column read by one thread: a text that repeats becomes one shared
// QString. A column whose texts hardly repeat stops looking them up.
class TextPool {
public:
    QString text(std::string_view v)
    {
        if (!pooling_)
            return QString::fromUtf8(v.data(), qsizetype(v.size()));
        const auto it = texts_.find(v);
        if (it != texts_.end()) {
            ++hits_;
            return it->second;
        }
        QString s = QString::fromUtf8(v.data(), qsizetype(v.size()));
        if (++misses_ >= kTrial && hits_ < misses_) {
            pooling_ = false;
            texts_.clear();
        } else {
            texts_.emplace(std::string(v), s);
        }
        return s;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    static constexpr size_t kTrial = 4096;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
    size_t hits_ = 0, misses_ = 0;
    bool pooling_ = true;
};

// Only digits, signs, points and exponent letters: numbers parsed from the bytes.
// Anything else (blanks around, "inf", other characters) goes through the texts.
bool plainNumberBytes(std::string_view t)
{
    static const std::array<bool, 256> plain = [] {
        std::array<bool, 256> a{};
        for (const char c : std::string_view("0123456789+-.eE"))
            a[uchar(c)] = true;
        return a;
    }();
    for (const char c : t)
        if (!plain[uchar(c)])
            return false;
    return true;
}

bool cellInt(std::string_view t, bool plain, std::int64_t &out)
{
    if (!plain)
        return parseInt(QString::fromUtf8(t.data(), qsizetype(t.size())), out);
    const char *b = t.data(), *e = b + t.size();
    const char *p = (*b == '+' || *b == '-') ? b + 1 : b;
    if (p == e)
        return false;
    for (const char *q = p; q < e; ++q)
        if (*q < '0' || *q > '9')
            return false;
    const auto res = std::from_chars(*b == '+' ? b + 1 : b, e, out);
    return res.ec == std::errc() && res.ptr == e;
}

bool cellFloat(std::string_view t, bool plain, double &out)
{
    if (!plain)
        return parseFloat(QString::fromUtf8(t.data(), qsizetype(t.size())), out);
    // As float() parses these bytes: a sign after the '+' is no number ("+-1" used to
    // read as -1).
    const char *b = t.data(), *e = b + t.size();
    const char *start = *b == '+' ? b + 1 : b;
    if (start != b && start != e && (*start == '+' || *start == '-'))
        return false;
    // Correctly rounded, as float() reads it (kept: pandas' default parser is a unit in
    // the last place off for many 17-digit texts, which would not survive a round trip).
    const auto res = std::from_chars(start, e, out, std::chars_format::general);
    // A number beyond the range of doubles ("1e400") is inf, as float() reads it, and
    // its column stays one of numbers (kept: pandas' read_csv leaves such a column
    // texts, so one such cell would turn every number of the column into a text).
    if (res.ec == std::errc::result_out_of_range && res.ptr == e) {
        out = std::strtod(std::string(start, e).c_str(), nullptr);
        return true;
    }
    return res.ec == std::errc() && res.ptr == e;
}

// What one thread learnt of one column over its rows, in the terms of the column's
// typing: whether all its cells so far were integers (then its slots hold int64 bit
// patterns unless a missing value made them doubles), numbers, booleans, missing.
struct alignas(64) CellState {   // one cache line each: the threads write their own
    bool ints = true, floats = true, bools = true, anyNa = false, allNa = true;
    bool asDouble = false;   // the slots hold doubles
    bool negZero = false;    // an integer "-0" was read as int (it is -0.0 read as float)
    bool dead() const { return !ints && !floats && !bools; }
    // The state of a column known to hold texts.
    static CellState texts()
    {
        CellState st;
        st.ints = st.floats = st.bools = st.allNa = false;
        return st;
    }
};

inline void setBits(double &slot, std::int64_t v) { std::memcpy(&slot, &v, sizeof v); }
inline std::int64_t bits(double slot)
{
    std::int64_t v;
    std::memcpy(&v, &slot, sizeof v);
    return v;
}
void bitsToDoubles(double *cellBits, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        cellBits[i] = double(bits(cellBits[i]));
}

void typeCell(CellState &st, double *col, size_t row, size_t rangeBegin, std::string_view t)
{
    if (st.dead())
        return;
    if (naText(t)) {
        st.anyNa = true;
        if (!st.asDouble) {
            bitsToDoubles(col + rangeBegin, row - rangeBegin);
            st.asDouble = true;
        }
        col[row] = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (st.allNa)
        st.allNa = false;
    if (st.bools && !boolText(t))
        st.bools = false;
    const bool plain = plainNumberBytes(t);
    if (st.ints) {
        std::int64_t x;
        if (cellInt(t, plain, x)) {
            if (st.asDouble)
                col[row] = double(x);
            else
                setBits(col[row], x);
            if (x == 0 && t.find('-') != std::string_view::npos)
                st.negZero = true;
            return;
        }
        st.ints = false;
        if (!st.asDouble) {
            bitsToDoubles(col + rangeBegin, row - rangeBegin);
            st.asDouble = true;
        }
    }
    if (st.floats) {
        double d;
        if (cellFloat(t, plain, d))
            col[row] = d;
        else
            st.floats = false;
    }
}

struct DataRows;
struct TextTable;

// Text columns held compactly (UTF-8 texts and a 4-byte code per cell), built range by
// range on the threads of a pass over the rows: one block of texts per range and column;
// a range's codes count from its block's first entry once all blocks are known.
class CompactTexts {
public:
    // The builders of every range made here, each stored column's sized for the most
    // its range can hold (its bytes and rows: storage mapped, of which only what is
    // written takes memory) when that is not too many mappings: so the threads of the
    // pass make no blocks of their own and none grows.
    CompactTexts(const std::vector<std::uint8_t> &mask, const TextTable &tt, const DataRows &d);
    bool any() const { return stored_ > 0; }
    bool has(size_t j) const { return mask_[j] != 0; }
    // The codes of every column, made here (unwritten): the pass's threads write them.
    void size(size_t nrows)
    {
        for (size_t j = 0; j < mask_.size(); ++j)
            if (mask_[j])
                codes_[j] = frame::Array<std::int32_t>::unwritten(nrows);
    }
    // Cell `row` of column j, read by range k (which ends before row `end`).
    void cell(size_t k, size_t row, size_t end, size_t j, std::string_view v)
    {
        std::vector<frame::TextBlockBuilder> &b = builders_[k];
        codes_[j][row] = naText(v) ? -1 : b[j].add(v);
        // The range's last cell of this column: its block is done.
        if (row + 1 == end) {
            blocks_[j][k] = b[j].finish();
            if (++finished_[k] == stored_)
                std::vector<frame::TextBlockBuilder>().swap(b);
        }
    }
    ColumnPtr column(size_t j, const DataRows &d);

private:
    std::vector<std::uint8_t> mask_;
    std::vector<frame::Array<std::int32_t>> codes_;
    std::vector<std::vector<frame::TextStore::Block>> blocks_;
    std::vector<std::vector<frame::TextBlockBuilder>> builders_;
    std::vector<size_t> finished_;   // blocks each range has finished
    size_t stored_ = 0;
};

// Another program changing the bytes while they are read (a file read where the
// system keeps it): `unchanged` throws when the file changed. The passes over the
// rows ask check() as they go (at each piece of their work and every kWatchBytes a
// thread reads in it); the first thread that is told of a change throws it, and
// every other thread leaves its rows at the next one (stopped()).
class Watch {
public:
    static constexpr size_t kWatchBytes = size_t(1) << 20;
    Watch(std::function<void()> unchanged, std::function<void(detail::ReadStep)> at,
          const MappedFile *file = nullptr)
        : unchanged_(std::move(unchanged)), at_(std::move(at)), file_(file)
    {
    }
    // The bytes watched are `file`'s mapping, which can also be read apart (readApart).
    bool readsApart() const { return file_ && file_->mapsFile(); }
    // Copies the file's bytes that the mapping holds at [p, p + len) into `out`
    // without touching the mapping (see MappedFile::readAt).
    void readApart(const char *p, char *out, size_t len) const
    {
        file_->readAt(size_t(p - reinterpret_cast<const char *>(file_->bytes().data())), out, len);
    }
    // The read has come to `step` (tests change the file there).
    void step(detail::ReadStep step) const
    {
        if (at_)
            at_(step);
    }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
    void check() const
    {
        if (stopped())
            return;
        try {
            unchanged_();
        } catch (...) {
            stopped_.store(true, std::memory_order_relaxed);
            throw;
        }
    }

private:
    std::function<void()> unchanged_;
    std::function<void(detail::ReadStep)> at_;
    const MappedFile *file_ = nullptr;
    mutable std::atomic<bool> stopped_{false};
};

// The table being read: the bytes, the rows found and the data rows' span.
struct TextTable {
    const char *t = nullptr;
    size_t n = 0;
    const Syntax *syntax = nullptr;
    std::vector<std::uint64_t> starts;   // row starts, the top bit set for blank rows
    size_t chunkBytes = 0;
    const Watch *watch = nullptr;        // none: the bytes are the reader's own
    // The passes over the cells read the rows from the file in windows of their own
    // (Watch::readApart), never through the mapping.
    bool windowed = false;
    static constexpr size_t kWindowBytes = size_t(64) << 10;

    static constexpr std::uint64_t kBlank = std::uint64_t(1) << 63;
    size_t startOf(size_t rec) const { return size_t(starts[rec] & ~kBlank); }
    bool blankAt(size_t rec) const { return starts[rec] & kBlank; }
    // Where the first pass found row `rec` ending: every later reading of the row
    // stops there. Bytes that another program changed meanwhile (zeros in place of
    // a file cut short, other rows written over it) are then still read once, row
    // by row, never from each row's start to the end of the text, and a row that
    // ends before it tells the watch.
    size_t endOf(size_t rec) const { return rec + 1 < starts.size() ? startOf(rec + 1) : n; }
    template <class Field> RowEnd row(size_t rec, Field &&field) const
    {
        const size_t end = endOf(rec);
        const RowEnd r = readRow(t, end, startOf(rec), *syntax, std::forward<Field>(field));
        if (r.next != end && watch)
            watch->check();
        return r;
    }
    // Stopped or told of a change: a pass leaves its rows (see Watch).
    void check() const
    {
        if (watch)
            watch->check();
    }
    bool stopped() const { return watch && watch->stopped(); }
};

// No byte in [t, t + len) that makes a row other than one line: a quote, a carriage
// return, the comment's first byte (line ends as row ends, fields not split at blanks).
bool plainLines(const char *t, size_t len, const Syntax &s)
{
    if (!s.eol || s.sep == Syntax::Sep::Whitespace)
        return false;
    if (std::memchr(t, '"', len) || std::memchr(t, '\r', len))
        return false;
    return s.comment.empty() || !std::memchr(t, s.comment[0], len);
}

// No byte in [t, t + len) that makes a row other than its lines but quotes: line ends
// are '\n' alone, the separator is one byte, no comment character.
bool quotedLines(const char *t, size_t len, const Syntax &s)
{
    if (!s.eol || s.sep != Syntax::Sep::Byte || std::memchr(t, '\r', len))
        return false;
    return s.comment.empty() || !std::memchr(t, s.comment[0], len);
}

// Where the row from `i` ends (after its '\n', or n) in text that quotedLines accepts
// (up to the row's end): a quote opens a quoted field only as the field's first byte,
// a doubled quote inside stays inside, line ends inside quotes belong to the row.
size_t quotedRowEndBytewise(const char *t, size_t n, size_t i, char sep)
{
    bool fieldStart = true;
    while (i < n) {
        const char c = t[i];
        if (c == '\n')
            return i + 1;
        if (c == sep) {
            fieldStart = true;
            ++i;
            continue;
        }
        if (c == '"' && fieldStart) {
            ++i;
            for (;;) {
                const void *q = std::memchr(t + i, '"', n - i);
                if (!q)
                    return n;
                i = size_t(static_cast<const char *>(q) - t) + 1;
                if (i < n && t[i] == '"') {
                    ++i;
                    continue;
                }
                break;
            }
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        ++i;
    }
    return n;
}

// The same, searching for line ends and quotes instead of stepping over every byte: a
// quote opens a field when it is the row's first byte or follows a separator (the bytes
// between quoted fields are unquoted, so the byte before it tells).
size_t quotedRowEnd(const char *t, size_t n, size_t i, char sep)
{
    if (sep == '"')
        return quotedRowEndBytewise(t, n, i, sep);
    bool fieldStart = true;   // i is where a field starts
    for (;;) {
        const void *nl = std::memchr(t + i, '\n', n - i);
        const size_t end = nl ? size_t(static_cast<const char *>(nl) - t) : n;
        for (;;) {
            const void *q = i < end ? std::memchr(t + i, '"', end - i) : nullptr;
            if (!q)
                return nl ? end + 1 : n;
            const size_t p = size_t(static_cast<const char *>(q) - t);
            const bool opens = p == i ? fieldStart : t[p - 1] == sep;
            i = p + 1;
            fieldStart = false;
            if (!opens)
                continue;   // a quote inside an unquoted field is kept as it is
            for (;;) {
                const void *close = std::memchr(t + i, '"', n - i);
                if (!close)
                    return n;
                i = size_t(static_cast<const char *>(close) - t) + 1;
                if (i < n && t[i] == '"') {
                    ++i;
                    continue;
                }
                break;
            }
            if (i > end)
                break;   // the quoted field held the line end: look for the next one
        }
    }
}

// First pass: every row's start.
void findRows(TextTable &tt)
{
    const char *t = tt.t;
    const size_t n = tt.n;
    const Syntax &s = *tt.syntax;
    const size_t threads = threadsFor(n, tt.chunkBytes);
    // Guessed starts: the first row end after each share's first byte.
    std::vector<size_t> guess(threads + 1, n);
    guess[0] = 0;
    for (size_t k = 1; k < threads; ++k) {
        size_t p = std::max(n / threads * k, guess[k - 1]);
        if (s.eol) {
            while (p < n && t[p] != '\n' && t[p] != '\r')
                ++p;
            if (p < n)
                p += (t[p] == '\r' && p + 1 < n && t[p + 1] == '\n') ? 2 : 1;
        } else {
            while (p < n && !matchesAt(t, n, p, s.rowText))
                ++p;
            if (p < n)
                p += s.rowText.size();
        }
        guess[k] = p;
    }
    struct Share {
        std::vector<std::uint64_t> starts;
        size_t end = 0;
    };
    std::vector<Share> shares(threads);
    auto readShare = [&](size_t k, size_t from) {
        tt.check();
        Share &sh = shares[k];
        sh.starts.clear();
        if (tt.stopped())
            return;
        size_t i = from;
        const size_t bound = guess[k + 1];
        if (i < bound && plainLines(t + i, bound - i, s)) {
            // Without quotes, carriage returns or comments the rows are the lines; blank
            // ones are empty or start with a blank or a tab (read in full to tell).
            sh.starts.reserve((bound - i) / 32);
            while (i < bound) {
                const void *nl = std::memchr(t + i, '\n', bound - i);
                size_t next = nl ? size_t(static_cast<const char *>(nl) - t) + 1 : bound;
                bool blank = nl && next - i == 1;
                if (t[i] == ' ' || t[i] == '\t') {
                    const RowEnd r = readRow(t, n, i, s, [](std::int64_t, size_t, size_t, bool) {});
                    next = r.next;
                    blank = r.blank && r.fields <= 1;
                }
                sh.starts.push_back(std::uint64_t(i) | (blank ? TextTable::kBlank : 0));
                i = next;
            }
            sh.end = i;
            return;
        }
        if (i < bound && quotedLines(t + i, bound - i, s)) {
            // Quoted fields: only rows that run past the share's bytes, and the short
            // rows that may be blank, take the full reading.
            sh.starts.reserve((bound - i) / 32);
            while (i < bound) {
                size_t next = quotedRowEnd(t, n, i, s.sepText[0]);
                bool blank = false;
                if (next > bound || next - i <= 3 || t[i] == ' ' || t[i] == '\t') {
                    const RowEnd r = readRow(t, n, i, s, [](std::int64_t, size_t, size_t, bool) {});
                    next = r.next;
                    blank = r.blank && r.fields <= 1;
                }
                sh.starts.push_back(std::uint64_t(i) | (blank ? TextTable::kBlank : 0));
                i = next;
            }
            sh.end = std::max(i, from);
            return;
        }
        while (i < bound) {
            const RowEnd r = readRow(t, n, i, s, [](std::int64_t, size_t, size_t, bool) {});
            const bool blank = r.blank && r.fields <= 1;
            sh.starts.push_back(std::uint64_t(i) | (blank ? TextTable::kBlank : 0));
            i = r.next;
        }
        sh.end = std::max(i, from);
    };
    runThreads(threads, [&](size_t k) { readShare(k, guess[k]); });
    // A share whose guessed start is not where the previous share's rows end is read
    // again from there.
    for (size_t k = 1; k < threads; ++k)
        if (shares[k - 1].end != guess[k])
            readShare(k, shares[k - 1].end);
    tt.check();
    size_t total = 0;
    for (const Share &sh : shares)
        total += sh.starts.size();
    tt.starts.reserve(total);
    for (Share &sh : shares) {
        tt.starts.insert(tt.starts.end(), sh.starts.begin(), sh.starts.end());
        std::vector<std::uint64_t>().swap(sh.starts);
    }
}

std::vector<QString> rowTexts(const TextTable &tt, size_t rec)
{
    std::vector<QString> out;
    std::string buf;
    tt.row(rec, [&](std::int64_t, size_t b, size_t e, bool quoted) {
        const std::string_view v = quoted ? unquote(tt.t + b, tt.t + e, buf) : std::string_view(tt.t + b, e - b);
        out.push_back(v.empty() ? QString() : QString::fromUtf8(v.data(), qsizetype(v.size())));
    });
    return out;
}

// Second pass over the data rows (records [first, last), blank ones skipped).
struct DataRows {
    size_t first = 0, last = 0;
    std::vector<std::pair<size_t, size_t>> ranges;   // record ranges, one per thread
    std::vector<size_t> rowOffset;                   // data row number of each range's first row
    size_t rows = 0;
};

DataRows splitDataRows(const TextTable &tt, size_t first, size_t last)
{
    DataRows d;
    d.first = first;
    d.last = last;
    const size_t bytes = last > first ? (last < tt.starts.size() ? tt.startOf(last) : tt.n) - tt.startOf(first) : 0;
    const size_t threads = std::min(threadsFor(bytes, tt.chunkBytes), std::max<size_t>(1, last - first));
    for (size_t k = 0; k < threads; ++k)
        d.ranges.emplace_back(first + (last - first) * k / threads, first + (last - first) * (k + 1) / threads);
    d.rowOffset.resize(threads);
    for (size_t k = 0; k < threads; ++k) {
        d.rowOffset[k] = d.rows;
        for (size_t r = d.ranges[k].first; r < d.ranges[k].second; ++r)
            d.rows += !tt.blankAt(r);
    }
    return d;
}

CompactTexts::CompactTexts(const std::vector<std::uint8_t> &mask, const TextTable &tt, const DataRows &d)
    : mask_(mask), codes_(mask.size()), blocks_(mask.size()), builders_(d.ranges.size()), finished_(d.ranges.size(), 0)
{
    for (size_t j = 0; j < mask_.size(); ++j)
        if (mask_[j]) {
            blocks_[j].resize(d.ranges.size());
            ++stored_;
        }
    if (!stored_)
        return;
    const bool sized = d.ranges.size() * stored_ * 2 <= 512;
    for (size_t k = 0; k < d.ranges.size(); ++k) {
        const size_t rows = (k + 1 < d.rowOffset.size() ? d.rowOffset[k + 1] : d.rows) - d.rowOffset[k];
        const auto [first, last] = d.ranges[k];
        const size_t from = first < tt.starts.size() ? tt.startOf(first) : tt.n;
        const size_t to = last < tt.starts.size() ? tt.startOf(last) : tt.n;
        builders_[k].resize(mask_.size());
        for (size_t j = 0; j < mask_.size(); ++j) {
            if (!mask_[j])
                continue;
            if (sized)
                builders_[k][j].reserveRun(to - from, rows);
            else
                builders_[k][j].expect(rows);
        }
    }
}

ColumnPtr CompactTexts::column(size_t j, const DataRows &d)
{
    for (frame::TextStore::Block &block : blocks_[j])
        frame::TextStore::trim(block);
    auto table = std::make_shared<const frame::TextStore::Table>(std::move(blocks_[j]));
    std::int32_t *c = codes_[j].data();
    runThreads(d.ranges.size(), [&](size_t k) {
        const auto first = std::int32_t(table->firstOf(k));
        const size_t end = k + 1 < d.rowOffset.size() ? d.rowOffset[k + 1] : d.rows;
        if (first > 0)
            for (size_t i = d.rowOffset[k]; i < end; ++i)
                c[i] += c[i] < 0 ? 0 : first;
    });
    return Column::compactTexts(frame::TextStore(std::move(table), std::move(codes_[j])));
}

// Calls cell(k, row, j, text) for the first `ncols` fields of every data row (missing
// trailing fields as no text: nullptr data), range k on thread k; returns the first
// row with too many fields (record number, fields) or none.
// With `passed`, passed(k, byte) is called each time range k has gone `passStep` bytes
// further: every byte before `byte` is done with.
template <class Cell, class RangeDone = void (*)(size_t), class Passed = void (*)(size_t, size_t)>
std::optional<std::pair<size_t, std::int64_t>> forEachCell(
    const TextTable &tt, const DataRows &d, size_t ncols, const std::vector<std::uint8_t> &wanted, Cell &&cell,
    RangeDone &&rangeDone = [](size_t) {}, Passed &&passed = [](size_t, size_t) {},
    size_t passStep = std::numeric_limits<size_t>::max())
{
    std::vector<std::optional<std::pair<size_t, std::int64_t>>> wide(d.ranges.size());
    runThreads(d.ranges.size(), [&](size_t k) {
        std::string buf;
        size_t row = d.rowOffset[k];
        // With tt.windowed the rows come from `window`, which holds the text's bytes
        // from `shift` on for the records before `windowEnd`.
        std::vector<char> window;
        size_t shift = 0, windowEnd = d.ranges[k].first;
        const char *base = tt.t;
        // The watch is asked again from this byte on (never without one).
        size_t watched = tt.watch ? 0 : std::numeric_limits<size_t>::max();
        size_t pass = d.ranges[k].first < d.ranges[k].second && passStep != std::numeric_limits<size_t>::max()
                          ? tt.startOf(d.ranges[k].first) + passStep
                          : std::numeric_limits<size_t>::max();
        for (size_t rec = d.ranges[k].first; rec < d.ranges[k].second; ++rec) {
            if (tt.startOf(rec) >= watched) {
                tt.check();
                if (tt.stopped())
                    return;
                watched = tt.startOf(rec) + Watch::kWatchBytes;
            }
            if (tt.startOf(rec) >= pass) {
                passed(k, tt.startOf(rec));
                pass = tt.startOf(rec) + passStep;
            }
            if (tt.blankAt(rec))
                continue;
            if (tt.windowed && rec >= windowEnd) {
                // As many whole rows as fit the window, one at least.
                shift = tt.startOf(rec);
                windowEnd = rec + 1;
                while (windowEnd < d.ranges[k].second && tt.endOf(windowEnd) - shift <= TextTable::kWindowBytes)
                    ++windowEnd;
                window.resize(tt.endOf(windowEnd - 1) - shift);
                tt.watch->readApart(tt.t + shift, window.data(), window.size());
                base = window.data();
            }
            const size_t end = tt.endOf(rec);
            const RowEnd r = readRow(base, end - shift, tt.startOf(rec) - shift, *tt.syntax,
                                     [&](std::int64_t j, size_t b, size_t e, bool quoted) {
                if (size_t(j) >= ncols || !wanted[size_t(j)])
                    return;
                const std::string_view v = quoted ? unquote(base + b, base + e, buf) : std::string_view(base + b, e - b);
                cell(k, row, size_t(j), v.empty() ? std::string_view("", 0) : v);
            });
            if (r.next + shift != end)
                tt.check();   // the row ended before the first pass found it ending (see TextTable::endOf)
            if (size_t(r.fields) > ncols) {
                wide[k] = std::make_pair(rec, r.fields);
                return;
            }
            for (size_t j = size_t(r.fields); j < ncols; ++j)
                if (wanted[j])
                    cell(k, row, j, std::string_view());
            ++row;
        }
        rangeDone(k);
    });
    for (const auto &w : wide)
        if (w)
            return w;
    return std::nullopt;
}

// Which columns the number pass types: all but those whose first data cell already makes
// them texts.
std::vector<std::uint8_t> typedColumns(const TextTable &tt, const DataRows &d, size_t ncols)
{
    std::vector<std::uint8_t> wanted(ncols, 1);
    size_t rec = d.first;
    while (rec < d.last && tt.blankAt(rec))
        ++rec;
    if (rec == d.last)
        return wanted;
    std::string buf;
    tt.row(rec, [&](std::int64_t j, size_t b, size_t e, bool quoted) {
        if (size_t(j) >= ncols)
            return;
        const std::string_view v = quoted ? unquote(tt.t + b, tt.t + e, buf) : std::string_view(tt.t + b, e - b);
        CellState st;
        double slot = 0;
        typeCell(st, &slot, 0, 0, v.empty() ? std::string_view("", 0) : v);
        wanted[size_t(j)] = !st.dead();
    });
    return wanted;
}

// Which columns' first data cell is a truth value text (True, FALSE, ...).
std::vector<std::uint8_t> firstCellBools(const TextTable &tt, const DataRows &d, size_t ncols)
{
    std::vector<std::uint8_t> out(ncols, 0);
    size_t rec = d.first;
    while (rec < d.last && tt.blankAt(rec))
        ++rec;
    if (rec == d.last)
        return out;
    std::string buf;
    tt.row(rec, [&](std::int64_t j, size_t b, size_t e, bool quoted) {
        if (size_t(j) >= ncols)
            return;
        const std::string_view v = quoted ? unquote(tt.t + b, tt.t + e, buf) : std::string_view(tt.t + b, e - b);
        out[size_t(j)] = boolText(v);
    });
    return out;
}

// What the cells typed by the first pass make: all missing, integers, floats, or texts
// (the column is made from its texts); Reparse when ranges are to be read again
// (listed in reparse).
enum class Typed { AllNa, Ints, Floats, Texts, Reparse };

Typed typedKind(const std::vector<CellState> &states, std::vector<size_t> &reparse)
{
    bool ints = true, floats = true, anyNa = false, allNa = true, negZero = false;
    for (const CellState &st : states) {
        ints = ints && st.ints;
        floats = floats && st.floats;
        anyNa = anyNa || st.anyNa;
        allNa = allNa && st.allNa;
        negZero = negZero || st.negZero;
    }
    // A column that is no integer column is read as floats from its texts, as pandas
    // reads it, and "-0" is -0.0 there: the integers read before the first cell that
    // is none lost that sign, so a column with an integer "-0" is parsed again (it
    // used to be only where the "-0" came after such a cell, in a range of its own).
    if (negZero && !ints && floats) {
        for (size_t k = 0; k < states.size(); ++k)
            if (states[k].negZero)
                reparse.push_back(k);
        return Typed::Reparse;
    }
    if (allNa)
        return Typed::AllNa;
    if (ints && !anyNa)
        return Typed::Ints;
    if (ints || floats)
        return Typed::Floats;
    return Typed::Texts;
}

// The column of cells typed by the first pass (kind AllNa, Ints or Floats).
ColumnPtr typedColumn(Typed kind, frame::Array<double> &&cellBits, const std::vector<CellState> &states,
                      const DataRows &d)
{
    const size_t n = cellBits.size();
    // A column without rows is an object column, as read_csv gives a header alone (a
    // mend: it came as float64, so a sheet read from a header line named that type).
    if (kind == Typed::AllNa && n == 0)
        return Column::empty(frame::DType::Object);
    if (kind == Typed::AllNa)
        return Column::float64(std::vector<double>(n, std::numeric_limits<double>::quiet_NaN()));
    if (kind == Typed::Ints)
        return Column::int64(std::move(cellBits).recast<std::int64_t>()); // the slots hold the integers' bits
    runThreads(states.size(), [&](size_t k) {
        if (!states[k].asDouble) {
            const size_t end = k + 1 < d.rowOffset.size() ? d.rowOffset[k + 1] : d.rows;
            bitsToDoubles(cellBits.data() + d.rowOffset[k], end - d.rowOffset[k]);
        }
    });
    return Column::float64(std::move(cellBits));
}

// Gives the whole memory pages inside [b, e) back to the system: bytes of the text that
// no pass reads again (a copy's pages read as zeros afterwards, a mapped file's come
// back from the file).
void releasePages(const char *b, const char *e)
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t lo = (std::uintptr_t(b) + page - 1) / page * page, hi = std::uintptr_t(e) / page * page;
    if (hi > lo)
        ::madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_DONTNEED);
}

// The table of the UTF-8 text [t, t + n). With `refill` the text is the reader's own
// copy: the pages of its rows are given back as the pass over them ends (the text
// columns are made in the pass that reads the numbers, so the table's columns take
// the place of the text instead of adding to it), and `refill` puts the same bytes
// back in place for the rare column found to hold texts under a first cell that is a
// number, which is read a second time (IOError when it cannot). With `watch` the
// text is a file's bytes in place, which another program may change meanwhile.
frame::DataFrame parseBytes(const char *t, size_t n, const TextOptions &o, size_t chunkBytes,
                            const std::function<void()> &refill, const Watch *watch = nullptr)
{
    if (o.columnSeparator == TextOptions::ColumnSeparator::Other && o.otherColumn.isEmpty())
        throw ValueError(QStringLiteral("the column separator is empty"));
    if (!o.rowEndOfLine && o.otherRow.isEmpty())
        throw ValueError(QStringLiteral("the row separator is empty"));
    if (o.skipRows < 0 || o.skipFooter < 0 || (o.header && *o.header < 0))
        throw ValueError(QStringLiteral("skipRow, skipFooter and header must not be negative"));
    const Syntax syntax(o);
    TextTable tt;
    tt.t = t;
    tt.n = n;
    tt.syntax = &syntax;
    tt.chunkBytes = chunkBytes;
    tt.watch = watch;
    findRows(tt);
    // A quote left open takes the rest of the text into its field, so it can only be in
    // the last row: pandas refuses such a text, and taking it would hide every row after
    // the quote inside one cell without a word. (A quote opened in a line skipped at the
    // start takes the whole table with it, which the count of rows below tells.)
    if (tt.starts.size() > size_t(o.skipRows)
        && tt.row(tt.starts.size() - 1, [](std::int64_t, size_t, size_t, bool) {}).open)
        throw ValueError(QStringLiteral("Error tokenizing data. EOF inside string starting at row %1")
                             .arg(tt.starts.size() - 1));
    // A mapped file's pages (given back as they are read, and watched) go once its rows
    // are found: the pass over the cells takes them back from the file a piece at a time
    // and gives them back as it goes, so the whole text is not held beside the columns.
    if (refill && watch)
        releasePages(t, t + n);
    if (watch)
        watch->step(detail::ReadStep::RowsFound);
    const size_t records = tt.starts.size();

    // Lines skipped at the start count every line; blank lines go afterwards, then the
    // footer's lines.
    const size_t skip = std::min(size_t(o.skipRows), records);
    size_t nonBlank = 0;
    for (size_t r = skip; r < records; ++r)
        nonBlank += !tt.blankAt(r);
    const size_t kept = nonBlank - std::min(nonBlank, size_t(o.skipFooter));
    // The record of the k-th kept row (records when k == kept).
    auto recordOf = [&](size_t k) {
        size_t seen = 0;
        for (size_t r = skip; r < records; ++r)
            if (!tt.blankAt(r) && seen++ == k)
                return r;
        return records;
    };
    size_t endRecord = records;   // after the last kept row
    if (kept < nonBlank) {
        size_t dropped = 0;
        for (size_t r = records; r-- > skip;)
            if (!tt.blankAt(r) && ++dropped == nonBlank - kept) {
                endRecord = r;
                break;
            }
    }

    std::vector<Scalar> names;
    size_t firstKept = 0;
    if (o.header) {
        if (size_t(*o.header) >= kept) {
            if (kept == 0 && *o.header == 0)
                throw ValueError(QStringLiteral("No columns to parse from file"));
            throw ValueError(QStringLiteral("header line %1 is past the end of the table").arg(*o.header));
        }
        for (const QString &f : rowTexts(tt, recordOf(size_t(*o.header))))
            names.emplace_back(f);
        firstKept = size_t(*o.header) + 1;
    } else {
        if (kept == 0)
            throw ValueError(QStringLiteral("No columns to parse from file"));
        const size_t width = rowTexts(tt, recordOf(0)).size();
        for (size_t j = 0; j < width; ++j)
            names.emplace_back(QString::number(j));
    }
    names = dedupNames(std::move(names));
    const size_t ncols = names.size();
    const size_t firstRecord = firstKept < kept ? recordOf(firstKept) : endRecord;
    const DataRows d = splitDataRows(tt, firstRecord, std::max(firstRecord, endRecord));
    const size_t nrows = d.rows;

    // Numbers straight into their columns. A column whose first cell is a text that is
    // no number, no boolean and no missing value holds texts whatever follows: it gets
    // no number slots and is not typed.
    const std::vector<std::uint8_t> wanted = typedColumns(tt, d, ncols);
    // Text columns are held compactly while their codes fit; beyond that, as one Scalar
    // per cell. The columns that start with a text are built in the same pass as the
    // numbers, and so are the truth values of columns that start with one (kept when
    // every cell is one): only columns found to hold texts later are read again.
    const bool compact = nrows < size_t(std::numeric_limits<std::int32_t>::max());
    std::vector<std::uint8_t> early(ncols, 0), boolFirst(ncols, 0), all(ncols, 1);
    if (compact) {
        for (size_t j = 0; j < ncols; ++j)
            early[j] = !wanted[j];
        boolFirst = firstCellBools(tt, d, ncols);
    }
    CompactTexts earlyTexts(early, tt, d);
    std::vector<std::vector<std::uint8_t>> firstFlags(ncols);
    earlyTexts.size(nrows);
    for (size_t j = 0; j < ncols; ++j)
        if (boolFirst[j])
            firstFlags[j].resize(nrows);
    // A column that starts with a truth value holds truth values or texts, never
    // numbers: it gets no number slots (8 bytes a row), only its truth values.
    // Made here and first written by the threads that read their rows (the pass
    // writes every slot of a column that stays one of numbers).
    std::vector<frame::Array<double>> cellBits(ncols);
    for (size_t j = 0; j < ncols; ++j)
        if (wanted[j] && !boolFirst[j])
            cellBits[j] = frame::Array<double>::unwritten(nrows);
    std::vector<std::vector<CellState>> states(ncols, std::vector<CellState>(d.ranges.size()));
    for (size_t j = 0; j < ncols; ++j) {
        for (CellState &st : states[j]) {
            if (!wanted[j])
                st = CellState::texts();
            else if (boolFirst[j])
                st.ints = st.floats = false;
        }
    }
    auto number = [&](size_t k, size_t row, size_t j, std::string_view v) {
        if (early[j]) {
            earlyTexts.cell(k, row, k + 1 < d.rowOffset.size() ? d.rowOffset[k + 1] : d.rows, j, v);
            return;
        }
        if (boolFirst[j]) {
            CellState &st = states[j][k];
            if (naText(v)) {
                st.anyNa = true;
            } else {
                st.allNa = false;
                if (st.bools && !boolText(v))
                    st.bools = false;
            }
            firstFlags[j][row] = trueBytes(v);
            return;
        }
        typeCell(states[j][k], cellBits[j].data(), row, d.rowOffset[k], v);
    };
    const bool own = bool(refill);
    // A mapped file's rows are read apart from its mapping, a window at a time: the
    // system maps a cached file's pages 2 MiB at a time, so each thread of a pass
    // through the mapping held up to that much of the file however soon it gave its
    // pages back (with eight threads, up to the whole of a small file beside its
    // columns). What the reads of the first rows above mapped goes here.
    tt.windowed = own && compact && watch && watch->readsApart();
    if (tt.windowed)
        releasePages(t, t + n);
    // A range's bytes go once the pass is over them (the text columns are made in
    // this pass: their columns take the place of the text instead of adding to it).
    bool released = own && compact && !tt.windowed;
    // The bytes go in a few large pieces, each once the ranges before it are done (every
    // call stops the process's threads a moment, and the system takes the pages of a
    // piece back at once).
    std::mutex releasing;
    std::vector<std::uint8_t> rangeFinished(d.ranges.size(), 0);
    size_t finishedRanges = 0, releasedRanges = 0;
    const auto rangeStart = [&](size_t k) {
        if (k >= d.ranges.size())
            return tt.n;
        const size_t first = d.ranges[k].first;
        return first < tt.starts.size() ? tt.startOf(first) : tt.n;
    };
    const size_t releaseStep = std::max<size_t>(tt.n / 8, size_t(1) << 20);
    auto rangeDone = [&](size_t k) {
        const std::lock_guard lock(releasing);
        rangeFinished[k] = 1;
        while (finishedRanges < rangeFinished.size() && rangeFinished[finishedRanges])
            ++finishedRanges;
        const size_t from = rangeStart(releasedRanges), to = rangeStart(finishedRanges);
        if (to > from && (to - from >= releaseStep || finishedRanges == rangeFinished.size())) {
            releasePages(tt.t + from, tt.t + to);
            releasedRanges = finishedRanges;
        }
    };
    const auto releaseAgain = [&] {
        std::fill(rangeFinished.begin(), rangeFinished.end(), 0);
        finishedRanges = releasedRanges = 0;
    };
    // Within its range each thread gives back the pages it has passed, a piece at a time
    // (else, with every range read at once, the whole text stays until the ranges end):
    // the pages wholly after the first one of its range (which the range before may
    // still read), up to the record it is at.
    const size_t passStep = std::max<size_t>(tt.n / 64, size_t(64) << 10);
    std::vector<size_t> passedTo(d.ranges.size(), 0);
    auto rangePassed = [&](size_t k, size_t byte) {
        const size_t from = std::max(passedTo[k], rangeStart(k) + size_t(::sysconf(_SC_PAGESIZE)));
        if (byte > from) {
            releasePages(tt.t + from, tt.t + byte);
            passedTo[k] = byte / size_t(::sysconf(_SC_PAGESIZE)) * size_t(::sysconf(_SC_PAGESIZE));
        }
    };
    const std::function<void(size_t)> noRelease = [](size_t) {};
    const std::function<void(size_t, size_t)> noPass = [](size_t, size_t) {};
    if (const auto wide = forEachCell(tt, d, ncols, compact ? all : wanted, number,
                                      released ? std::function<void(size_t)>(rangeDone) : noRelease,
                                      released ? std::function<void(size_t, size_t)>(rangePassed) : noPass,
                                      released ? passStep : std::numeric_limits<size_t>::max()))
        throw ValueError(QStringLiteral("Error tokenizing data. Expected %1 fields in line %2, saw %3")
                             .arg(ncols).arg(wide->first + 1).arg(wide->second));
    if (watch)
        watch->step(detail::ReadStep::NumbersRead);

    std::vector<ColumnPtr> columns(ncols);
    std::vector<std::uint8_t> texts(ncols, 0);
    std::vector<Typed> kinds(ncols, Typed::Texts);
    std::vector<std::vector<size_t>> reparses(ncols);
    const auto allBools = [&](size_t j) {
        bool bools = true, anyNa = false;
        for (const CellState &st : states[j]) {
            bools = bools && st.bools;
            anyNa = anyNa || st.anyNa;
        }
        return bools && !anyNa;
    };
    // Columns read a second time need the text back: the ranges that read "-0" as an
    // integer after a cell that is none, and the columns of texts not made in the pass.
    bool again = false;
    for (size_t j = 0; j < ncols; ++j) {
        kinds[j] = typedKind(states[j], reparses[j]);
        again = again || kinds[j] == Typed::Reparse
                || (kinds[j] == Typed::Texts && !earlyTexts.has(j) && !(boolFirst[j] && allBools(j)));
    }
    if (again && released) {
        refill();
        released = false;
    }
    for (size_t j = 0; j < ncols; ++j) {
        std::vector<size_t> &reparse = reparses[j];
        if (kinds[j] == Typed::Reparse) {
            // The column read again, every cell as a float (see typedKind).
            std::vector<CellState> fresh(d.ranges.size());
            for (CellState &st : fresh) {
                st.ints = false;
                st.asDouble = true;
            }
            std::vector<std::uint8_t> one(ncols, 0);
            one[j] = 1;
            forEachCell(tt, d, ncols, one, [&](size_t k, size_t row, size_t, std::string_view v) {
                typeCell(fresh[k], cellBits[j].data(), row, d.rowOffset[k], v);
            });
            reparse.clear();
            states[j] = fresh;
            kinds[j] = typedKind(fresh, reparse);
        }
        texts[j] = kinds[j] == Typed::Texts;
        if (texts[j])
            cellBits[j] = {};   // the column is made from its texts
    }
    // The columns already made in the number pass.
    for (size_t j = 0; j < ncols; ++j) {
        if (!texts[j])
            continue;
        if (earlyTexts.has(j)) {
            columns[j] = earlyTexts.column(j, d);
            texts[j] = 0;
        } else if (boolFirst[j] && allBools(j)) {
            columns[j] = Column::boolean(std::move(firstFlags[j]));
            texts[j] = 0;
        }
        std::vector<std::uint8_t>().swap(firstFlags[j]);
    }
    for (size_t j = 0; j < ncols; ++j)
        if (kinds[j] != Typed::Texts)
            columns[j] = typedColumn(kinds[j], std::move(cellBits[j]), states[j], d);

    // Booleans from the cells' bytes, texts through each thread's pool of them.
    if (std::find(texts.begin(), texts.end(), 1) != texts.end()) {
        std::vector<std::uint8_t> boolColumn(ncols, 0);
        std::vector<std::vector<std::uint8_t>> flags(ncols);
        std::vector<std::vector<Scalar>> cells(ncols);
        for (size_t j = 0; j < ncols; ++j) {
            if (!texts[j])
                continue;
            bool bools = true, anyNa = false;
            for (const CellState &st : states[j]) {
                bools = bools && st.bools;
                anyNa = anyNa || st.anyNa;
            }
            // Truth values with missing ones among them are an object column of
            // truth values and NaN, as pandas gives it (they used to stay texts).
            boolColumn[j] = bools ? (anyNa ? kBoolsAndNa : kBools) : 0;
        }
        std::vector<std::uint8_t> stores(ncols, 0);
        for (size_t j = 0; j < ncols; ++j)
            stores[j] = compact && texts[j] && !boolColumn[j];
        CompactTexts late(stores, tt, d);
        // The columns sized side by side, each on a thread of its own.
        late.size(nrows);
        runThreads(ncols, [&](size_t j) {
            if (texts[j] && boolColumn[j])
                flags[j].resize(nrows, boolColumn[j] == kBoolsAndNa ? kMissingFlag : 0);
            else if (texts[j] && !compact)
                cells[j].resize(nrows);
        });
        if (compact) {
            // The last pass over the rows: a range's bytes are let go once its cells are in.
            releaseAgain();
            forEachCell(tt, d, ncols, texts, [&](size_t k, size_t row, size_t j, std::string_view v) {
                if (boolColumn[j]) {
                    flags[j][row] = boolColumn[j] == kBoolsAndNa && naText(v) ? kMissingFlag : trueBytes(v);
                    return;
                }
                late.cell(k, row, k + 1 < d.rowOffset.size() ? d.rowOffset[k + 1] : d.rows, j, v);
            }, own && !tt.windowed ? std::function<void(size_t)>(rangeDone) : noRelease);
            for (size_t j = 0; j < ncols; ++j)
                if (late.has(j))
                    columns[j] = late.column(j, d);
        } else {
            std::vector<std::vector<TextPool>> pools(d.ranges.size(), std::vector<TextPool>(ncols));
            forEachCell(tt, d, ncols, texts, [&](size_t k, size_t row, size_t j, std::string_view v) {
                if (boolColumn[j])
                    flags[j][row] = boolColumn[j] == kBoolsAndNa && naText(v) ? kMissingFlag : trueBytes(v);
                else if (naText(v))
                    cells[j][row] = Scalar::nan();
                else
                    cells[j][row] = Scalar(pools[k][j].text(v));
            });
        }
        for (size_t j = 0; j < ncols; ++j) {
            if (!texts[j] || (compact && !boolColumn[j]))
                continue;
            if (boolColumn[j] == kBoolsAndNa) {
                std::vector<Scalar> cellsOf(nrows);
                for (size_t i = 0; i < nrows; ++i)
                    cellsOf[i] = flags[j][i] == kMissingFlag ? Scalar::nan() : Scalar(bool(flags[j][i]));
                columns[j] = Column::object(std::move(cellsOf));
                continue;
            }
            columns[j] = boolColumn[j] ? Column::boolean(std::move(flags[j])) : Column::object(std::move(cells[j]));
        }
    }

    std::vector<std::pair<Scalar, frame::ColumnInput>> out;
    out.reserve(ncols);
    for (size_t j = 0; j < ncols; ++j)
        out.emplace_back(Scalar(names[j].str()), frame::ColumnInput(std::move(columns[j])));
    frame::DataFrame df = frame::DataFrame::fromColumns(out);
    if (o.transpose)
        df = transposed(df);
    return df;
}

} // namespace

std::vector<Scalar> dedupNames(std::vector<Scalar> names)
{
    std::vector<size_t> unnamed;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].isNone() || (names[i].isText() && names[i].toText().isEmpty())) {
            names[i] = Scalar(QStringLiteral("Unnamed: %1").arg(i));
            unnamed.push_back(i);
        }
    }
    // Texts and numbers are different names even when they read alike.
    auto key = [](const Scalar &s) { return (s.isText() ? QStringLiteral("t") : QStringLiteral("n")) + s.str(); };
    QHash<QString, int> present;   // how often each text stands in the header now
    for (const Scalar &s : names)
        if (s.isText())
            ++present[s.toText()];
    // Given names are numbered first, the generated "Unnamed: i" after them, and a
    // new name never takes one the header already holds.
    std::vector<size_t> order;
    for (size_t i = 0; i < names.size(); ++i)
        if (std::find(unnamed.begin(), unnamed.end(), i) == unnamed.end())
            order.push_back(i);
    order.insert(order.end(), unnamed.begin(), unnamed.end());
    QHash<QString, int> counts;
    for (size_t i : order) {
        const QString oldKey = key(names[i]);
        const QString oldText = names[i].str();
        int cur = counts.value(oldKey, 0);
        if (cur > 0) {
            QString renamed;
            while (cur > 0) {
                counts[oldKey] = cur + 1;
                renamed = QStringLiteral("%1.%2").arg(oldText).arg(cur);
                if (present.value(renamed, 0) > 0)
                    ++cur;
                else
                    cur = counts.value(QStringLiteral("t") + renamed, 0);
            }
            if (names[i].isText())
                --present[names[i].toText()];
            names[i] = Scalar(renamed);
            ++present[renamed];
        }
        counts[key(names[i])] = cur + 1;
    }
    return names;
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(bytes);
}

frame::DataFrame parseText(const QString &text, const TextOptions &o)
{
    QByteArray utf8 = text.toUtf8();
    return parseBytes(utf8.constData(), size_t(utf8.size()), o, kChunkBytes, [&] {
        const QByteArray again = text.toUtf8();
        std::memcpy(utf8.data(), again.constData(), size_t(again.size()));
    });
}

namespace detail {

frame::DataFrame parseUtf8(QByteArrayView utf8, const TextOptions &options, std::size_t chunkBytes, bool own)
{
    if (!own)
        return parseBytes(utf8.data(), size_t(utf8.size()), options, chunkBytes, {});
    // A copy of its own, given back and put back as a file's copy is.
    QByteArray copy(utf8.data(), utf8.size());
    return parseBytes(copy.constData(), size_t(copy.size()), options, chunkBytes,
                      [&] { std::memcpy(copy.data(), utf8.data(), size_t(utf8.size())); });
}

} // namespace detail

namespace {

// The bytes of a file as UTF-8 text, decoded as decodeText decodes them: valid UTF-8
// (after its byte-order mark, if any) is used as it is, anything else goes through
// the decoded text.
bool validUtf8(const QByteArray &bytes, qsizetype from)
{
    const char *p = bytes.constData() + from;
    const char *e = bytes.constData() + bytes.size();
    // ASCII eight bytes at a time up to the first other byte; the decoder checks the rest.
    while (e - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL)
            break;
        p += 8;
    }
    while (p < e && uchar(*p) < 0x80)
        ++p;
    if (p == e)
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    constexpr qsizetype kPiece = 1 << 20;
    for (; p < e; p += std::min<qsizetype>(kPiece, e - p)) {
        (void)QString(utf8(QByteArrayView(p, std::min<qsizetype>(kPiece, e - p))));
        if (utf8.hasError())
            return false;
    }
    (void)QString(utf8(QByteArrayView()));
    return !utf8.hasError();
}

} // namespace

namespace {

// The table of a file's bytes, decoded as decodeText decodes them: valid UTF-8 (after
// its byte-order mark, if any) as it is, anything else through the decoded text.
// `check` raises when the file changed while it was read; with `giveBack` the bytes
// are a mapped file's pages, given back as they are read; with `watch` they are the
// file's pages in place, watched as they are read.
frame::DataFrame parseFileText(const QByteArray &bytes, const TextOptions &options, const std::function<void()> &check,
                               bool giveBack, const QString &path, std::size_t chunkBytes, const Watch *watch)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const qsizetype from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // A second mark after the first, or bytes cut inside a character at the end, take
    // the decoder's way.
    const bool plain = !utf16 && !(from == 3 && bytes.mid(3, 3) == "\xEF\xBB\xBF") &&
                       (bytes.isEmpty() || uchar(bytes.back()) < 0x80) && validUtf8(bytes, from);
    if (plain) {
        frame::DataFrame df = parseBytes(bytes.constData() + from, size_t(bytes.size() - from), options, chunkBytes,
                                         giveBack ? std::function<void()>(check) : std::function<void()>(), watch);
        check();
        return df;
    }
    // The decoded text is the reader's own: the file is asked once it is made.
    QByteArray utf8 = decodeText(bytes).toUtf8();
    check();
    return parseBytes(utf8.constData(), size_t(utf8.size()), options, chunkBytes, [&] {
        const QByteArray again = decodeText(bytes).toUtf8();
        check();
        if (again.size() != utf8.size())
            throw IOError(QStringLiteral("cannot read %1: the file changed while it was read").arg(path));
        std::memcpy(utf8.data(), again.constData(), size_t(again.size()));
    });
}

// The same, `unchanged` (may be empty) raising when the file changed: then whatever
// the read ended in (a row with more fields than the header, no rows at all, memory
// run out) is that change.
frame::DataFrame parseFileBytes(const QByteArray &bytes, const TextOptions &options,
                                const std::function<void()> &unchanged, bool giveBack, const QString &path,
                                std::size_t chunkBytes = kChunkBytes, const Watch *watch = nullptr)
{
    const auto check = [&] {
        if (unchanged)
            unchanged();
    };
    try {
        return parseFileText(bytes, options, check, giveBack, path, chunkBytes, watch);
    } catch (...) {
        check();
        throw;
    }
}

} // namespace

frame::DataFrame readTextFile(const QString &path, const TextOptions &options)
{
    return detail::readTextFile(path, options, kChunkBytes, {});
}

frame::DataFrame readTextFile(const QString &path, const TextOptions &options,
                              const std::function<void(detail::ReadStep)> &at)
{
    return detail::readTextFile(path, options, kChunkBytes, at);
}

namespace detail {

frame::DataFrame readTextFile(const QString &path, const TextOptions &options, std::size_t chunkBytes,
                              const std::function<void(ReadStep)> &at)
{
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw openError(path);
        const QFileInfo info(path);
        if (!info.isFile() || !info.isNativePath()) {
            // A pipe, a device or one of the program's resources: read as it comes.
            return parseFileBytes(f.readAll(), options, {}, false, path, chunkBytes);
        }
    }
    // The file is read where the system keeps it (mapped, not copied): the pages of
    // the rows read are given back as the reader goes, and come back from the file
    // when a column is read a second time. Another program's change meanwhile is an
    // IOError, never a table of half the old bytes and half the new, and it is found
    // as the rows are read (Watch): the read ends in about the time it takes anyway.
    const std::shared_ptr<const MappedFile> mapped = MappedFile::open(path);
    const auto unchanged = [&] {
        if (mapped->changed())
            throw IOError(QStringLiteral("cannot read %1: %2 while it was read").arg(path, mapped->damageText()));
    };
    const Watch watch(unchanged, at, mapped.get());
    const std::span<const std::byte> span = mapped->bytes();
    // Pages of a mapping read into memory (no guard was left for it) would read as
    // zeros once given back: those stay.
    return parseFileBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(span.data()), qsizetype(span.size())),
                          options, unchanged, mapped->mapsFile(), path, chunkBytes, &watch);
}

} // namespace detail

// ---- worksheet cells ------------------------------------------------------------------

namespace {

bool emptyText(const Scalar &s) { return s.isText() && s.toText().isEmpty(); }

// pandas' typing of one worksheet column (values already as read_excel has them,
// empty cells as empty texts).
ColumnPtr typeSheetColumn(const std::vector<Scalar> &v)
{
    const size_t n = v.size();
    // Numbers, numeric texts and booleans.
    bool numeric = true, anyFloat = false, allBool = true;
    std::vector<double> fv(n);
    std::vector<std::int64_t> iv(n);
    for (size_t i = 0; i < n && numeric; ++i) {
        const Scalar &s = v[i];
        if (s.isBool()) {
            iv[i] = s.toBool();
            fv[i] = double(iv[i]);
            continue;
        }
        allBool = false;
        if (s.isInt()) {
            iv[i] = s.toInt();
            fv[i] = double(iv[i]);
        } else if (s.isFloat()) {
            fv[i] = s.toDouble();
            anyFloat = true;
        } else if (s.isText()) {
            std::int64_t x;
            double d;
            if (parseInt(s.toText(), x)) {
                iv[i] = x;
                // "-0" is -0.0 where the column is one of floats, as pandas reads it.
                fv[i] = x == 0 && s.toText().contains(QLatin1Char('-')) ? -0.0 : double(x);
            } else if (parseFloat(s.toText(), d)) {
                fv[i] = d;
                anyFloat = true;
            } else {
                numeric = false;
            }
        } else {
            numeric = false;
        }
    }
    if (numeric && n > 0) {
        if (allBool) {
            std::vector<std::uint8_t> b(n);
            for (size_t i = 0; i < n; ++i)
                b[i] = v[i].toBool();
            return Column::boolean(std::move(b));
        }
        if (anyFloat)
            return Column::float64(std::move(fv));
        return Column::int64(std::move(iv));
    }
    // Booleans and their texts.
    bool bools = n > 0;
    for (size_t i = 0; i < n && bools; ++i)
        bools = v[i].isBool() || (v[i].isText() && (trueText(v[i].toText()) || falseText(v[i].toText())));
    if (bools) {
        std::vector<std::uint8_t> b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = v[i].isBool() ? v[i].toBool() : trueText(v[i].toText());
        return Column::boolean(std::move(b));
    }
    // Dates, with empty cells as missing dates.
    bool dates = false, onlyDates = n > 0;
    for (size_t i = 0; i < n && onlyDates; ++i) {
        if (v[i].isTimestamp())
            dates = true;
        else if (!emptyText(v[i]))
            onlyDates = false;
    }
    if (dates && onlyDates) {
        std::vector<std::int64_t> ns(n);
        for (size_t i = 0; i < n; ++i)
            ns[i] = v[i].isTimestamp() ? v[i].timestampNs() : frame::NaT;
        return Column::datetime(std::move(ns));
    }
    // Each cell keeps its own value (kept: pandas' parser gives a cell that equals an
    // earlier cell of its column that earlier value, so a TRUE below a 1 reads 1).
    return Column::object(v);
}

} // namespace

frame::DataFrame sheetFrame(CellRows rows)
{
    // Empty cells are empty texts; trailing empty cells and rows go; rows are read as
    // padded to the widest one. The padding is never stored: a sheet of a few cells
    // far apart (a cell in row 60000) would otherwise take an allocation for every
    // empty row before one column is made.
    std::ptrdiff_t lastWithData = -1;
    size_t width = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto &row = rows[r];
        for (Scalar &s : row)
            if (s.isNone())
                s = Scalar(QString());
        while (!row.empty() && emptyText(row.back()))
            row.pop_back();
        if (!row.empty()) {
            lastWithData = std::ptrdiff_t(r);
            width = std::max(width, row.size());
        }
    }
    rows.resize(size_t(lastWithData + 1));
    // Blank rows before and between the cells stay rows: read_excel parses with
    // skip_blank_lines off.
    CellRows kept = std::move(rows);
    if (kept.empty())
        return frame::DataFrame();
    const Scalar empty{QString()};
    kept[0].resize(width, empty);
    std::vector<Scalar> names = kept[0];
    for (Scalar &s : names) {
        if (s.isFloat() && std::isfinite(s.toDouble()) && s.toDouble() == std::floor(s.toDouble()) &&
            std::abs(s.toDouble()) < 9.0e15)
            s = Scalar(std::int64_t(s.toDouble()));
    }
    names = dedupNames(std::move(names));
    std::vector<std::pair<Scalar, frame::ColumnInput>> columns;
    for (size_t j = 0; j < names.size(); ++j) {
        std::vector<Scalar> col;
        col.reserve(kept.size() - 1);
        for (size_t r = 1; r < kept.size(); ++r)
            col.push_back(j < kept[r].size() ? kept[r][j] : empty);
        ColumnPtr c = col.empty() ? Column::object({}) : typeSheetColumn(col);
        columns.emplace_back(names[j], frame::ColumnInput(c));
    }
    return frame::DataFrame::fromColumns(columns);
}

} // namespace velmora::tabular
