/*
 * Converts SPE files into text tables, frame plots, a map of summed frames, NumPy arrays and one
 * CSV of reference spectra. spectra_from_spe prepares the output folder and runs the chosen steps;
 * each takes the header from fetchData and the samples through Frames, whose checks must come
 * before its values are read. The text file of convert_txt links the two halves: loadSpectraTable
 * and read_infos parse it back for convert_txtnpy and multiple_spectra. Both of these need one
 * wavelength per row and the '#' line that carries the laser wavelength, so its layout and labels
 * cannot change on one side alone.
 */
#include "velmora/fileio/datafileio/speconvert.h"

#include "core/errors.h"
#include "velmora/fileio/datafileio/mappedinput.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/figure.h"
#include "plot/lines.h"
#include "velmora/fileio/datafileio/specreader.h"
#include "core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace velmora {

namespace {

using logging::printLine;

// Copies the file into memory, so the size checks of Frames and its later reads see the same bytes
// even if the file on disk changes.
QByteArray readWhole(const QString &filename)
{
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly))
        throw readerOpenError(filename);
    return f.readAll();
}


// A file written whole or not at all: an earlier file of that name stays as it was
// when anything fails.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    writeFileAtomically(path, bytes);
}

// A header field as a whole number: a text read as a decimal integer, a real number
// cut toward zero.
qint64 wholeNumber(const Value &v, const char *what)
{
    if (v.isInt())
        return v.toInt();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // 12.9 becomes 12 and -0.5 becomes 0. NaN, infinities and larger magnitudes are refused
        // first, because converting them to qint64 is undefined.
        if (!std::isfinite(d) || std::abs(d) > 9.0e18)
            throw ValueError(QStringLiteral("%1 %2 is no whole number").arg(QLatin1String(what), formatPyFloat(d)));
        return qint64(std::trunc(d));
    }
    bool ok = false;
    // Blanks around the digits are accepted, but a text such as 42.0 is refused, although the real
    // number 42.0 passes above.
    const qint64 n = v.asString().trimmed().toLongLong(&ok);
    if (!ok)
        throw ValueError(QStringLiteral("%1 %2 is no whole number").arg(QLatin1String(what), pyQuote(v.asString())));
    return n;
}

// The sign is tested after the cut toward zero, so -0.5 counts as 0 while -1 is refused. The name
// in what serves the error messages only.
qint64 countOf(const Value &v, const char *what)
{
    const qint64 n = wholeNumber(v, what);
    if (n < 0)
        throw ValueError(QStringLiteral("%1 %2 is negative").arg(QLatin1String(what)).arg(n));
    return n;
}

// Writes the shortest digits that read back as the same 32-bit value: 0.1f gives 1e-01 here, which
// appendReprLayout then lays out. Widening to double first would bring out 0.10000000149011612.
void appendFloat32(std::string &out, float f)
{
    if (std::isnan(f)) {
        out += "nan";
    } else if (std::isinf(f)) {
        out += f < 0 ? "-inf" : "inf";
    } else {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
        appendReprLayout(out, std::string_view(buf, size_t(r.ptr - buf)));
    }
}

// The frames of an SPE file as the readers see them: `count` samples of the file's
// element type per frame from byte 4100 on, little-endian.
class Frames {
public:
    Frames(const QByteArray &file, const SpeHeader &h, qint64 frames, qint64 count)
        : file_(file), type_(h.np_type.value_or(DType::Float64)), itemsize_(h.itemsize), count_(count), frames_(frames)
    {
        // Frames of no values take no bytes: the file's size still bounds how many rows
        // or images a header may ask for.
        if (count_ == 0 && frames_ > qint64(file_.size()))
            throw ValueError(QStringLiteral("%1 frames of no values announced in a file of %2 bytes").arg(frames_).arg(file_.size()));
    }
    // The bytes must hold frame i whole.
    void check(qint64 i) const
    {
        // Divides the bytes after the header instead of multiplying the frame number, which could
        // overflow. With 100 values of 2 bytes, a file of 4500 bytes holds 400 / 200 = 2 frames,
        // so i = 1 passes and i = 2 is refused. A file shorter than the header gives zero or less
        // and fails at frame 0.
        const qint64 frameBytes = count_ * itemsize_;
        if (count_ > 0 && (i + 1) > (qint64(file_.size()) - 4100) / frameBytes)
            throw ValueError(QStringLiteral("the file ends before frame %1 of %2 (%3 bytes)").arg(i + 1).arg(frames_).arg(file_.size()));
    }
    // Frames lie one after another without gaps, so if the last one fits, all of them do.
    void checkAll() const
    {
        if (frames_ > 0)
            check(frames_ - 1);
    }
    DType type() const { return type_; }
    // Does not check bounds: check(frame) or checkAll must have passed, and k must be below
    // count_. Integer types of up to 32 bits fit a double exactly, which sum relies on when it
    // converts back.
    double value(qint64 frame, qint64 k) const
    {
        const char *p = file_.constData() + 4100 + (frame * count_ + k) * itemsize_;
        switch (type_) {
        case DType::Float32: return double(load<float>(p));
        case DType::Int32: return double(load<qint32>(p));
        case DType::Int16: return double(load<qint16>(p));
        case DType::UInt16: return double(load<quint16>(p));
        case DType::UInt8: return double(load<quint8>(p));
        case DType::UInt32: return double(load<quint32>(p));
        default: return load<double>(p);
        }
    }
    // Exact sum for integer types, in double precision for float types.
    double sum(qint64 frame) const
    {
        if (type_ == DType::Float32 || type_ == DType::Float64) {
            double s = 0;
            for (qint64 k = 0; k < count_; ++k)
                s += value(frame, k);
            return s;
        }
        __int128 s = 0;   // 65535 x 65535 values of 32 bits need more than 64
        for (qint64 k = 0; k < count_; ++k)
            s += qint64(value(frame, k));
        // The integer total is exact up to this point; the conversion rounds only when it exceeds
        // 2^53.
        return double(s);
    }
    // Reads the same place as value but formats from the stored type, so 32-bit floats keep their
    // short digits and integers get no decimal point. The same checks must have been made before.
    void appendText(std::string &out, qint64 frame, qint64 k) const
    {
        const char *p = file_.constData() + 4100 + (frame * count_ + k) * itemsize_;
        switch (type_) {
        case DType::Float32: appendFloat32(out, load<float>(p)); break;
        case DType::Int32: out += std::to_string(load<qint32>(p)); break;
        case DType::Int16: out += std::to_string(load<qint16>(p)); break;
        case DType::UInt16: out += std::to_string(load<quint16>(p)); break;
        case DType::UInt8: out += std::to_string(unsigned(load<quint8>(p))); break;
        case DType::UInt32: out += std::to_string(load<quint32>(p)); break;
        default: appendPyFloat(out, load<double>(p)); break;
        }
    }

private:
    template <class T> static T load(const char *p)
    {
        T v;
        // Byte 4100 is no multiple of 8, so a double there may be unaligned; copying its bytes
        // avoids a misaligned read.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // A reference, not a copy: the byte array must outlive the Frames object, so a temporary must
    // not be passed to the constructor.
    const QByteArray &file_;
    DType type_;
    qint64 itemsize_, count_, frames_;
};

void appendText(std::string &out, const Value &v) { out += speValueText(v).toStdString(); }

void printProgress(qint64 i) { printLine(QStringLiteral("Processing frame number  %1").arg(i + 1)); }

void printInformation(const SpeHeader &h)
{
    printSpeInformation(h.Version, h.Frame, h.Width, h.Height, h.Laser, h.Date, h.Time, h.ExpTime, h.CWL, h.Grating, h.BG);
}

// Largest whole number whose square is at most n.
qint64 isqrt(qint64 n)
{
    // The square root of a large n may be off after the rounding to double, so the two loops
    // correct it down or up. For 10 the start value 3 already holds, since 9 <= 10 < 16.
    qint64 r = qint64(std::sqrt(double(n)));
    while (r > 0 && r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// The folder that holds a path, made absolute against the working folder (a relative
// path never ends up in the root folder).
QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

QString csvField(const QString &s)
{
    // Only a field with a comma, a quote or a line break needs quoting; quotes inside it are
    // doubled, so a"b is written as "a""b".
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// NaN becomes an empty field, so the columns after it keep their places.
QString csvNumber(double d) { return std::isnan(d) ? QString() : formatPyFloat(d); }

} // namespace

QString speValueText(const Value &v)
{
    if (v.isDouble())
        return formatPyFloat(v.toDouble());
    if (v.isInt())
        return QString::number(v.toInt());
    return v.asString();
}

// Builds the whole text in memory and writes it at the end, so a bad header or a short file leaves
// no partial output. With invert each row holds one wavelength and its value in every frame;
// without it each row holds one frame.
QString convert_txt(const QString &filename, const QString &FolderName, const QString &spe_file_name, const QString &space,
                    bool header, bool invert, QStringList *written)
{
    printLine(QStringLiteral("Converting..."));
    const QString out = FolderName + u'/' + spe_file_name + QStringLiteral(".txt");
    const SpeHeader h = fetchData(filename);

    std::string text;
    if (header) {
        // read_infos parses these lines back: the text between '#' and the first ':' becomes the
        // key. laserOf looks up "Laser Wavelength (nm)" literally, so that label must stay as it
        // is.
        const std::pair<const char *, const Value *> lines[] = {
            {"#SPE version: ", &h.Version},          {"#Frame width: ", &h.Width},
            {"#Frame height: ", &h.Height},          {"#Number of frames: ", &h.Frame},
            {"#Exposure (s): ", &h.ExpTime},         {"#Laser Wavelength (nm): ", &h.Laser},
            {"#Central Wavelength (nm): ", &h.CWL},  {"#Date collected: ", &h.Date},
            {"#Time collected (hhmmss): ", &h.Time},
        };
        for (const auto &[label, value] : lines) {
            text += label;
            appendText(text, *value);
            text += '\n';
        }
    }
    const qint64 W = countOf(h.Width, "frame width");
    const qint64 H = countOf(h.Height, "frame height");
    const qint64 N = countOf(h.Frame, "number of frames");
    // Keeps W * H times an item size of up to 8 bytes within qint64, which the offsets in Frames
    // need. H is tested first because it is a divisor.
    if (H > 0 && W > std::numeric_limits<qint64>::max() / 8 / H)
        throw ValueError(QStringLiteral("frame of %1 x %2 values larger than any file").arg(W).arg(H));
    const QByteArray file = readWhole(filename);
    const Frames frames(file, h, N, W * H);
    // Must come before the loops below, as appendText reads without bounds checks.
    frames.checkAll();
    if (qint64(h.Wavedata.size()) < W)
        throw IndexError(QStringLiteral("the file holds %1 wavelengths for a width of %2").arg(h.Wavedata.size()).arg(W));
    // Any value other than "tab" selects the semicolon form. loadSpectraTable splits at white
    // space alone, so only tab-separated files can be read back by it.
    const std::string sep = space == QLatin1String("tab") ? std::string("\t") : std::string("; ");

    // loadSpectraTable drops a line from this word on, which is how it skips the column titles.
    text += "Wavelength\t";
    if (!invert) {
        for (qint64 p = 0; p < W; ++p) {
            appendText(text, h.Wavedata[size_t(p)]);
            text += '\t';
        }
    } else {
        for (qint64 f = 0; f < N; ++f)
            text += "Frame " + std::to_string(f + 1) + '\t';
    }
    text += '\n';
    if (!invert) {
        // Frames are W * H values apart, but only the first W of each are written. With W 100 and
        // H 2, frame index 1 starts at value 200 and its values 200 to 299 go into the row.
        for (qint64 f = 0; f < N; ++f) {
            text += "Frame " + std::to_string(f + 1);
            for (qint64 p = 0; p < W; ++p) {
                text += sep;
                frames.appendText(text, f, p);
            }
            text += '\n';
        }
    } else {
        for (qint64 p = 0; p < W; ++p) {
            appendText(text, h.Wavedata[size_t(p)]);
            for (qint64 f = 0; f < N; ++f) {
                text += sep;
                frames.appendText(text, f, p);
            }
            text += '\n';
        }
    }
    writeWhole(out, QByteArray::fromStdString(text));
    // Listed only after the write succeeded, so the list never names a file that failed. The
    // pointer may be null.
    if (written)
        written->append(out);
    return out;
}

void printSpeInformation(const Value &Version, const Value &Frame, const Value &Width, const Value &Height,
                         const Value &Laser, const Value &Date, const Value &Time, const Value &ExpTime,
                         const Value &CWL, const Value &Grating, const Value &BG)
{
    const std::pair<const char *, const Value *> lines[] = {
        {"SPE-Version:", &Version}, {"Frames:", &Frame},     {"Width:", &Width},
        {"Height:", &Height},       {"Laser Wavelength (nm):", &Laser},
        {"Date:", &Date},           {"Local Time:", &Time},  {"Exposuretime (s):", &ExpTime},
        {"Central Wavelength (nm):", &CWL},                  {"Grating:", &Grating},
        {"BG:", &BG},
    };
    printLine(QString());
    printLine(QStringLiteral("------------- Important Informations -------------"));
    for (const auto &[label, value] : lines)
        printLine(QLatin1String(label) + u' ' + speValueText(*value));
    printLine(QStringLiteral("------------- End -------------"));
    printLine(QString());
}

// Writes one PNG per frame, with the names counting from 1. Each frame is checked just before its
// plot, so a file that ends early still gives the plots of its whole frames before the error is
// thrown.
void singleSpectra_plot(const QString &filename, const QString &FolderName, QStringList *written)
{
    const SpeHeader h = fetchData(filename);
    printInformation(h);
    const qint64 N = countOf(h.Frame, "number of frames");
    const QByteArray file = readWhole(filename);
    const Frames frames(file, h, N, h.Count);
    const std::vector<double> &x = h.WavedataRound;
    for (qint64 i = 0; i < N; ++i) {
        printProgress(i);
        frames.check(i);
        // Tested inside the loop, so a file that announces no frames passes without this error.
        if (qint64(x.size()) != h.Count)
            throw ValueError(QStringLiteral("x and y must have same first dimension, but have shapes (%1,) and (%2,)")
                                 .arg(x.size()).arg(h.Count));
        std::vector<double> y(size_t(h.Count));
        for (qint64 k = 0; k < h.Count; ++k)
            y[size_t(k)] = frames.value(i, k);
        const QString File = FolderName + QStringLiteral("/Frame_") + QString::number(i + 1) + QStringLiteral(".png");
        plot::Figure fig;
        fig.add_subplot()->plot(x, y);
        fig.savefig(File, Record{{QStringLiteral("dpi"), 300}});
        if (written)
            written->append(File);
    }
}

namespace {

// The map as an image plot: one square cell per element, row 0 at the top, colours of
// the default colour map from the smallest to the largest sum.
std::unique_ptr<plot::Figure> mapFigure(const std::vector<double> &sums, qint64 side)
{
    auto fig = std::make_unique<plot::Figure>();
    plot::Axes *ax = fig->add_subplot();
    std::vector<std::vector<plot::Point>> cells;
    // Cells are added row by row, matching the order of the sums: the cell at row r and column c
    // takes its colour from sums[r * side + c].
    cells.reserve(sums.size());
    for (qint64 r = 0; r < side; ++r)
        for (qint64 c = 0; c < side; ++c) {
            // Cells are centred on whole coordinates: row 0, column 2 spans 1.5 to 2.5 across and
            // -0.5 to 0.5 down.
            const double x0 = double(c) - 0.5, y0 = double(r) - 0.5;
            cells.push_back({{x0, y0}, {x0 + 1, y0}, {x0 + 1, y0 + 1}, {x0, y0 + 1}});
        }
    auto mesh = std::make_unique<plot::PolyCollection>(cells, true, &fig->rc());
    mesh->set_array(sums);
    mesh->set_cmap(Value());
    // Each edge takes the colour of its own cell, so no contrasting grid is drawn over the map.
    mesh->set_edgecolor(QStringLiteral("face"));
    mesh->set_linewidths({0.3});
    // Takes the colour limits from the array, so it has to follow set_array.
    mesh->autoscale_None();
    ax->add_collection(std::move(mesh));
    ax->set_xlim(-0.5, double(side) - 0.5);
    // The limits are given from high to low, which turns the axis over and puts row 0 at the top.
    ax->set_ylim(double(side) - 0.5, -0.5);
    ax->set_aspect(QStringLiteral("equal"));
    return fig;
}

} // namespace

// Sums each frame and draws the sums as a square map. Errors in the header or the samples are
// thrown, but a failure of the viewer, the drawing or the saving is only printed; the sums are
// still returned and the caller carries on.
SpectralMap spectralMap_integral(const QString &filename, const QString &FolderName, const SpeMapViewer &viewer,
                                 QStringList *written)
{
    const SpeHeader h = fetchData(filename);
    printInformation(h);
    const qint64 N = countOf(h.Frame, "number of frames");
    const QByteArray file = readWhole(filename);
    const Frames frames(file, h, N, h.Count);
    SpectralMap map;
    map.side = isqrt(N);
    map.sums.reserve(size_t(N));
    for (qint64 i = 0; i < N; ++i) {
        printProgress(i);
        frames.check(i);
        map.sums.push_back(frames.sum(i));
    }
    try {
        const QString File = FolderName + QStringLiteral("/SpectralMap.png");
        // 10 frames give side 3, and 9 is not 10, so no map is drawn. The error is caught below
        // and printed.
        if (map.side * map.side != N)
            throw ValueError(QStringLiteral("%1 frames do not form a square map").arg(N));
        // The figure is built anew for the viewer and for the file, so rendering the one cannot
        // affect the other.
        if (viewer)
            viewer(mapFigure(map.sums, map.side)->render_image());
        mapFigure(map.sums, map.side)->savefig(File);
        // Set only after the save succeeded, so a caller can tell from it whether the image was
        // written.
        map.file = File;
        if (written)
            written->append(File);
    } catch (const std::exception &e) {
        printLine(QString::fromUtf8(e.what()));
    }
    return map;
}

SpeConversion spectra_from_spe(const QString &FileName, const SpeConvertOptions &o)
{
    printLine(QStringLiteral("Filename: ") + FileName);
    // The names follow the file's own ending, never a ".spe" elsewhere in the path.
    const qsizetype PosSlash = FileName.lastIndexOf(u'/');
    const QString name = FileName.mid(PosSlash + 1);
    // The length test refuses a file called just ".spe", which would leave an empty base name.
    // Later lines cut four characters off and rely on this ending.
    if (!name.endsWith(QLatin1String(".spe"), Qt::CaseInsensitive) || name.size() == 4)
        throw ValueError(QStringLiteral("not an SPE file name (no .spe ending): %1").arg(FileName));
    SpeConversion result;
    result.baseName = name.left(name.size() - 4);
    QString FolderName = FileName.left(FileName.size() - 4);
    printLine(FolderName);
    // /data/run.spe normally writes into /data/run; with this option it writes into
    // /data/txt-Files, which the other files of that folder share. A name without a slash uses the
    // working folder.
    if (o.referenzspektren)
        FolderName = (PosSlash >= 0 ? FileName.left(PosSlash) : QStringLiteral(".")) + QStringLiteral("/txt-Files");
    result.folder = FolderName;

    const QFileInfo folder(FolderName);
    // An existing folder is reused, and outputs of the same name in it are replaced. Something
    // else of that name, such as a plain file, is an error.
    if (folder.isDir()) {
        printLine(QStringLiteral("Data-Folder already exist"));
    } else if (folder.exists() || !QDir().mkpath(FolderName)) {
        throw IOError(QStringLiteral("cannot create the folder %1").arg(FolderName));
    } else {
        printLine(QStringLiteral("Data folder created"));
    }

    // The steps add to result.written as they go, so the list is right even when one fails midway.
    // Files already written stay, and the same exception goes on to the caller.
    try {
        if (o.singleSpectra)
            singleSpectra_plot(FileName, FolderName, &result.written);
        if (o.spectralMap)
            spectralMap_integral(FileName, FolderName, o.viewer, &result.written);
        if (o.convert)
            result.textFile = convert_txt(FileName, FolderName, result.baseName, o.space, o.header, o.invert, &result.written);
    } catch (...) {
        if (!result.written.isEmpty())
            printLine(QStringLiteral("Written before the failure: ") + result.written.join(QStringLiteral(", ")));
        throw;
    }
    printLine(QStringLiteral("done"));
    return result;
}

double rel_wavenumber(double x, double laser_wavelength)
{
    // Only this form refuses zero; in the vector form below a zero wavelength gives an infinite
    // result instead of an error.
    if (x == 0)
        throw ValueError(QStringLiteral("float division by zero"));
    return rel_wavenumber(std::vector<double>{x}, laser_wavelength)[0];
}

// Wavelengths are in nanometres: 1e-9 turns them into metres, and 0.01 turns 1/m into 1/cm. A
// laser at 500 and x = 520 give 20000 - 19230.77 = 769.23; wavelengths shorter than the laser's
// come out negative.
std::vector<double> rel_wavenumber(const std::vector<double> &x, double laser_wavelength)
{
    const double laser_wavenumber = 1 / (laser_wavelength * 1e-9);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double x_wavenumber = 1 / (x[i] * 1e-9);
        y[i] = (laser_wavenumber - x_wavenumber) * 0.01;
    }
    return y;
}

Record read_infos(const QString &path)
{
    QString text = QStringDecoder(QStringDecoder::Utf8)(readWhole(path));
    // The pairs must go first: replacing single carriage returns before them would turn each
    // Windows line end into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Lines with their ends, up to the one that takes the total above 800 characters,
    // at most 20.
    QStringList lines;
    qsizetype total = 0, pos = 0;
    // The total is tested before a line is added, so the line that crosses the limit is still
    // taken whole.
    while (pos < text.size() && total <= 800 && lines.size() < 20) {
        qsizetype end = text.indexOf(u'\n', pos);
        end = end < 0 ? text.size() : end + 1;
        lines << text.mid(pos, end - pos);
        total += end - pos;
        pos = end;
    }
    Record infos;
    for (const QString &line : lines) {
        if (!line.startsWith(u'#'))
            continue;
        QString clean = line.mid(1);
        if (clean.endsWith(u'\n'))
            clean.chop(1);
        // "Laser Wavelength (nm): 532.0" splits into the key and " 532.0". Only the second field
        // is kept, so a value with colons of its own loses what follows the first of them.
        const QStringList fields = clean.split(u':');
        if (fields.size() < 2)
            throw ValueError(QStringLiteral("information line without ':' in %1: %2").arg(path, line.trimmed()));
        bool ok = false;
        const double number = parsePyFloat(fields[1], &ok);
        // A value that does not parse as a number stays text, with its leading blank; laserOf
        // tells the two apart by type.
        infos.insert(fields[0], ok ? Value(number) : Value(fields[1]));
    }
    return infos;
}

// Reads rows of numbers, skipping information lines, column titles and blank lines. The result is
// rectangular, and callers rely on that when they index each row by the width of the first.
std::vector<std::vector<double>> loadSpectraTable(const QString &path)
{
    const QString text = QStringDecoder(QStringDecoder::Utf8)(readWhole(path));
    std::vector<std::vector<double>> rows;
    qsizetype lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Counts skipped lines too, so the messages name the line as an editor shows it.
        ++lineNo;
        qsizetype cut = line.indexOf(u'#');
        const qsizetype word = line.indexOf(QLatin1String("Wavelength"));
        // Whichever comes first, '#' or the title word, ends the usable part of the line. An
        // information line starts with '#' and becomes empty.
        if (word >= 0 && (cut < 0 || word < cut))
            cut = word;
        if (cut >= 0)
            line = line.left(cut);
        // Turns tabs, carriage returns and runs of blanks into single blanks, so one split serves
        // them all.
        const QString simple = line.toString().simplified();
        std::vector<double> row;
        if (!simple.isEmpty())
            for (const QString &f : simple.split(u' ')) {
                bool ok = false;
                const double v = parsePyFloat(f, &ok);
                if (!ok)
                    throw ValueError(QStringLiteral("%1, line %2: could not convert %3 to a number")
                                         .arg(path).arg(lineNo).arg(pyQuote(f)));
                row.push_back(v);
            }
        if (row.empty())
            continue;
        if (!rows.empty() && row.size() != rows.front().size())
            throw ValueError(QStringLiteral("%1, line %2: %3 values where the rows before hold %4")
                                 .arg(path).arg(lineNo).arg(row.size()).arg(rows.front().size()));
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

double laserOf(const Record &infos, const QString &path)
{
    const QString key = QStringLiteral("Laser Wavelength (nm)");
    if (!infos.contains(key))
        throw KeyError(QStringLiteral("%1 has no information line '%2'").arg(path, key));
    const Value &v = infos.at(key);
    if (!v.isNumber())
        throw TypeError(QStringLiteral("%1: the laser wavelength %2 is no number").arg(path, pyQuote(v.asString())));
    return v.toDouble();
}

} // namespace

// Turns a text table with one wavelength per row into a square map of spectra over relative
// wavenumbers. With in_gui the arrays are returned and nothing is written; otherwise they are
// saved and the result is empty.
std::optional<SpectralArrays> convert_txtnpy(const QString &path, bool in_gui)
{
    const std::vector<std::vector<double>> table = loadSpectraTable(path);
    const Record info_messung = read_infos(path);
    // A usable row has a wavelength and at least one value; this also keeps the column count below
    // from wrapping at zero.
    if (table.empty() || table.front().size() < 2)
        throw IndexError(QStringLiteral("%1 holds no spectra").arg(path));
    const double laser_wavelength = laserOf(info_messung, path);
    const size_t P = table.size(), spectra = table.front().size() - 1;
    std::vector<double> wavelengths(P);
    for (size_t k = 0; k < P; ++k)
        wavelengths[k] = table[k][0];
    SpectralArrays a;
    a.wellenlaenge = rel_wavenumber(wavelengths, laser_wavelength);
    const size_t side = size_t(isqrt(qint64(spectra)));
    if (side * side != spectra)
        throw ValueError(QStringLiteral("cannot reshape %1 spectra into a square map (%2 x %2)").arg(spectra).arg(side));
    a.shape = {side, side, P};
    a.data.resize(spectra * P);
    // Turns the table round, from one row per wavelength to one run of P values per spectrum. With
    // side 2 and P 3, spectrum 3 belongs to row 1, column 1 of the map and starts at index 9.
    for (size_t s = 0; s < spectra; ++s)
        for (size_t k = 0; k < P; ++k)
            a.data[s * P + k] = table[k][1 + s];
    if (in_gui)
        return a;

    // Two folders up from the text file: /data/run/run.txt saves into /data. The array names are
    // fixed, so another conversion under the same parent replaces them.
    const QString path_directory = folderOf(folderOf(path));
    saveNpy(path_directory + QStringLiteral("/data.npy"), a.data, a.shape);
    saveNpy(path_directory + QStringLiteral("/wellenlaenge.npy"), a.wellenlaenge, {P});
    printLine(QStringLiteral("Gespeichert als (%1, %2, %3) Array").arg(side).arg(side).arg(P));
    printLine(QStringLiteral("Im Ordner ") + path_directory);
    printLine(QString());
    return std::nullopt;
}

// Writes a NumPy .npy file of doubles in row-major order. The product of shape must equal the
// number of values; this is not checked here.
void saveNpy(const QString &path, const std::vector<double> &values, const std::vector<size_t> &shape)
{
    QString dims;
    for (size_t d : shape)
        dims += QString::number(d) + QStringLiteral(", ");
    // Three sizes give "2, 2, 3", but a single one keeps its comma, as in "5,", because Python
    // reads (5) as a number and not as a tuple.
    if (shape.size() > 1)
        dims.chop(2);
    else if (shape.size() == 1)
        dims.chop(1);
    QByteArray header = QStringLiteral("{'descr': '<f8', 'fortran_order': False, 'shape': (%1), }").arg(dims).toLatin1();
    // Magic (6), version (2), length (2), header padded with blanks to a multiple of 64
    // and ended by a newline.
    const qsizetype total = ((10 + header.size() + 1 + 63) / 64) * 64;
    // A header of 61 characters gives a total of 128, so 56 blanks and the newline fill it up: 10
    // + 61 + 56 + 1.
    header += QByteArray(total - 10 - header.size() - 1, ' ');
    header += '\n';
    // The length is given because the text ends in a zero byte that a plain C string would lose.
    QByteArray out("\x93NUMPY\x01\x00", 8);
    const auto len = quint16(header.size());
    // The length goes out low byte first, as the format requires, whatever the machine's own
    // order.
    out += char(len & 0xFF);
    out += char(len >> 8);
    out += header;
    // The doubles are copied as they lie in memory, which matches the '<f8' in the header on
    // little-endian machines.
    out.append(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * sizeof(double)));
    writeWhole(path, out);
}

QString multiple_spectra(const QString &FolderName)
{
    const QString folder = QDir::cleanPath(FolderName);
    const QDir dir(folder);
    if (!dir.exists())
        throw IOError(QStringLiteral("[Errno 2] No such file or directory: %1").arg(pyQuote(FolderName)));
    QStringList spectra_files;
    // Sorted by name, which fixes the order of the CSV columns and decides which file supplies the
    // reference wavelengths.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if (fi.fileName().endsWith(QLatin1String(".spe"), Qt::CaseInsensitive))
            spectra_files << fi.fileName();
    printLine(QStringLiteral("In the folder are %1 Files.").arg(spectra_files.size()));
    if (spectra_files.isEmpty())
        throw ValueError(QStringLiteral("no SPE files in %1").arg(folder));

    SpeConvertOptions options;
    // The header is needed because laserOf reads the laser wavelength from it. Options not set
    // here keep their defaults, which must give a tab-separated table with one wavelength per row
    // for loadSpectraTable to read it.
    options.singleSpectra = false;
    options.header = true;
    options.referenzspektren = true;
    QStringList textFiles, columns;
    for (const QString &name : spectra_files) {
        const SpeConversion c = spectra_from_spe(folder + u'/' + name, options);
        textFiles << c.textFile;
        columns << c.baseName;
    }

    // Every file holds one spectrum over the first file's wavelengths.
    std::vector<std::vector<double>> data = loadSpectraTable(textFiles.front());
    // The laser wavelength of the first file is used for the wavenumbers of the whole table.
    const double laser_wavelength = laserOf(read_infos(textFiles.front()), textFiles.front());
    auto checkOne = [](const std::vector<std::vector<double>> &t, const QString &file) {
        // Two columns mean a wavelength and one spectrum. An empty table is tested first, since
        // front() needs a row.
        if (t.empty() || t.front().size() != 2)
            throw ValueError(QStringLiteral("%1 holds %2 spectra; a reference spectrum file holds one")
                                 .arg(file).arg(t.empty() ? 0 : qint64(t.front().size()) - 1));
    };
    checkOne(data, textFiles.front());
    for (qsizetype i = 1; i < textFiles.size(); ++i) {
        const std::vector<std::vector<double>> more = loadSpectraTable(textFiles[i]);
        checkOne(more, textFiles[i]);
        if (more.size() != data.size())
            throw ValueError(QStringLiteral("%1 holds %2 wavelengths where %3 holds %4")
                                 .arg(textFiles[i]).arg(more.size()).arg(textFiles.front()).arg(data.size()));
        for (size_t k = 0; k < data.size(); ++k) {
            // Exact comparison works here because both numbers are parsed from text: equal digits
            // give equal doubles.
            if (more[k][0] != data[k][0])
                throw ValueError(QStringLiteral("%1 has other wavelengths than %2 (row %3: %4 and %5)")
                                     .arg(textFiles[i], textFiles.front()).arg(k + 1)
                                     .arg(formatPyFloat(more[k][0]), formatPyFloat(data[k][0])));
            // Each file adds one column to the rows of the first, so after three files a row holds
            // the wavelength and three values.
            data[k].push_back(more[k][1]);
        }
    }
    std::vector<double> wavelengths(data.size());
    for (size_t k = 0; k < data.size(); ++k)
        wavelengths[k] = data[k][0];
    const std::vector<double> labels = rel_wavenumber(wavelengths, laser_wavelength);

    QString csv = QStringLiteral("rel. Wavenumber (cm^-1)");
    for (const QString &c : columns)
        csv += u',' + csvField(c);
    csv += u'\n';
    for (size_t k = 0; k < data.size(); ++k) {
        csv += csvNumber(labels[k]);
        for (size_t j = 1; j < data[k].size(); ++j)
            csv += u',' + csvNumber(data[k][j]);
        csv += u'\n';
    }
    // The folder above FolderName: its text before the last "/" (so "refs/" names refs
    // itself); a name without "/" is taken against the working folder.
    const qsizetype PosSlash = FolderName.lastIndexOf(u'/');
    const QString path_to_save = (PosSlash >= 0 ? FolderName.left(PosSlash) : folderOf(folder)) +
                                 QStringLiteral("/Referenzspektren_alle.csv");
    // Written only after all files agreed, so a mismatch leaves an earlier CSV as it was.
    writeWhole(path_to_save, csv.toUtf8());
    printLine(QStringLiteral("Done"));
    return path_to_save;
}

} // namespace velmora
