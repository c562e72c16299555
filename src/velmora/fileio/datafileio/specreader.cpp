/*
 * Decodes the header of an SPE file held whole in memory into one header record. Control enters at
 * fetchData, which reads fixed offsets through from_bytes; from version 3 on it then hands the
 * buffer to openXMLline for the XML line at the end, otherwise it reads further offsets and
 * computes the wavelength axis itself. The XML line is searched as plain text in the printable
 * form made by bytesRepr, with helpers that keep Python's find and slice rules. The overloads
 * taking a file name may also write a dump into the working folder; those taking a buffer touch no
 * file.
 */
#include "velmora/fileio/datafileio/specreader.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/mappedinput.h"
#include "core/pyformat.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "core/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cmath>
#include <cstring>

namespace velmora {

namespace {

QByteArray readWhole(const QString &filename)
{
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly))
        throw readerOpenError(filename);
    return f.readAll();
}

// The span only views the array's memory, so the array must outlive it and stay unchanged; callers
// keep the result of readWhole in a local for that reason.
std::span<const std::byte> bytesOf(const QByteArray &b) { return std::as_bytes(std::span(b.constData(), size_t(b.size()))); }

// Python's str.find: the first position or -1.
qsizetype find(const QString &s, const QString &sub) { return s.indexOf(sub); }

// Python's s[a:b] with the clamping and negative positions of slices.
QString cut(const QString &s, std::optional<qsizetype> a, std::optional<qsizetype> b = std::nullopt)
{
    const qsizetype n = s.size();
    auto fix = [n](qsizetype i) {
        // A failed find gives -1, which counts from the end here: cut("abc", nullopt, -1) is "ab",
        // and cut("abc", -1) is "c". The footer parser passes such positions on unchecked, so this
        // rule decides what a missing tag or quote yields.
        if (i < 0)
            i += n;
        return std::clamp<qsizetype>(i, 0, n);
    };
    const qsizetype from = a ? fix(*a) : 0;
    const qsizetype to = b ? fix(*b) : n;
    return to > from ? s.mid(from, to - from) : QString();
}

// Python's int() of a text.
qint64 textInt(const QString &t)
{
    bool ok = false;
    const qint64 v = t.trimmed().toLongLong(&ok);
    if (!ok)
        throw ValueError(QCoreApplication::translate("DataLoad", "invalid literal for int() with base 10: %1").arg(pyQuote(t)));
    return v;
}

double textFloat(const QString &t)
{
    bool ok = false;
    const double v = parsePyFloat(t, &ok);
    if (!ok)
        throw ValueError(QCoreApplication::translate("DataLoad", "could not convert string to float: %1").arg(pyQuote(t)));
    return v;
}

// The decoder turns malformed bytes into U+FFFD, which is then removed. The text can therefore be
// shorter than the bytes, and positions after a dropped byte move forward.
QString utf8Ignoring(const QByteArray &b)
{
    QStringDecoder d(QStringDecoder::Utf8);
    QString s = d(b);
    s.remove(QChar(0xFFFD));
    return s;
}

} // namespace

// Codes 4 and 7 are valid but have no type and give an empty optional; only codes outside 0 to 8
// throw.
std::optional<DType> to_np_type(int code)
{
    static const std::optional<DType> table[9] = {DType::Float32, DType::Int32, DType::Int16, DType::UInt16, std::nullopt,
                                                  DType::Float64, DType::UInt8, std::nullopt, DType::UInt32};
    if (code < 0 || code > 8)
        throw IndexError(QCoreApplication::translate("DataLoad", "list index out of range"));
    return table[code];
}

// A code without a type counts as 8 bytes per value.
int spe_itemsize(int code)
{
    const auto t = to_np_type(code);
    return t ? int(dtypeSize(*t)) : 8;
}

// The format is an optional count and one type letter. The count only widens the range that must
// exist; the value returned is the first one. So "32f" at offset 650 needs 128 bytes, up to 778,
// and yields the float at 650.
Value from_bytes(std::span<const std::byte> b, const QString &format, qint64 offset)
{
    if (format.isEmpty())
        throw ValueError(QStringLiteral("bad char in struct format"));
    const char type = format.back().toLatin1();
    int count = 1;
    if (format.size() > 1) {
        bool ok = false;
        count = format.left(format.size() - 1).toInt(&ok);
        if (!ok || count < 1)
            throw ValueError(QStringLiteral("bad char in struct format"));
    }
    int size;
    switch (type) {
    case 'f': size = 4; break;
    case 'd': size = 8; break;
    case 'h':
    case 'H': size = 2; break;
    case 'i': size = 4; break;
    default: throw ValueError(QStringLiteral("bad char in struct format"));
    }
    const qint64 need = qint64(size) * count;
    // Comparing with the bytes left after the offset, rather than adding offset and need, keeps a
    // huge offset from overflowing the test.
    if (offset < 0 || offset > qint64(b.size()) || need > qint64(b.size()) - offset)
        throw ValueError(QCoreApplication::translate("DataLoad", "unpack_from requires a buffer of at least %1 bytes for unpacking %2 bytes at offset %3")
                             .arg(offset + need).arg(need).arg(offset));
    const std::byte *p = b.data() + offset;
    switch (type) {
    case 'f': {
        float v;
        // Offsets need not be multiples of the value's size (a double is read at 3311), so the
        // bytes are copied out instead of being read through a cast pointer.
        std::memcpy(&v, p, 4);
        return Value(double(v));
    }
    case 'd': {
        double v;
        std::memcpy(&v, p, 8);
        return Value(v);
    }
    case 'h': {
        qint16 v;
        std::memcpy(&v, p, 2);
        return Value(qint64(v));
    }
    case 'H': {
        quint16 v;
        std::memcpy(&v, p, 2);
        return Value(qint64(v));
    }
    // Only 'i' arrives here, since the first switch has already rejected other letters.
    default: {
        qint32 v;
        std::memcpy(&v, p, 4);
        return Value(qint64(v));
    }
    }
}

QByteArray from_bytes_raw(std::span<const std::byte> b, qint64 count, qint64 offset)
{
    if (offset < 0 || count < 0 || offset > qint64(b.size()) || count > qint64(b.size()) - offset)
        throw ValueError(QCoreApplication::translate("DataLoad", "unpack_from requires a buffer of at least %1 bytes").arg(offset + count));
    return QByteArray(reinterpret_cast<const char *>(b.data() + offset), qsizetype(count));
}

QString bytesRepr(std::span<const std::byte> bytes)
{
    bool apostrophe = false, dquote = false;
    for (std::byte c : bytes) {
        apostrophe = apostrophe || c == std::byte('\'');
        dquote = dquote || c == std::byte('"');
    }
    // Double quotes delimit only when the bytes hold an apostrophe and no double quote. A line
    // containing double quotes thus keeps them unescaped, which the footer searches for "> and
    // closing quotes depend on.
    const char quote = apostrophe && !dquote ? '"' : '\'';
    QString out;
    out.reserve(qsizetype(bytes.size()) + 3);
    out += QLatin1Char('b');
    out += QLatin1Char(quote);
    static const char hex[] = "0123456789abcdef";
    for (std::byte bb : bytes) {
        const auto c = static_cast<unsigned char>(bb);
        if (c == '\\' || c == static_cast<unsigned char>(quote)) {
            out += QLatin1Char('\\');
            out += QLatin1Char(char(c));
        } else if (c == '\t') {
            out += QStringLiteral("\\t");
        } else if (c == '\n') {
            out += QStringLiteral("\\n");
        } else if (c == '\r') {
            // The output stays pure ASCII, so toLatin1 loses nothing in the dump. Byte 0xE9
            // becomes the four characters \xe9.
            out += QStringLiteral("\\r");
        } else if (c < 0x20 || c >= 0x7F) {
            out += QStringLiteral("\\x");
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        } else {
            out += QLatin1Char(char(c));
        }
    }
    out += QLatin1Char(quote);
    return out;
}

// Rounds by way of decimal text, giving the double nearest to the printed number. A version stored
// as the float 2.2 widens to 2.2000000477 and comes back as 2.2.
double pyround(double x, int n)
{
    if (!std::isfinite(x))
        return x;
    return parsePyFloat(pyfixed(x, n));
}

void writeFooterDump(std::span<const std::byte> file)
{
    // One line of the dump per line of the file (a line ends after its newline byte;
    // bytes after the last one are the last line), each in its printable form.
    QByteArray dump;
    size_t start = 0;
    for (size_t i = 0; i < file.size(); ++i)
        if (file[i] == std::byte('\n')) {
            // The slice includes its newline byte, printed as the two characters \n, so the only
            // real line breaks in the dump are those added here.
            dump += bytesRepr(file.subspan(start, i + 1 - start)).toLatin1() + '\n';
            start = i + 1;
        }
    if (start < file.size()) dump += bytesRepr(file.subspan(start)).toLatin1() + '\n';
    writeFileAtomically(QDir::current().filePath(QStringLiteral("Vog_new.txt")), dump);
}

// The dump is written before parsing, so it is there even when the footer turns out to be
// unreadable.
SpeFooter openXMLline(const QString &filename)
{
    const QByteArray whole = readWhole(filename);
    writeFooterDump(bytesOf(whole));
    return openXMLline(bytesOf(whole));
}

SpeFooter openXMLline(std::span<const std::byte> file)
{
    if (file.empty())
        throw IndexError(QCoreApplication::translate("DataLoad", "list index out of range"));
    // The last line: from after the last newline before the final byte to the end.
    size_t start = file.size() - 1;
    // Starting at the final byte and testing the one before it means a newline ending the file
    // does not produce an empty last line: "a\nb\n" gives "b\n".
    while (start > 0 && file[start - 1] != std::byte('\n'))
        --start;
    QString XMLline = bytesRepr(file.subspan(start));

    SpeFooter f;
    const qsizetype startXML = find(XMLline, "<SpeFormat");
    // Without the tag only the last character is left; the width then comes out empty and textInt
    // throws ValueError.
    XMLline = cut(XMLline, startXML);

    // The offset steps over the name and the ="  after it, 7 + 2 here, as 5 + 2 does for width and
    // 6 + 2 for height. Each search takes the first match after the tag.
    const qsizetype PosVersion = find(XMLline, "version") + 9;
    f.Version = cut(XMLline, PosVersion, PosVersion + 3);

    auto upToQuote = [](const QString &s) { return cut(s, std::nullopt, find(s, "\"")); };
    f.Frame = upToQuote(cut(XMLline, find(XMLline, "Frame") + 14));
    f.Width = upToQuote(cut(XMLline, find(XMLline, "width") + 7));
    f.Height = upToQuote(cut(XMLline, find(XMLline, "height") + 8));

    QString Laser = cut(XMLline, find(XMLline, "WavelengthLaserLine"));
    // If the element is missing, these cuts end in an empty text rather than an error.
    Laser = cut(Laser, find(Laser, "\">") + 2);
    f.Laser = cut(Laser, std::nullopt, find(Laser, "<"));

    const QString Created = cut(XMLline, find(XMLline, "created") + 9);
    const qsizetype PosTime = find(Created, "T");
    f.Date = cut(Created, std::nullopt, PosTime);
    // The time runs from after the T to the first point, dropping fractions: T10:20:30.5 gives
    // 10:20:30.
    f.Time = cut(Created, PosTime + 1, find(Created, "."));

    // The blank after the name keeps longer element names such as WavelengthLaserLine from
    // matching.
    QString WaveData = cut(XMLline, find(XMLline, "<Wavelength "), find(XMLline, "</Wavelength>"));
    WaveData = cut(WaveData, find(WaveData, "\">") + 2);
    const qint64 width = textInt(f.Width);
    // Every pass appends a value: a width beyond the size of the file is no footer's.
    if (width > qint64(file.size()))
        throw ValueError(QCoreApplication::translate("DataLoad", "footer width %1 larger than the file").arg(width));
    // The list is walked from where the previous value ended instead of being cut down
    // to its rest after every value: that copy made the walk take time growing with the
    // square of the list's length (a footer of 640000 wavelengths held the window for
    // half a minute). With no comma left the rest stays as it is, and every further pass
    // takes it again.
    qsizetype at = 0;
    // Both lists grow together and end with exactly width entries: values beyond the width are
    // ignored, and "1,2" with width 3 gives 1, 2, 2.
    for (qint64 i = 0; i < width; ++i) {
        const qsizetype PosNext = WaveData.indexOf(QLatin1Char(','), at);
        const QString value = PosNext >= 0 ? WaveData.mid(at, PosNext - at) : WaveData.mid(at);
        f.Wavedata << value;
        f.WavedataRound.push_back(pyround(textFloat(value), 2));
        if (PosNext >= 0)
            at = PosNext + 1;
    }

    QString ExpTimeData = cut(XMLline, find(XMLline, "<ExposureTime"), find(XMLline, "</ExposureTime>"));
    ExpTimeData = cut(ExpTimeData, find(ExpTimeData, "\">") + 2);
    const double exposure = textFloat(ExpTimeData) / 1000.0;
    // The bound lies below the largest qint64, about 9.22e18, because casting a larger double
    // would be undefined.
    if (!std::isfinite(exposure) || std::abs(exposure) > 9.0e18)
        throw ValueError(QCoreApplication::translate("DataLoad", "cannot convert float %1 to integer").arg(formatPyFloat(exposure)));
    // The fraction is cut off, not rounded: a footer value of 1500 gives 1, and 999 gives 0.
    f.ExpTime = qint64(std::trunc(exposure));

    const QString CWLData = cut(XMLline, find(XMLline, "<CenterWavelength"), find(XMLline, "</CenterWavelength>"));
    f.CWL = cut(CWLData, find(CWLData, "\">") + 2);

    // The first tag has 22 characters, so 25 lands inside "<Enabled". Past both opening brackets,
    // the next > and < enclose the value itself.
    const QString BGData = cut(XMLline, find(XMLline, "<BackgroundCorrection><Enabled") + 25);
    f.BG = cut(BGData, find(BGData, ">") + 1, find(BGData, "<"));

    const QString GratingData = cut(XMLline, find(XMLline, "<Grating><Selected"));
    // Keeps the first bracketed part with its brackets: "[a][b]" gives "[a]".
    f.Grating = cut(GratingData, find(GratingData, "["), find(GratingData, "]") + 1);
    return f;
}

// The type code is checked before the dump, so a version 3 file with a code out of range throws
// without leaving one.
SpeHeader fetchData(const QString &filename)
{
    const QByteArray whole = readWhole(filename);
    const std::span<const std::byte> b = bytesOf(whole);
    // A version 3 file has its footer read, which leaves the dump in the working folder.
    if (pyround(from_bytes(b, "f", 1992).toDouble(), 1) >= 3) {
        (void)to_np_type(int(from_bytes(b, "h", 108).toInt()));
        writeFooterDump(b);
    }
    return fetchData(b);
}

// With wavelengths false the older layout returns with both wavelength lists empty; a version 3
// footer is parsed in full either way. Header values are texts from a footer but mostly numbers
// from the older layout.
SpeHeader fetchData(std::span<const std::byte> b, bool wavelengths)
{
    SpeHeader h;
    const double SPEVersion = pyround(from_bytes(b, "f", 1992).toDouble(), 1);
    const qint64 datatype = from_bytes(b, "h", 108).toInt();
    h.frameWidth = from_bytes(b, "H", 42).toInt();
    h.frameHeight = from_bytes(b, "H", 656).toInt();
    h.numFrames = from_bytes(b, "i", 1446).toInt();
    h.np_type = to_np_type(int(datatype));
    h.itemsize = spe_itemsize(int(datatype));
    // This product also sets the length of the computed axis below, so the size check bounds that
    // loop too.
    h.Count = h.frameWidth * h.frameHeight;
    // Each value of a frame takes at least one byte: a larger frame is no file's.
    if (h.Count > qint64(b.size()))
        throw ValueError(QCoreApplication::translate("DataLoad", "frame of %1 x %2 values larger than the file").arg(h.frameWidth).arg(h.frameHeight));
    if (SPEVersion >= 3) {
        SpeFooter f = openXMLline(b);
        h.Version = f.Version;
        h.Frame = f.Frame;
        h.Width = f.Width;
        h.Height = f.Height;
        h.Laser = f.Laser;
        h.Date = f.Date;
        h.Time = f.Time;
        h.ExpTime = f.ExpTime;
        h.CWL = f.CWL;
        h.Grating = f.Grating;
        h.BG = f.BG;
        for (const QString &w : f.Wavedata)
            h.Wavedata.emplace_back(w);
        h.WavedataRound = std::move(f.WavedataRound);
        return h;
    }
    h.Version = SPEVersion;
    h.Frame = h.numFrames;
    h.Width = h.frameWidth;
    h.Height = h.frameHeight;
    h.Laser = from_bytes(b, "d", 3311);

    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString LocalDate = utf8Ignoring(from_bytes_raw(b, 16, 20));
    const QString Day = cut(LocalDate, 0, 2), Year = cut(LocalDate, 5, 9);
    const QString Month = cut(LocalDate, 2, 5);
    // Stays 00 when the three letters match no month exactly, case included; "Mar" is index 2 and
    // gives 03.
    QString monthNumber = QStringLiteral("00");
    for (int m = 0; m < 12; ++m)
        if (Month == QLatin1String(months[m]))
            monthNumber = QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
    h.Date = Year + "-" + monthNumber + "-" + Day;
    const QString LocalTime = utf8Ignoring(from_bytes_raw(b, 6, 172));
    // Six digits are split in pairs: 102030 becomes 10:20:30.
    h.Time = cut(LocalTime, 0, 2) + ":" + cut(LocalTime, 2, 4) + ":" + cut(LocalTime, 4);
    h.ExpTime = from_bytes(b, "f", 10);
    h.CWL = from_bytes(b, "f", 72);
    h.Grating = from_bytes(b, "32f", 650);
    h.BG = from_bytes(b, "h", 150);

    const double XStartNM = from_bytes(b, "d", 3183).toDouble();
    const double XStopNM = from_bytes(b, "d", 3199).toDouble();
    if (!wavelengths)
        return h;
    // Count - 1 is the divisor of the step. A Count of 0 passes and gives an empty axis.
    if (h.Count == 1)
        throw ValueError(QCoreApplication::translate("DataLoad", "float division by zero"));
    // The axis is linear with both ends included: 500 to 501 over 5 values gives a step of 0.25.
    // It has one point per value of the frame, height included.
    const double PXSize = (XStopNM - XStartNM) / double(h.Count - 1);
    for (qint64 j = 0; j < h.Count; ++j) {
        // Computed from the index each time, so rounding errors do not add up along the axis.
        const double val = XStartNM + double(j) * PXSize;
        h.Wavedata.emplace_back(val);
        h.WavedataRound.push_back(pyround(val, 2));
    }
    return h;
}

} // namespace velmora
