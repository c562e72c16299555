// Reader of Excel 97-2003 workbooks (.xls): the compound-file container (sectors,
// FAT, mini stream, directory) and the BIFF8 records of the "Workbook" stream.
//
// Every sector number, chain, record length and string length is checked against
// the bytes present; chains are followed at most as many steps as the file has
// sectors, so a broken or hostile file ends in FormatError, never in a read outside
// the file, a loop or an allocation beyond the file's size.
#include "tabular/excel.h"
#include "tabular/xlscells.h"

#include "core/errors.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <map>

namespace velmora::tabular {

namespace {

using frame::Scalar;

// Bytes become cells in two stages. The container first rebuilds the "Workbook" stream from its
// scattered sectors; the record reader then walks that stream as a sequence of id, length and
// data. The book's constructor reads the workbook-wide records once, up to their end mark, and
// keeps shared strings, number formats, the date base and each worksheet's start. A call for a
// sheet begins at that start, reads its records afresh and resolves them against these tables,
// which therefore have to be filled first. Damage in the container or globals shows on opening,
// damage in a sheet's records only when that sheet is asked for.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

[[noreturn]] void broken(const QString &why) { throw FormatError(QStringLiteral("broken .xls file: %1").arg(why)); }

// The bounds check goes before the copy, so callers may pass offsets computed from file data.
// memcpy is used because fields lie at arbitrary, often unaligned offsets; the bytes are taken in
// the machine's own order, which fits the format's little-endian fields on a little-endian
// machine.
template <class T> T load(const QByteArray &b, qint64 off)
{
    if (off < 0 || off + qint64(sizeof(T)) > b.size())
        broken(QStringLiteral("a field lies beyond the end of its block"));
    T v;
    std::memcpy(&v, b.constData() + off, sizeof(T));
    return v;
}

// ---- the compound-file container ------------------------------------------------

class Container {
public:
    // The steps depend on each other: the FAT has to be complete before any chain can be followed,
    // and the directory has to be read before its first entry can give the mini stream.
    explicit Container(QByteArray file) : f_(std::move(file))
    {
        if (f_.size() < 512 || std::memcmp(f_.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            broken(QStringLiteral("no compound-file signature"));
        const int shift = load<std::uint16_t>(f_, 0x1E);
        if (shift != 9 && shift != 12)
            broken(QStringLiteral("sector size 2^%1").arg(shift));
        if (load<std::uint16_t>(f_, 0x20) != 6)
            broken(QStringLiteral("mini sector size"));
        sector_ = qint64(1) << shift;
        // Sectors after the header, which takes up one sector's room, with a short last one
        // counted. A file of 2000 bytes with 512-byte sectors gives 1999 / 512 = 3, the third
        // holding 464 bytes. This count also bounds the chain walks.
        sectors_ = (f_.size() - sector_ + sector_ - 1) / sector_;
        cutoff_ = load<std::uint32_t>(f_, 0x38);
        // FAT sectors: 109 in the header, the rest in the DIFAT chain.
        const std::uint32_t nFat = load<std::uint32_t>(f_, 0x2C);
        // Keeps the list of FAT sectors and the reserve below in proportion to the file's real
        // size, whatever the header claims.
        if (nFat > std::uint64_t(sectors_))
            broken(QStringLiteral("more FAT sectors than the file holds"));
        std::vector<std::uint32_t> fatSectors;
        for (int i = 0; i < 109 && fatSectors.size() < nFat; ++i)
            fatSectors.push_back(load<std::uint32_t>(f_, 0x4C + 4 * i));
        std::uint32_t difat = load<std::uint32_t>(f_, 0x44);
        qint64 steps = 0;
        // The last number of each DIFAT sector links to the next one, so a 512-byte sector lists
        // 127 FAT sectors. With 240 of them, 109 come from the header, 127 from the first DIFAT
        // sector and 4 from the second.
        while (fatSectors.size() < nFat && difat != kEndOfChain && difat != kFreeSector) {
            if (++steps > sectors_)
                broken(QStringLiteral("DIFAT chain loops"));
            const QByteArray s = sector(difat);
            const qint64 per = sector_ / 4 - 1;
            for (qint64 i = 0; i < per && fatSectors.size() < nFat; ++i)
                fatSectors.push_back(load<std::uint32_t>(s, 4 * i));
            difat = load<std::uint32_t>(s, 4 * per);
        }
        if (fatSectors.size() < nFat)
            broken(QStringLiteral("FAT sectors missing"));
        fat_.reserve(size_t(nFat) * size_t(sector_ / 4));
        // The order of the sectors matters: a sector's number is its index in the joined table,
        // and the entry found there is the number of the next sector in its chain.
        for (std::uint32_t s : fatSectors) {
            const QByteArray b = sector(s);
            for (qint64 i = 0; i < sector_ / 4; ++i)
                fat_.push_back(load<std::uint32_t>(b, 4 * i));
        }
        // The length is not known here, so -1 makes the chain run to its end mark.
        directory_ = chain(load<std::uint32_t>(f_, 0x30), fat_, -1);
        const QByteArray miniFat = chain(load<std::uint32_t>(f_, 0x3C), fat_, -1);
        for (qint64 i = 0; i + 4 <= miniFat.size(); i += 4)
            miniFat_.push_back(load<std::uint32_t>(miniFat, i));
        if (directory_.size() < 128)
            broken(QStringLiteral("no directory"));
        // The root entry holds the mini stream.
        miniStream_ = chain(load<std::uint32_t>(directory_, 116), fat_, qint64(load<std::uint32_t>(directory_, 120)));
    }

    // The stream of a directory entry by name (nothing when there is none).
    std::optional<QByteArray> stream(const QString &name) const
    {
        // Entries are scanned in storage order, 128 bytes each, without using the directory's tree
        // links; the first stream with a matching name wins.
        for (qint64 e = 0; e + 128 <= directory_.size(); e += 128) {
            const int len = load<std::uint16_t>(directory_, e + 64);
            // Type 2 is a stream. The name field has room for 64 bytes, so the length limits keep
            // the read below inside the entry.
            if (load<std::uint8_t>(directory_, e + 66) != 2 || len < 2 || len > 64)
                continue;
            // The stored length is in bytes and includes the terminating null: "Workbook" has 18,
            // and 18 / 2 - 1 gives its 8 characters.
            const QString n = QString::fromUtf16(reinterpret_cast<const char16_t *>(directory_.constData() + e), len / 2 - 1);
            if (n.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const std::uint32_t start = load<std::uint32_t>(directory_, e + 116);
            const qint64 size = qint64(load<std::uint32_t>(directory_, e + 120));
            // Streams below the cutoff lie in 64-byte mini sectors, numbered by the mini FAT. The
            // start number means something else in each case, so the choice has to be made before
            // the chain is followed.
            if (size < qint64(cutoff_))
                return miniChain(start, size);
            return chain(start, fat_, size);
        }
        return std::nullopt;
    }

private:
    QByteArray sector(std::uint32_t n) const
    {
        // The header occupies the place before sector 0, hence the + 1: with 512-byte sectors,
        // sector 0 starts at byte 512.
        const qint64 off = (qint64(n) + 1) * sector_;
        if (qint64(n) >= sectors_ || off >= f_.size())
            broken(QStringLiteral("sector %1 beyond the end of the file").arg(n));
        return f_.mid(off, sector_);   // a final sector may be short; its missing bytes are not read
    }

    // The sectors of a chain joined; `size` (when known) cuts the result and bounds
    // the steps taken.
    QByteArray chain(std::uint32_t start, const std::vector<std::uint32_t> &fat, qint64 size) const
    {
        QByteArray out;
        std::uint32_t s = start;
        qint64 steps = 0;
        while (s != kEndOfChain && s != kFreeSector) {
            // A chain without a loop cannot be longer than the number of sectors, so one step more
            // proves a loop. The test against the FAT's size also stops reserved numbers other
            // than the two end marks.
            if (++steps > sectors_ || s >= fat.size())
                broken(QStringLiteral("a sector chain leaves the FAT or loops"));
            out += sector(s);
            if (size >= 0 && out.size() >= size)
                break;
            s = fat[s];
        }
        // Whole sectors were joined, so a stream of 5000 bytes arrives as 5120 and is cut. A chain
        // that ended too early is an error and is not padded.
        if (size >= 0) {
            if (out.size() < size)
                broken(QStringLiteral("a stream is shorter than its directory entry says"));
            out.truncate(qsizetype(size));
        }
        return out;
    }

    // Unlike chain(), the size is always known here and drives the loop, so an empty stream
    // returns at once without looking at its start number. A stream of 100 bytes takes two mini
    // sectors and is cut from 128 bytes.
    QByteArray miniChain(std::uint32_t start, qint64 size) const
    {
        QByteArray out;
        std::uint32_t s = start;
        qint64 steps = 0;
        while (out.size() < size) {
            // A free-sector mark is caught by the size test, being larger than any index in the
            // table.
            if (s == kEndOfChain || s >= miniFat_.size() || ++steps > qint64(miniFat_.size()))
                broken(QStringLiteral("a mini-stream chain leaves the mini FAT or loops"));
            const qint64 off = qint64(s) * 64;
            if (off + 64 > miniStream_.size())
                broken(QStringLiteral("a mini sector beyond the mini stream"));
            out += miniStream_.mid(off, 64);
            s = miniFat_[s];
        }
        out.truncate(qsizetype(size));
        return out;
    }

    QByteArray f_;
    qint64 sector_ = 512, sectors_ = 0;
    std::uint32_t cutoff_ = 4096;
    std::vector<std::uint32_t> fat_, miniFat_;
    QByteArray directory_, miniStream_;
};

// ---- BIFF8 records ----------------------------------------------------------------------

struct Record {
    std::uint16_t id = 0;
    QByteArray data;                       // the record and its CONTINUE records joined
    std::vector<qint64> continueAt;        // where each CONTINUE began in data
};

// Walks the records from a given offset. It keeps a reference to the stream, which must outlive
// it. Fewer than four bytes left count as the end, while a record whose length overruns the stream
// is an error.
class Records {
public:
    Records(const QByteArray &s, qint64 pos) : s_(s), pos_(pos) {}
    bool next(Record &r)
    {
        if (pos_ + 4 > s_.size())
            return false;
        r.id = load<std::uint16_t>(s_, pos_);
        const std::uint16_t len = load<std::uint16_t>(s_, pos_ + 2);
        if (pos_ + 4 + len > s_.size())
            broken(QStringLiteral("a record runs past the end of the stream"));
        r.data = s_.mid(pos_ + 4, len);
        r.continueAt.clear();
        pos_ += 4 + len;
        // Continuations are joined here, so callers do not meet them as records of their own. The
        // joins are noted because strings carry an extra flags byte there: after a record of 8224
        // bytes with one continuation, continueAt holds 8224.
        while (pos_ + 4 <= s_.size() && load<std::uint16_t>(s_, pos_) == 0x3C) {
            const std::uint16_t clen = load<std::uint16_t>(s_, pos_ + 2);
            if (pos_ + 4 + clen > s_.size())
                broken(QStringLiteral("a record runs past the end of the stream"));
            r.continueAt.push_back(r.data.size());
            r.data += s_.mid(pos_ + 4, clen);
            pos_ += 4 + clen;
        }
        return true;
    }

private:
    const QByteArray &s_;
    qint64 pos_;
};

// Unicode strings of BIFF8: a character count, a flags byte (16-bit characters,
// rich-text runs, extended data), the characters; a string split by a CONTINUE
// record starts again with a flags byte there.
class StringReader {
public:
    // Holds a reference to the record, so calling Records::next on that record makes the reader
    // stale.
    explicit StringReader(const Record &r) : r_(r) {}
    // Callers set this past the record's fixed fields; each read leaves it just after the string,
    // so consecutive strings can be read in a row.
    qint64 pos = 0;

    // shortCount selects a one-byte character count, as sheet names have, instead of two bytes.
    // The count is of characters, not bytes.
    QString read(bool shortCount)
    {
        const int count = shortCount ? load<std::uint8_t>(r_.data, pos) : load<std::uint16_t>(r_.data, pos);
        pos += shortCount ? 1 : 2;
        std::uint8_t flags = load<std::uint8_t>(r_.data, pos++);
        qint64 runs = 0, ext = 0;
        if (flags & 0x08) {
            runs = load<std::uint16_t>(r_.data, pos);
            pos += 2;
        }
        if (flags & 0x04) {
            ext = load<std::uint32_t>(r_.data, pos);
            pos += 4;
        }
        QString out;
        int left = count;
        // Character data that reaches the end of a record goes on in the next
        // CONTINUE record, which starts with a flags byte of its own.
        auto atBoundary = [this] { return std::find(r_.continueAt.begin(), r_.continueAt.end(), pos) != r_.continueAt.end(); };
        while (left > 0) {
            // The new flags byte replaces the old one, so the character width can change within a
            // string. Ten characters may come as 4 narrow ones before the join and 6 wide ones, 12
            // bytes, after it.
            if (atBoundary())
                flags = load<std::uint8_t>(r_.data, pos++);
            const qint64 end = segmentEnd();
            const bool wide = flags & 0x01;
            const int take = int(std::min<qint64>(left, (end - pos) / (wide ? 2 : 1)));
            // Reached at the end of the data, or when a single byte is left where a wide character
            // needs two. Without this stop the loop would make no progress.
            if (take <= 0)
                broken(QStringLiteral("a string runs past its record"));
            if (wide)
                out += QString::fromUtf16(reinterpret_cast<const char16_t *>(r_.data.constData() + pos), take);
            else
                out += QString::fromLatin1(r_.data.constData() + pos, take);
            pos += qint64(take) * (wide ? 2 : 1);
            left -= take;
        }
        // Formatting runs (4 bytes each) and extended data follow the characters. They are
        // skipped, not read, but must be counted or the next string would start in the wrong
        // place.
        pos += runs * 4 + ext;
        if (pos > r_.data.size())
            broken(QStringLiteral("a string runs past its record"));
        return out;
    }

private:
    // The next join strictly after pos, or the end of the data. A join at pos itself has already
    // been passed by reading its flags byte.
    qint64 segmentEnd() const
    {
        for (qint64 c : r_.continueAt)
            if (c > pos)
                return c;
        return r_.data.size();
    }
    const Record &r_;
};

// Unpacks a number squeezed into 32 bits. Bit 1 tells a signed 30-bit integer from the top 30 bits
// of a double, and bit 0 asks for division by 100. For example 49383 is 12345 * 4 + 3, thus 12345
// / 100 = 123.45, while 0x3FF00000 is the double 1.0.
double rkValue(std::uint32_t rk)
{
    double v;
    if (rk & 2) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100.0 : v;
}

// Keeps the Workbook stream and the global tables; the container is dropped after construction.
// names_ and positions_ run in parallel, one entry for each worksheet.
class XlsBook final : public Workbook {
public:
    explicit XlsBook(QByteArray file)
    {
        const Container c(std::move(file));
        auto wb = c.stream(QStringLiteral("Workbook"));
        if (!wb) {
            // The older format keeps its records in a stream named "Book"; looking for it lets the
            // user get a helpful message instead of a report of damage.
            if (c.stream(QStringLiteral("Book")))
                throw FormatError(QStringLiteral("Excel 5.0/95 workbooks are not read; save the file as Excel 97-2003 or later"));
            broken(QStringLiteral("no Workbook stream"));
        }
        stream_ = std::move(*wb);
        readGlobals();
    }

    QStringList sheetNames() const override { return names_; }

    CellRows sheet(int index) const override
    {
        if (index < 0 || index >= names_.size())
            throw IndexError(QStringLiteral("worksheet index %1 out of range").arg(index));
        // Cells are gathered sparsely first, as the extent is known only at the end and records
        // need not come in order. A second value for the same cell replaces the first and is not
        // counted again.
        std::map<std::int64_t, std::map<std::int64_t, Scalar>> cells;
        std::int64_t count = 0, maxRow = -1, maxCol = -1;
        auto put = [&](std::int64_t r, std::int64_t col, Scalar v) {
            // Empty values do not widen the extent, so they cannot add trailing rows.
            if (v.isNone())
                return;
            if (!cells[r].count(col))
                ++count;
            cells[r][col] = std::move(v);
            maxRow = std::max(maxRow, r);
            maxCol = std::max(maxCol, col);
        };
        Records recs(stream_, positions_[size_t(index)]);
        Record r;
        if (!recs.next(r) || r.id != 0x809)
            broken(QStringLiteral("worksheet %1 does not start with a BOF record").arg(names_[index]));
        bool pendingString = false;
        std::int64_t stringRow = 0, stringCol = 0;
        while (recs.next(r)) {
            if (r.id == 0x0A)
                break;
            const QByteArray &d = r.data;
            switch (r.id) {
            case 0x203:   // NUMBER
                put(load<std::uint16_t>(d, 0), load<std::uint16_t>(d, 2), numberCell(load<double>(d, 6), load<std::uint16_t>(d, 4)));
                break;
            case 0x27E:   // RK
                put(load<std::uint16_t>(d, 0), load<std::uint16_t>(d, 2), numberCell(rkValue(load<std::uint32_t>(d, 6)), load<std::uint16_t>(d, 4)));
                break;
            case 0xBD: {   // MULRK
                const int row = load<std::uint16_t>(d, 0);
                const int first = load<std::uint16_t>(d, 2);
                // The 6 bytes taken off are the row, the first column and the last column; each
                // cell is a 2-byte format index and a 4-byte number. For 24 bytes n is 3, and cell
                // k = 1 has its format at 10 and its number at 12.
                const qint64 n = (d.size() - 6) / 6;
                for (qint64 k = 0; k < n; ++k)
                    put(row, first + k, numberCell(rkValue(load<std::uint32_t>(d, 4 + 6 * k + 2)), load<std::uint16_t>(d, 4 + 6 * k)));
                break;
            }
            case 0xFD: {   // LABELSST
                const std::uint32_t i = load<std::uint32_t>(d, 6);
                if (i >= std::uint32_t(sst_.size()))
                    broken(QStringLiteral("shared string %1 does not exist").arg(i));
                put(load<std::uint16_t>(d, 0), load<std::uint16_t>(d, 2), Scalar(sst_[qsizetype(i)]));
                break;
            }
            case 0x204:   // LABEL
            case 0xD6: {  // RSTRING
                StringReader sr(r);
                sr.pos = 6;
                put(load<std::uint16_t>(d, 0), load<std::uint16_t>(d, 2), Scalar(sr.read(false)));
                break;
            }
            case 0x205: {   // BOOLERR
                // Byte 7 says whether byte 6 is an error code or a truth value.
                const bool error = load<std::uint8_t>(d, 7);
                put(load<std::uint16_t>(d, 0), load<std::uint16_t>(d, 2),
                    error ? Scalar::nan() : Scalar(bool(load<std::uint8_t>(d, 6))));
                break;
            }
            case 0x06: {   // FORMULA: its cached result
                const std::int64_t row = load<std::uint16_t>(d, 0), col = load<std::uint16_t>(d, 2);
                // The result fills bytes 6 to 13. When its last two bytes are 0xFFFF it is not a
                // number: byte 6 then gives the kind and byte 8 the truth value or error code.
                if (load<std::uint16_t>(d, 12) == 0xFFFF) {
                    switch (load<std::uint8_t>(d, 6)) {
                    case 0:   // text in the next STRING record
                        pendingString = true;
                        stringRow = row;
                        stringCol = col;
                        break;
                    case 1: put(row, col, Scalar(bool(load<std::uint8_t>(d, 8)))); break;
                    case 2: put(row, col, Scalar::nan()); break;
                    default: put(row, col, Scalar(QString())); break;
                    }
                } else {
                    put(row, col, numberCell(load<double>(d, 6), load<std::uint16_t>(d, 4)));
                }
                break;
            }
            case 0x207:   // STRING (after a FORMULA)
                // The cell's place is remembered from the formula, since this record carries only
                // text. Other records may stand between the two; a string with no formula waiting
                // for it is ignored.
                if (pendingString) {
                    StringReader sr(r);
                    put(stringRow, stringCol, Scalar(sr.read(false)));
                    pendingString = false;
                }
                break;
            default:
                break;
            }
        }
        // Limits the dense table built below, since a few cells far apart could ask for a huge
        // one. A lone cell in row 65535, column 255 spans 16777216 places against 1000100 allowed
        // and is refused. With no cells both maxima are -1, the area is 0 and the result is an
        // empty table.
        if (maxRow >= 65536 || maxCol >= 256 || (maxRow + 1) * (maxCol + 1) > 100 * count + 1000000)
            broken(QStringLiteral("worksheet cells beyond the sheet's limits"));
        CellRows out(size_t(maxRow + 1));
        for (auto &[row, line] : cells) {
            auto &o = out[size_t(row)];
            // Each row is only as long as its own last cell requires, so rows can differ in
            // length, and rows without cells stay empty. Rows in the map hold at least one cell,
            // which rbegin() relies on.
            o.resize(size_t(line.rbegin()->first + 1));
            for (auto &[col, v] : line)
                o[size_t(col)] = std::move(v);
        }
        return out;
    }

private:
    // Dates are stored as plain numbers, and only the cell's format tells them apart. The path
    // goes from the cell's XF index to a format id, then to its code; an index outside the table
    // or an empty code leaves a number.
    Scalar numberCell(double v, std::uint16_t xf) const
    {
        if (xf < xfFormat_.size()) {
            const QString code = formatCode(xfFormat_[xf]);
            if (!code.isEmpty() && isDateFormat(code))
                return serialDate(v, date1904_, isTimedeltaFormat(code));
        }
        return numberScalar(v);
    }

    // A format defined in the workbook takes precedence over the built-in one with the same id.
    QString formatCode(int id) const
    {
        const auto it = formats_.constFind(id);
        return it != formats_.constEnd() ? *it : builtinFormat(id);
    }

    void readGlobals()
    {
        Records recs(stream_, 0);
        Record r;
        if (!recs.next(r) || r.id != 0x809 || r.data.size() < 2 || load<std::uint16_t>(r.data, 0) != 0x0600)
            throw FormatError(QStringLiteral("not an Excel 97-2003 workbook (BIFF8)"));
        while (recs.next(r)) {
            const QByteArray &d = r.data;
            switch (r.id) {
            // Stopping here matters: the sheets' own records follow in the same stream.
            case 0x0A: return;   // EOF of the globals
            case 0x22: date1904_ = load<std::uint16_t>(d, 0) == 1; break;
            case 0x41E: {
                StringReader sr(r);
                sr.pos = 2;
                formats_.insert(load<std::uint16_t>(d, 0), sr.read(false));
                break;
            }
            // Cells refer to these records by their order, so each one must add exactly one entry,
            // even if its format is of no interest.
            case 0xE0: xfFormat_.push_back(load<std::uint16_t>(d, 2)); break;
            case 0xFC: {
                StringReader sr(r);
                sr.pos = 8;
                const std::uint32_t unique = load<std::uint32_t>(d, 4);
                // The declared count is not relied on alone: the loop also ends with the data. The
                // list can then be shorter than declared, which is why sheet() checks each index
                // against its real size.
                for (std::uint32_t i = 0; i < unique && sr.pos < d.size(); ++i)
                    sst_ << sr.read(false);
                break;
            }
            case 0x85: {
                const qint64 pos = load<std::uint32_t>(d, 0);
                StringReader sr(r);
                sr.pos = 6;
                const QString name = sr.read(true);
                // Skipped sheets get no index. With a worksheet, a chart and another worksheet,
                // index 1 is the last of them.
                if (load<std::uint8_t>(d, 5) != 0)
                    break;   // chart, macro or dialog sheets hold no cells
                // Only the offset's range is tested here; whether a worksheet really begins there
                // is checked when sheet() reads its first record.
                if (pos >= stream_.size())
                    broken(QStringLiteral("worksheet %1 lies beyond the stream").arg(name));
                names_ << name;
                positions_.push_back(pos);
                break;
            }
            default: break;
            }
        }
    }

    QByteArray stream_;
    QStringList names_, sst_;
    std::vector<qint64> positions_;
    std::vector<std::uint16_t> xfFormat_;
    QHash<int, QString> formats_;
    bool date1904_ = false;
};

} // namespace

std::unique_ptr<Workbook> openXlsBuffer(const QByteArray &bytes) { return std::make_unique<XlsBook>(bytes); }

std::unique_ptr<Workbook> openXls(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw openError(path);
    return openXlsBuffer(f.readAll());
}

} // namespace velmora::tabular
