#include "velmora/fileio/fileunifiedgateway.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/versionorder.h"
#include "tabular/excel.h"
#include "tabular/npy.h"
#include "velmora/_version.h"
#include "velmora/fileio/datafileio/axonio.h"
#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/fileio/datafileio/speio.h"
#include "velmora/fileio/datafileio/tdmsrw.h"
#include "velmora/fileio/datafileio/xdatrw.h"
#include "h5/h5.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

VELMORA_LOGGER("velmora.fileio.fileunifiedgateway")

namespace velmora {

namespace {

// What stands in for a traceback: the kind and the text of the error.
void printTraceback(const std::exception &e)
{
    logging::printLine(QStringLiteral("Traceback (most recent call last):\n") + errorText(e), logging::Console::Err);
}

// Whether a workbook store is read by its "sheetlist" (stores of version 2.4.0 on)
// or by the root's groups in name order (older ones). The running program writes
// the list, so it reads it whatever its own numbering, as the data store does; other
// version texts are compared number by number.
bool listsItsSheets(const QString &version)
{
    if (version == get_versions())
        return true;
    const std::optional<int> order = compareVersions(version, QStringLiteral("2.4.0"));
    if (!order)
        throw ValueError(QStringLiteral("%1 is not a version number").arg(pyQuote(version)));
    return *order >= 0;
}

// Whether the head of a file reads as text in any of the encodings the text import
// decodes: a byte-order mark of UTF-16, or no NUL byte and hardly any other control
// byte. Raw samples, archives and images fail at once; a file that cannot be opened
// is left to the reader, which says why.
bool looksLikeText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = f.read(64 * 1024);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    qsizetype control = 0;
    for (const char c : head) {
        const uchar b = uchar(c);
        if (b == 0)
            return false;
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1b) || b == 0x7f)
            ++control;
    }
    return control * 100 <= head.size();
}

} // namespace

QString pathSuffix(const QString &path)
{
    const QString base = path.section(QLatin1Char('/'), -1);
    qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    qsizetype lead = 0;
    while (lead < base.size() && base[lead] == QLatin1Char('.'))
        ++lead;
    if (dot < lead)
        return QString();
    return base.mid(dot);
}

// ---- measurement files ------------------------------------------------------------

DataLoad::DataLoad(QString name, qint64 fs) : filename(std::move(name)), filesuffix(pathSuffix(filename)), rawfs(fs)
{
    if (rawfs <= 0)
        throw ValueError(QStringLiteral("the sampling rate must be positive, not %1").arg(rawfs));
}

LoadResult DataLoad::read() const
{
    try {
        std::shared_ptr<VlmDataItem> data;
        QString warning;
        if (filesuffix == QLatin1String(".abf"))
            data = Abf_io(filename).read();
        else if (filesuffix == QLatin1String(".xdat"))
            data = Xdat_io(filename).read();
        else if (filesuffix == QLatin1String(".tdms"))
            data = Tdms_io(filename).read(&warning);
        else if (filesuffix == QLatin1String(".spe") || filesuffix == QLatin1String(".SPE"))
            data = SpeFile(filename).read();
        else if (filesuffix == QLatin1String(".dat"))
            data = PureData_io(filename, rawfs).read();
        else
            return {false, QStringLiteral("Not supportted data file format"), nullptr, QString()};
        return {true, QStringLiteral("File Load success"), std::move(data), std::move(warning)};
    } catch (const std::exception &e) {
        const QString text = errorMessage(e);
        qCCritical(logger).noquote() << text;
        printTraceback(e);
        return {false, QStringLiteral("error:") + text, nullptr, QString()};
    }
}

// ---- tables -------------------------------------------------------------------------------

DataImport::DataImport(QString name, QWidget *p)
    : filename(std::move(name)), filesuffix(pathSuffix(filename)), parent(p), version(get_versions())
{
    data = std::make_shared<VlmTbModel>();
}

std::pair<std::shared_ptr<VlmTbModel>, Value> DataImport::load()
{
    warning.clear();
    try {
        const QString s = filesuffix;
        if (s == QLatin1String(".xls") || s == QLatin1String(".xlsx")) {
            data = readexcel();
        } else if (s == QLatin1String(".vlmtb")) {
            data = loadvlmtable();
        } else if (s == QLatin1String(".npy")) {
            data = readnpy();
        } else if (s == QLatin1String(".npz")) {
            data = readnpz();
        } else {
            if (!wizard)
                throw ValueError(QStringLiteral("no text import wizard to read %1").arg(pyQuote(filename)));
            // The wizard would show the bytes of a recording as text and make a table of
            // them; the user learns where such a file is read instead, in the words the
            // window shows: the entry is in the menu of the item list below the tree with
            // the Data node selected (the Data node's own menu has no such entry).
            const auto requireText = [](const QString &path) {
                if (looksLikeText(path))
                    return;
                // A workbook, an array or a recording whose suffix is written in capitals
                // comes here, since only the suffix in small letters picks its reader: the
                // advice on raw recordings below told the owner of "BOOK.XLSX" to read it
                // as one. Such a file is told what keeps it from its reader.
                static const QStringList own = {QStringLiteral(".xls"), QStringLiteral(".xlsx"), QStringLiteral(".npy"),
                                                QStringLiteral(".npz"), QStringLiteral(".vlmtb"), QStringLiteral(".abf"),
                                                QStringLiteral(".xdat"), QStringLiteral(".tdms"), QStringLiteral(".spe"),
                                                QStringLiteral(".dat")};
                const QString suffix = pathSuffix(path);
                if (suffix != QLatin1String(".SPE") && !own.contains(suffix) && own.contains(suffix.toLower()))
                    throw ValueError(QCoreApplication::translate(
                                         "DataImport", "The file is not text, so the text import cannot read it. Its name "
                                                       "ends in \"%1\", and only files whose names end in \"%2\" (in small "
                                                       "letters) are read by their own reader: rename the file to read it.")
                                         .arg(suffix, suffix.toLower()));
                throw ValueError(QCoreApplication::translate(
                    "DataImport", "The file is not text, so the text import cannot read it. A raw sample recording "
                                  "(.dat) or another measurement file is read with \"ImportFile\": select \"Data\" "
                                  "in the Project Explorer and open the context menu of the item list below it."));
            };
            requireText(filename);
            QString readFrom = filename;
            std::optional<frame::DataFrame> table = wizard(parent, readFrom);
            if (!table) {
                data = nullptr;
                return {nullptr, Value(false)};
            }
            // A path typed into the wizard's field: the sheet names the file its cells
            // came from, and that file is held to the same test, where the sheet named
            // the file first chosen and a binary file could be read in as text.
            if (readFrom != filename) {
                requireText(readFrom);
                filename = readFrom;
                filesuffix = pathSuffix(filename);
            }
            data = readcsv(*table);
        }
        return {data, Value(true)};
    } catch (const std::exception &e) {
        printTraceback(e);
        const QString text = errorMessage(e);
        qCCritical(logger).noquote() << text;
        data = nullptr;
        return {nullptr, Value(text)};
    }
}

void DataImport::buildsheet(frame::DataFrame frame, const QString &comments, const QString &sheetname,
                            const std::optional<QString> &dtype)
{
    const std::int64_t n = frame.cols();
    const QStringList letters = iter_all_strings(n).toList();
    std::vector<frame::Scalar> nameRow, labelRow, unitRow, typeRow;
    for (std::int64_t j = 0; j < n; ++j) {
        if (dtype) {
            nameRow.emplace_back(letters[j]);
            typeRow.emplace_back(*dtype);
        } else {
            const frame::Scalar label = frame.columns().at(j);
            const QString text = label.str();
            nameRow.push_back(text.contains(QLatin1Char(',')) ? frame::Scalar(QString(text).remove(QLatin1Char(','))) : label);
            typeRow.emplace_back(frame::dtypeName(frame.dtypeAt(j)));
        }
        labelRow.emplace_back(QStringLiteral("None"));
        unitRow.emplace_back(QString());
    }
    frame.setColumns(frame::Index(letters));
    const frame::NDArray header = frame::NDArray::textRows({nameRow, labelRow, unitRow, typeRow}, 20);
    VlmArray sheet(frame, header);
    Record attrs;
    attrs.insert("model", QStringLiteral("customized"));
    attrs.insert("filename", filename);
    attrs.insert("comments", comments);
    attrs.insert("range", 0);
    sheet.setAttrinfo(attrs);
    data->addsheet(sheetname, std::move(sheet));
}

std::shared_ptr<VlmTbModel> DataImport::readcsv(frame::DataFrame table)
{
    if (table.rows() * table.cols() == 0)
        return nullptr;
    buildsheet(table, filename, QStringLiteral("Sheet1"));
    return data;
}

std::shared_ptr<VlmTbModel> DataImport::readexcel()
{
    const auto book = tabular::openWorkbook(filename);
    const QStringList names = book->sheetNames();
    for (int i = 0; i < names.size(); ++i) {
        frame::DataFrame df;
        try {
            df = tabular::sheetFrame(book->sheet(i));
        } catch (const std::exception &) {
            continue;   // a worksheet that cannot be read is left out
        }
        if (df.rows() * df.cols() == 0)
            return nullptr;
        buildsheet(df, names[i] + QLatin1Char('_') + filename, QStringLiteral("Sheet1"));
    }
    return data;
}

namespace {
frame::DataFrame arrayFrame(const tabular::NpyArray &a)
{
    if (a.shape.empty() || a.shape.size() > 2)
        throw ValueError(QStringLiteral("Must pass 2-d input. shape=(%1)")
                             .arg([&] {
                                 QStringList d;
                                 for (auto x : a.shape)
                                     d << QString::number(x);
                                 return d.join(QStringLiteral(", ")) + (a.shape.size() == 1 ? QStringLiteral(",") : QString());
                             }()));
    frame::NDArray values = a.values;
    if (a.shape.size() == 1)
        values = frame::NDArray({a.shape[0], 1}, a.values.flatPtr());
    return frame::DataFrame::fromArray(values);
}
} // namespace

// A sheet has no unsigned 64-bit column: an array holding such values of 2^63 and more
// arrives as doubles, and values above 2^53 are then other numbers than NumPy reads.
// The import goes on (the values are the nearest doubles), and the user is told how
// many changed, where they changed without a word while the sheet's dtype row still
// said "uint64".
static QString changedValuesNote(std::size_t changed)
{
    return QCoreApplication::translate("DataImport",
                                       "the array holds unsigned 64-bit integers of 2^63 and more, which no integer "
                                       "column of a sheet holds (its integers are int64): the values were read as "
                                       "float64 numbers, and %1 of them are the nearest float64 numbers, not the "
                                       "stored values")
        .arg(changed);
}

std::shared_ptr<VlmTbModel> DataImport::readnpy()
{
    const tabular::NpyArray a = tabular::readNpy(filename);
    buildsheet(arrayFrame(a), filename, QStringLiteral("Sheet1"), a.dtypeName);
    if (a.changedValues)
        warning = changedValuesNote(a.changedValues);
    return data;
}

std::shared_ptr<VlmTbModel> DataImport::readnpz()
{
    const auto members = tabular::readNpz(filename);
    QStringList names;
    for (const auto &m : members)
        names << pyQuote(m.first);
    logging::printLine(QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']'));
    QStringList notes;
    for (const auto &[name, array] : members) {
        buildsheet(arrayFrame(array), filename, name, array.dtypeName);
        if (array.changedValues)
            notes << pyQuote(name) + QStringLiteral(": ") + changedValuesNote(array.changedValues);
    }
    warning = notes.join(u'\n');
    return data;
}

std::shared_ptr<VlmTbModel> DataImport::loadvlmtable()
{
    const h5::File store = h5::File::open(filename);
    const h5::Group root = store.root();
    // A workbook file that pandas wrote (PyTables marks the root, pandas each frame) keeps
    // its frames in pandas' own layout and its lists and records as pickles, none of
    // which is read here: it is refused in those words, where the message spoke of a
    // "sheetlist" that "holds no JSON value" or a frame of "no frame format".
    if (root.attrs().contains(QStringLiteral("PYTABLES_FORMAT_VERSION"))) {
        for (const QString &name : root.childNames(h5::NodeKind::Group)) {
            const QString frame = name + QStringLiteral("/df");
            if (root.exists(frame) && root.kind(frame) == h5::NodeKind::Group
                && root.group(frame).attrs().contains(QStringLiteral("pandas_type")))
                throw ValueError(QCoreApplication::translate("DataImport",
                                                             "%1 was written by pandas (its sheets are in pandas' HDF5 "
                                                             "layout), which this program does not read: only workbook "
                                                             "files written by this program are read")
                                     .arg(filename));
        }
    }
    try {
        data->vlmlog = root.attrs().readText(QStringLiteral("vlmlog"));
    } catch (const std::exception &e) {
        logging::printLine(QString::fromUtf8(e.what()));
    }
    const QStringList sheets = listsItsSheets(version) ? root.attrs().readTexts(QStringLiteral("sheetlist"))
                                                       : root.childNames(h5::NodeKind::Group);
    for (const QString &name : sheets)
        data->addsheet(name, readstoredsheet(root.group(name)));
    return data;
}

} // namespace velmora
