#include "velmora/utils/vlmbase/vlmpersistence.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/mappedfile.h"
#include "core/pyformat.h"
#include "frame/excel.h"
#include "frame/reshape.h"
#include "h5/h5.h"
#include "velmora/_version.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmspe.h"
#include "zip/archive.h"
#include "zip/view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <optional>
#include <span>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

VELMORA_LOGGER("velmora.utils.vlmbase.vlmmodel")

namespace velmora {

namespace {

const QString kData = QStringLiteral("Data");
const QString kTable = QStringLiteral("Table");
const QString kFigure = QStringLiteral("Figure");
const QString kDataMember = QStringLiteral("Data.vlmdat");
const QString kTableMember = QStringLiteral("Table.vlmtbz");
const QString kFigureMember = QStringLiteral("Figure.vlmfigz");
const QString kFolderSuffix = QStringLiteral(".vlmfd");
const QString kOldVersion = QStringLiteral("< 2.0.2");
// The developer credit of the project file's comment.
const QString kDeveloper = QStringLiteral("The Velmora developers");

// The store settings of the table and figure folder stores.
h5::Filters storeFilters() { return h5::Filters::blosc(9, true, h5::Filters::BloscCompressor::BloscLZ); }

QString messagetext(const std::exception &e) { return errorMessage(e); }

QString messagetext(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}


// A name read from a store and used as one component of a store path.
void checkNodeName(const QString &name, const QString &what, const QString &file)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')
        || name.contains(QChar(0)))
        throw FormatError(QStringLiteral("%1 %2 in %3 is not a name of the store").arg(what, pyQuote(name), file));
}

// A name that becomes one file name inside a folder.
void checkFileName(const QString &name, const QString &what)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')
        || name.contains(u'\\') || name.contains(QChar(0)))
        throw ValueError(QStringLiteral("%1 %2 cannot name a file").arg(what, pyQuote(name)));
}

// Temporary folders are named "tmp<pid>_<16 hex digits>vlm" and hold the lock file
// ".lock", flock(2)ed by their owner while the folder lives.
const QRegularExpression &tempFolderName()
{
    static const QRegularExpression pattern(QStringLiteral("^tmp([0-9]{1,10})_[0-9a-f]{16}vlm$"));
    return pattern;
}
const char kTempLock[] = ".lock";
// A folder whose lock is free and whose process number is in use again counts as
// left over once it has not changed for this long.
constexpr time_t kLeftoverAge = 60;

// Removes the temporary folders that saves and opens killed before they ended left
// in base: folders of the pattern owned by the user whose process is gone and whose
// lock is free (or, with a free lock, that did not change for a minute). A folder
// without its lock file yet is left to its process while that runs. Best effort.
void removeLeftoverTempFolders(const QString &base)
{
    const QByteArray encoded = QFile::encodeName(base);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith("tmp") || !name.endsWith("vlm")) continue;
        const QRegularExpressionMatch match = tempFolderName().match(QString::fromLatin1(name));
        if (!match.hasMatch()) continue;
        const qlonglong pid = match.captured(1).toLongLong();
        struct stat st;
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || ::fstatat(dfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Held while the folder is removed, so that no other cleaner works on it too.
        const int lock = ::openat(dfd, (name + '/' + kTempLock).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool locked = lock >= 0, unlocked = locked ? ::flock(lock, LOCK_EX | LOCK_NB) == 0 : errno == ENOENT;
        if (unlocked && ((::kill(pid_t(pid), 0) != 0 && errno == ESRCH) || (locked && now - st.st_mtime > kLeftoverAge)))
            QDir(base + u'/' + QString::fromLatin1(name)).removeRecursively();
        if (lock >= 0) ::close(lock);
    }
    ::closedir(dir);
}

// A private folder of the system's temporary location whose name ends in "vlm",
// removed with everything in it when the object goes. Making one first removes what
// killed saves and opens left there.
class TempFolder {
public:
    TempFolder()
    {
        const QDir base(QDir::tempPath());
        removeLeftoverTempFolders(base.path());
        for (int attempt = 0; attempt < 64; ++attempt) {
            const QString name = QStringLiteral("tmp%1_%2vlm")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
            // mkdir fails when the name exists, so the folder is ours alone.
            if (base.mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
                path_ = base.filePath(name);
                // Best effort, as for the project file's working file. Waits for a
                // cleaner that holds it for a moment while it looks.
                lock_ = ::open(QFile::encodeName(file(QString::fromLatin1(kTempLock))).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                while (lock_ >= 0 && ::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {}
                return;
            }
            if (!base.exists())
                break;
        }
        throw IOError(QStringLiteral("cannot create a temporary folder in %1").arg(base.path()));
    }
    ~TempFolder()
    {
        QDir(path_).removeRecursively();
        if (lock_ >= 0) ::close(lock_);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    QString path() const { return path_; }
    QString file(const QString &name) const { return path_ + u'/' + name; }

private:
    QString path_;
    int lock_ = -1;
};

// A sweep, channel, frame or region name: the store keeps any name as a node of its
// own (storenodename encodes one that is no path component, "I/pA"); a channel's and a
// region's record is the attribute of its name, which cannot be empty.
void checkPartName(const QString &name, const QString &what, const QString &file, bool attribute)
{
    if (name.contains(QChar(0)) || (attribute && name.isEmpty()))
        throw FormatError(QStringLiteral("%1 %2 in %3 is not a name of the store").arg(what, pyQuote(name), file));
}

// The checks a data item passes before it is stored or after it was read, so that
// what was read can be stored again: the item's name one store path component, every
// other name one the store can keep, and no channel named like the sweep group's
// channel list.
void checkDataItem(const QString &itemname, const VlmDataItem &item, const QString &file)
{
    checkNodeName(itemname, QStringLiteral("data item"), file);
    if (item.vlmtype() == QLatin1String("sampleData")) {
        for (const auto &[sweepname, sweep] : static_cast<const VlmSamData &>(item)) {
            checkPartName(sweepname, QStringLiteral("sweep"), file, false);
            for (const auto &[channel, ch] : sweep.channelmap()) {
                checkPartName(channel, QStringLiteral("channel"), file, true);
                if (channel == QLatin1String("channellist"))
                    throw ValueError(QStringLiteral("channel %1 of sweep %2 of data item %3 cannot be stored: the name "
                                                    "is that of the sweep's channel list")
                                         .arg(pyQuote(channel), pyQuote(sweepname), pyQuote(itemname)));
            }
        }
    } else if (item.vlmtype() == QLatin1String("speData")) {
        for (const auto &[framename, frame] : static_cast<const VlmSpeData &>(item)) {
            checkPartName(framename, QStringLiteral("frame"), file, false);
            for (const auto &[roi, region] : frame.regionmap())
                checkPartName(roi, QStringLiteral("region"), file, true);
        }
    }
}

const TableGroup &tableGroup(const NamedMap<ProjectFolder> &project, const std::optional<QString> &root,
                             const std::optional<QString> &group, const QString &what)
{
    if (!root || !group) throw KeyError("None");
    const ProjectFolder &folder = project.at(*root);
    if (*group != kTable)
        throw TypeError(QStringLiteral("%1 works on table items; the current group is %2").arg(what, pyQuote(*group)));
    return folder.Table;
}

// The sheet "result" of a workbook; KeyError naming the item when it has none.
const VlmArray &resultSheet(const VlmTbModel &book, const QString &itemname)
{
    const VlmArray *sheet = book.find(QStringLiteral("result"));
    if (!sheet) throw KeyError(QStringLiteral("table item %1 has no sheet 'result'").arg(pyQuote(itemname)));
    return *sheet;
}

const Value &resultAttr(const VlmArray &sheet, const QString &key, const QString &itemname)
{
    if (!sheet.attrinfo().contains(key))
        throw KeyError(
            QStringLiteral("the sheet 'result' of table item %1 has no attribute %2").arg(pyQuote(itemname), pyQuote(key)));
    return sheet.attrinfo().at(key);
}

// The header of a merge of result sheets: the names, labels and units of the first
// sheet, a column that the first lacks (a column added to a later sheet) taking those of
// the first sheet that has it, and the types of the merged values. The first sheet's
// header did not fit a wider merge, and the sheet fell back to the letters, so that
// every column lost its name; and a type row kept from the first sheet showed the
// values of another type that a column took in the merge as that type (fractions of a
// column the first sheet had as integers cut to whole numbers).
frame::DataFrame mergedHeader(const std::vector<const VlmArray *> &sheets, const frame::DataFrame &merged)
{
    const std::int64_t cols = merged.cols();
    const QStringList dtypes = merged.dtypes();
    std::vector<frame::Scalar> cells(size_t(4 * cols));
    for (std::int64_t c = 0; c < cols; ++c) {
        const VlmArray *owner = nullptr;
        for (const VlmArray *sheet : sheets)
            if (sheet->htinfo().cols() > c && sheet->htinfo().rows() >= 3) {
                owner = sheet;
                break;
            }
        for (std::int64_t r = 0; r < 3; ++r)
            cells[size_t(r * cols + c)] = owner ? owner->htinfo().iat(r, c)
                                        : r == 0 ? merged.columns().at(c)
                                                 : frame::Scalar(r == 1 ? QStringLiteral("None") : QString());
        cells[size_t(3 * cols + c)] = frame::Scalar(dtypes.at(qsizetype(c)));
    }
    return frame::DataFrame::construct(frame::NDArray({4, cols}, frame::Column::object(std::move(cells))),
                                       frame::DType::Object);
}

// The two ends of a "Range" attribute (a list or array of at least two numbers).
std::pair<double, double> rangeEnds(const Value &range, const QString &itemname)
{
    std::vector<double> ends;
    if (range.isList()) {
        for (const Value &v : range.toList()) {
            if (!v.isNumber()) {
                ends.clear();
                break;
            }
            ends.push_back(v.toDouble());
        }
    } else if (range.isArray()) {
        ends = range.toArray();
    }
    if (ends.size() < 2)
        throw ValueError(QStringLiteral("the range %1 of table item %2 is not a start and an end")
                             .arg(range.repr(), pyQuote(itemname)));
    return {ends[0], ends[1]};
}

// The JSON text of one string as Python's json.dumps writes it with ensure_ascii.
QString asciiJsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\b': out += QStringLiteral("\\b"); break;
        case u'\f': out += QStringLiteral("\\f"); break;
        default:
            // UTF-16 code units: characters beyond U+FFFF come out as surrogate pairs.
            if (u < 0x20 || u > 0x7e) out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else out += c;
        }
    }
    return out + u'"';
}

} // namespace

// ---- figure windows ------------------------------------------------------------------

VlmFigureIO::~VlmFigureIO() = default;

QByteArray VlmFigureIO::savefigbytes()
{
    throw NotImplementedError("this figure window has no single-figure export");
}

VlmFigureIO &figurewindow(const WindowDirectory *windows, const ItemPath &path)
{
    DocumentWindow *window = windows ? windows->window(path) : nullptr;
    if (!window) throw AttributeError(QStringLiteral("figure item %1 has no open window").arg(pyQuote(path.item)));
    VlmFigureIO *io = window->figureWriter();
    if (!io) throw AttributeError(QStringLiteral("the window of figure item %1 is no figure window").arg(pyQuote(path.item)));
    return *io;
}

// ---- the project file's comment ------------------------------------------------------

QString loginname()
{
    for (const char *name : {"LOGNAME", "USER", "LNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
#ifdef Q_OS_UNIX
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name) return QString::fromLocal8Bit(entry->pw_name);
#endif
    throw IOError("the login name of the current user cannot be found");
}

QByteArray projectcomment(const QString &version, const QString &author)
{
    const QString text = QStringLiteral("{\n  \"version\": %1,\n  \"software\": %2,\n  \"Author\": %3,\n  \"Developer\": %4\n}")
                             .arg(asciiJsonString(version), asciiJsonString(QStringLiteral("Velmora")),
                                  asciiJsonString(author), asciiJsonString(kDeveloper));
    return text.toLatin1();
}

// ---- the project file ----------------------------------------------------------------

namespace {

// The members of a folder archive, in their order; each has its line in the
// message of a save when it fails.
enum Member { kDataAt, kTableAt, kFigureAt, kMembers };
const QString &memberKind(int m) { return m == kDataAt ? kData : m == kTableAt ? kTable : kFigure; }
int memberAt(const QString &entry)
{
    return entry == kDataMember ? kDataAt : entry == kTableMember ? kTableAt : kFigureAt;
}
const QString &memberFile(int m) { return m == kDataAt ? kDataMember : m == kTableAt ? kTableMember : kFigureMember; }

// A folder of a save on its way into the project file: what failed of it (the
// error's text per member that failed), and the mapped sample arrays its data
// store reads from, which must still be as they were once the folder is copied.
struct SavedFolder {
    QString name;
    std::array<std::optional<QString>, kMembers> failed;
    std::vector<NdArray> mapped;
    bool ok() const
    {
        return std::none_of(failed.begin(), failed.end(), [](const auto &t) { return t.has_value(); });
    }
    // The first mapped recording that changed since it was read: the data
    // member fails with what happened to it and what the user can do, since
    // no save keeps the folder while the item holds those samples.
    bool checkMapped()
    {
        for (const NdArray &a : mapped) {
            try {
                a.checkSource();
            } catch (const Error &e) {
                failed[kDataAt] = e.message() + QStringLiteral("; remove its item (or import the file anew) to save the project");
                return false;
            }
        }
        return true;
    }
};

// The text of a member's failure with its staged store named as the user knows it:
// that member of its folder in the project file, and the temporary folder it was
// written in (a full temporary folder is the common cause). The staged path itself
// ("/tmp/tmp8737_...vlm/f0/Table.vlmtbz") meant nothing to the user. What failed
// inside the store keeps its own name (a dataset "/book/Sheet1/values" names the
// table item and its sheet).
QString stagedFailure(const QString &text, const QString &staged, int member, const QString &folder,
                      const QString &fname)
{
    const QString store = QStringLiteral("the %1 store of folder %2 of %3 (in the temporary folder %4)")
                              .arg(memberKind(member), pyQuote(folder), fname, QDir::tempPath());
    QString out = text;
    out.replace(u'"' + staged + u'"', store);
    out.replace(staged, store);
    return out;
}

// The bytes of the arrays of a measurement item: the bulk of what its folder's data
// store puts into the project file.
qint64 sampleBytes(const VlmDataItem &item)
{
    qint64 total = 0;
    if (const auto *samples = dynamic_cast<const VlmSamData *>(&item)) {
        for (const auto &[sweepname, sweep] : *samples)
            for (const auto &[name, channel] : sweep.channelmap()) total += qint64(channel.data().nbytes());
    } else if (const auto *spectra = dynamic_cast<const VlmSpeData *>(&item)) {
        if (spectra->wavelength()) total += qint64(spectra->wavelength()->nbytes());
        for (const auto &[framename, frame] : *spectra)
            for (const auto &[name, region] : frame.regionmap()) total += qint64(region.data().nbytes());
    }
    return total;
}

qint64 sampleBytes(const ProjectFolder &folder)
{
    qint64 total = 0;
    for (const auto &[name, item] : folder.Data)
        if (item) total += sampleBytes(*item);
    return total;
}

} // namespace

std::pair<bool, QString> VLMModel::saveproject(const QString &fname,
                                               const std::function<void(qint64, qint64)> &progress) const
{
    const QByteArray comment = projectcomment(version, loginname());
    const TempFolder temp;
    // The writer streams the archive into a working file beside fname (beside the
    // file it links to) and renames it into place only on commit: an error that ends
    // the save, or a member that fails, leaves the previous file as it was. A
    // read-only fname is refused here, before any store is written.
    zip::Writer archive(fname);
    archive.setComment(comment);
    std::vector<SavedFolder> folders;
    const auto allOk = [&folders] {
        return std::all_of(folders.begin(), folders.end(), [](const SavedFolder &f) { return f.ok(); });
    };
    // While the calling thread writes a folder's stores (figure windows write
    // themselves there), the previous folder's archive is streamed into the project
    // file on a worker thread, straight from the store files and the channels'
    // arrays. The future waits for its task when it goes, before the archive and the
    // temporary folder go.
    std::future<void> adding;
    size_t addingFolder = 0;
    QString addingStaged;
    // What the file is expected to take: the staged stores of the folders written so
    // far and the samples of those still to come.
    qint64 expected = 0;
    for (const auto &[foldername, group] : project) expected += sampleBytes(group);
    const auto report = [&] {
        if (progress) progress(qint64(archive.bytesWritten()), expected);
    };
    report();
    // The end of the previous folder's copy. A store file or a mapped recording that
    // could not be read as it was fails its member (a full temporary folder, another
    // program's change); any other failure of the copy ends the save.
    const auto finishAdding = [&] {
        if (!adding.valid()) return;
        SavedFolder &folder = folders[addingFolder];
        if (progress)
            while (adding.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) report();
        try {
            adding.get();
        } catch (const zip::SourceError &e) {
            for (const zip::SourceError::Failure &f : e.failures()) {
                const int m = memberAt(f.member);
                folder.failed[size_t(m)] = stagedFailure(f.damage, addingStaged + memberFile(m), m, folder.name, fname);
            }
        } catch (const Error &) {
            if (folder.checkMapped()) throw;
        }
        folder.checkMapped();
    };
    for (const auto &[foldername, group] : project) {
        checkFileName(foldername, QStringLiteral("folder name"));
        const size_t index = folders.size();
        folders.push_back({foldername, {}, {}});
        // Each folder's stores in a folder of their own, since they may still be
        // copied while the next folder's are written.
        const QString sub = QStringLiteral("f%1").arg(index);
        if (!QDir(temp.path()).mkdir(sub))
            throw IOError(QStringLiteral("cannot create a temporary folder in %1").arg(temp.path()));
        const QString staged = temp.file(sub) + u'/';
        std::vector<zip::Writer::Member> members;
        const QString datapath = staged + kDataMember, tablepath = staged + kTableMember,
                      figurepath = staged + kFigureMember;
        std::array<std::optional<QString>, kMembers> &failed = folders[index].failed;
        try {
            for (const auto &[name, item] : group.Data)
                if (item)
                    for (const NdArray &a : mappedArrays(*item)) folders[index].mapped.push_back(a);
            // The channels' samples are not written into the store file: they go
            // into the project file straight from the model's arrays, which stay
            // as they are while the model saves.
            const h5::DeferredWrites deferred(datapath);
            writedatafolder(datapath, foldername);
            std::vector<zip::Writer::Patch> patches;
            for (const h5::DeferredWrites::Range &r : deferred.ranges()) patches.push_back({r.offset, r.bytes});
            members.push_back({kDataMember, datapath, std::move(patches)});
        } catch (const std::exception &e) {
            failed[kDataAt] = stagedFailure(messagetext(e), datapath, kDataAt, foldername, fname);
            logging::printLine(*failed[kDataAt]);
            folders[index].checkMapped();
        }
        try {
            writetablefolder(tablepath, foldername);
            members.push_back({kTableMember, tablepath});
        } catch (const std::exception &e) {
            failed[kTableAt] = stagedFailure(messagetext(e), tablepath, kTableAt, foldername, fname);
            logging::printLine(stagedFailure(errorText(e), tablepath, kTableAt, foldername, fname));
            logging::printLine(*failed[kTableAt]);
        }
        try {
            writefigfolder(figurepath, foldername);
            members.push_back({kFigureMember, figurepath});
        } catch (const std::exception &e) {
            failed[kFigureAt] = stagedFailure(messagetext(e), figurepath, kFigureAt, foldername, fname);
            logging::printLine(stagedFailure(errorText(e), figurepath, kFigureAt, foldername, fname));
        }
        expected -= sampleBytes(group);
        for (const zip::Writer::Member &m : members) expected += QFileInfo(m.sourcePath).size();
        report();
        finishAdding();
        if (!allOk()) {
            // The file will not be written: the other stores are still made, so that
            // the message names every store that fails, but none is copied.
            QDir(staged).removeRecursively();
            continue;
        }
        addingFolder = index;
        addingStaged = staged;
        adding = std::async(std::launch::async, [&archive, entry = foldername + kFolderSuffix, members = std::move(members)] {
            archive.addArchive(entry, members);
            for (const zip::Writer::Member &m : members) QFile::remove(m.sourcePath);
        });
    }
    finishAdding();

    // "save <folder>-<member> failed: <error>" for every failed member, folder by
    // folder in the order Data, Table, Figure. A save that wrote nothing does not
    // begin by saying it finished (the failure lines followed "save project finished!").
    const bool flag = allOk();
    QString msg = flag ? QStringLiteral("save project finished!")
                       : QCoreApplication::translate("VLMModel", "save project failed!");
    for (const SavedFolder &folder : folders)
        for (int m = 0; m < kMembers; ++m)
            if (const std::optional<QString> &error = folder.failed[size_t(m)])
                msg = QStringLiteral("%1\nsave %2-%3 failed: %4").arg(msg, folder.name, memberKind(m), *error);
    if (!flag) {
        // A file without a member opens without what that member held: rather than
        // replace the previous file with one, the archive is discarded (the writer goes without
        // commit). Without a previous file nothing is written.
        msg += u'\n'
               + (QFileInfo::exists(fname)
                      ? QCoreApplication::translate("VLMModel", "the project was not saved: %1 is left as it was").arg(fname)
                      : QCoreApplication::translate("VLMModel", "the project was not saved: nothing was written to %1").arg(fname));
        return {flag, msg};
    }
    archive.commit();
    report();
    return {flag, msg};
}

struct ProjectFile::Temp {
    TempFolder folder;
};

ProjectFile::ProjectFile() = default;
ProjectFile::~ProjectFile() = default;

QString ProjectFile::fileversion() const
{
    // A comment that is JSON but no object, or an object without "version", is read
    // like any other; only the version asked for here fails.
    if (!commentobject)
        throw TypeError(QStringLiteral("the comment of %1 is no JSON object: it has no version").arg(path));
    if (!fileinfo.contains(QStringLiteral("version")))
        throw KeyError(QStringLiteral("'version'"));
    return fileinfo.value(QStringLiteral("version")).asString();
}

namespace {

// This many folders are read on worker threads ahead of the one whose items the
// calling thread puts into the model.
constexpr size_t kFoldersAhead = 2;

// What is read of one folder of a project file on a worker thread; the
// calling thread puts it into the model.
using TableBooks = std::vector<std::pair<QString, std::shared_ptr<VlmTbModel>>>;
struct FolderRead {
    DataItemList data;
    std::vector<LeftOutItem> leftout;
    TableBooks tables;
    QStringList figures;
    QString figurepath;
    // A failure: the member being read ("" for the folder archive itself), and the
    // error. notarchive: the entry is no ZIP archive at all, which fails the file;
    // any other failure fails only this folder, which keeps what was read before it.
    QString member;
    std::exception_ptr error;
    bool notarchive = false;
};

// The folder archive of one entry of the project file, every byte of it checked
// against the CRC-32 of the entry and those of its members before anything of it
// is used. An entry that is no ZIP archive sets out.notarchive.
zip::ArchiveView checkedFolder(const zip::ArchiveView &project, const zip::ArchiveView::Entry &entry, FolderRead &out)
{
    const QString what = QStringLiteral("the folder archive");
    if (!entry.stored())
        throw FormatError(QStringLiteral("%1 is compressed (method %2); a project file holds it stored")
                              .arg(what)
                              .arg(entry.method));
    const std::span<const std::byte> bytes = project.data(entry);
    std::optional<zip::ArchiveView> folder;
    try {
        folder.emplace(bytes, what);
    } catch (const FormatError &) {
        if (zip::crc32(bytes) != entry.crc)
            throw FormatError(QStringLiteral("%1 is damaged: its CRC-32 does not match").arg(what));
        out.notarchive = true;
        throw;
    }
    if (folder->verify() != entry.crc)
        throw FormatError(QStringLiteral("%1 is damaged: its CRC-32 does not match").arg(what));
    return std::move(*folder);
}

// The workbooks of a table folder store, in its order, appended to books as each is
// read.
void readtablebooks(const h5::Group &root, const QString &fileobj, TableBooks &books);

void readtablebooks(const QString &fileobj, TableBooks &books)
{
    h5::File store = h5::File::open(fileobj);
    const h5::Group root = store.root();
    readOwnStore(root, fileobj, [&] { readtablebooks(root, fileobj, books); });
    store.close();
}

void readtablebooks(const h5::Group &root, const QString &fileobj, TableBooks &books)
{
    const QStringList names = root.attrs().contains(QStringLiteral("tablelist"))
                                  ? root.attrs().readTexts(QStringLiteral("tablelist"))
                                  : root.childNames(h5::NodeKind::Group);
    for (const QString &name : names) {
        checkNodeName(name, QStringLiteral("table"), fileobj);
        auto book = std::make_shared<VlmTbModel>();
        try {
            book->vlmlog = root.group(name).attrs().readText(QStringLiteral("vlmlog"));
        } catch (const Error &) {
            // A workbook without its log keeps the empty one.
        }
        const h5::Group group = root.group(name);
        const QStringList sheets = group.attrs().contains(QStringLiteral("sheetlist"))
                                       ? group.attrs().readTexts(QStringLiteral("sheetlist"))
                                       : group.childNames(h5::NodeKind::Group);
        for (const QString &sheetname : sheets) {
            checkNodeName(sheetname, QStringLiteral("sheet"), fileobj);
            book->addsheet(sheetname, readstoredsheet(group.group(sheetname)));
        }
        books.emplace_back(name, std::move(book));
    }
}

// Checks and reads the folder archive of entry k, its members in the order Data,
// Table, Figure: a member that is missing or cannot be read ends the folder there,
// with what the members before it gave. The stores are opened under names inside
// the project file, which the store readers open them by: no file of that name is
// made. The figure windows are rebuilt later from a file of the figure store,
// written into a folder of its own under temp.
FolderRead readFolder(const zip::ArchiveView &archive, const zip::ArchiveView::Entry &entry, size_t k,
                      const std::shared_ptr<const MappedFile> &mapped, const QString &fname, qint64 layout,
                      const QString &temp)
{
    FolderRead out;
    try {
        const zip::ArchiveView folder = checkedFolder(archive, entry, out);
        const auto store = [&](const QString &name) {
            out.member = name;
            const zip::ArchiveView::Entry *e = folder.find(name);
            if (!e) throw FormatError(QStringLiteral("the folder archive has no member %1").arg(name));
            if (!e->stored())
                throw FormatError(QStringLiteral("the member %1 of the folder archive is compressed (method %2)")
                                      .arg(name)
                                      .arg(e->method));
            return folder.data(*e);
        };
        const QString inside = fname + u'/' + entry.name + u'/';
        {
            const std::span<const std::byte> bytes = store(kDataMember);
            const h5::MountedImage image(inside + kDataMember, bytes.data(), bytes.size(), mapped);
            velmora::loaddatafolder(inside + kDataMember, layout, &out.leftout, out.data);
        }
        for (size_t i = 0; i < out.data.size(); ++i) {
            try {
                checkFileName(out.data[i].first, QStringLiteral("data item name"));
                checkDataItem(out.data[i].first, *out.data[i].second, inside + kDataMember);
            } catch (...) {
                out.data.resize(i);   // the items before the refused one stay
                throw;
            }
        }
        {
            const std::span<const std::byte> bytes = store(kTableMember);
            const h5::MountedImage image(inside + kTableMember, bytes.data(), bytes.size(), mapped);
            readtablebooks(inside + kTableMember, out.tables);
        }
        // A workbook name that cannot name an item once cleaned (a backslash in it) fails the
        // folder at its member, as a data item name does; it used to fail the whole
        // open when the item was added, every other folder of the file with it (a mend).
        for (size_t i = 0; i < out.tables.size(); ++i) {
            try {
                checkFileName(filtername(out.tables[i].first), QStringLiteral("table name"));
            } catch (...) {
                out.tables.resize(i);   // the workbooks before the refused one stay
                throw;
            }
        }
        const std::span<const std::byte> figurebytes = store(kFigureMember);
        {
            const h5::File figures = h5::File::openImage(figurebytes.data(), figurebytes.size(), mapped, inside + kFigureMember);
            out.figures = figurestorenames(figures);
        }
        const QString sub = QStringLiteral("f%1").arg(k);
        if (!QDir(temp).mkdir(sub)) throw IOError(QStringLiteral("cannot create a temporary folder in %1").arg(temp));
        out.figurepath = temp + u'/' + sub + u'/' + kFigureMember;
        QFile file(out.figurepath);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(figurebytes.data()), qint64(figurebytes.size())) != qint64(figurebytes.size()))
            throw IOError(QStringLiteral("cannot write %1: %2").arg(out.figurepath, file.errorString()));
        file.close();
    } catch (...) {
        out.error = std::current_exception();
        out.figures.clear();
        out.figurepath.clear();
    }
    return out;
}

} // namespace

std::unique_ptr<ProjectFile> ProjectFile::read(const QString &fname, const QString &version)
{
    std::unique_ptr<ProjectFile> file(new ProjectFile());
    file->path = fname;
    const QFileInfo info(fname);
    if (info.isFile() && info.size() == 0)
        throw FormatError(QStringLiteral("%1 is not a project file: it is empty").arg(fname));
    // The file is read in place: its folder archives and their member stores are
    // byte ranges of the mapped file, which the stores are opened from.
    const std::shared_ptr<const MappedFile> mapped = MappedFile::open(fname);
    // Another program may cut the file short or write to it meanwhile: what was
    // read of it then counts for nothing, whatever error it gave.
    const auto checkUnchanged = [&] {
        if (mapped->changed())
            throw FormatError(QStringLiteral("cannot open project %1: the file is damaged: another program changed it "
                                             "(cut it short or wrote to it) while it was read")
                                  .arg(fname));
    };
    std::optional<zip::ArchiveView> view;
    try {
        view.emplace(mapped->bytes(), fname);
    } catch (const Error &) {
        checkUnchanged();
        throw;
    }
    const zip::ArchiveView &archive = *view;
    const QByteArray comment = archive.comment();
    // A folder whose record the directory lost would open as if the project never had
    // it (with the only folder gone, as an empty project): it is named instead.
    for (const zip::ArchiveView::Unlisted &entry : archive.unlisted()) {
        if (archive.find(entry.name)) continue;
        const qsizetype dot = entry.name.lastIndexOf(u'.');
        const QString folder = dot >= 0 ? entry.name.left(dot) : entry.name;
        file->unlistedfolders << folder;
    }

    if (comment.isEmpty()) {
        logging::printLine(QStringLiteral("Project version %1").arg(kOldVersion));
        file->fileinfo = Record{{QStringLiteral("version"), kOldVersion}};
    } else {
        Value info;
        try {
            info = json::read(comment);
        } catch (const Error &e) {
            checkUnchanged();
            throw FormatError(QStringLiteral("%1 is not a project file: its comment is not JSON (%2)").arg(fname, e.message()));
        }
        file->commentobject = info.isRecord();
        if (file->commentobject) file->fileinfo = info.toRecord();
    }

    // The folders are read into a model of their own, which nothing else sees.
    VLMModel staging(version);
    staging.projectInit(true);
    const qint64 layout = staging.storelayout();
    file->temp_ = std::make_unique<Temp>();
    const QString temp = file->temp_->folder.path();
    const std::vector<zip::ArchiveView::Entry> &entries = archive.entries();
    // The futures of std::async wait for their task when they go, so every read
    // ends before the archive and the mapping go.
    std::deque<std::future<FolderRead>> reading;
    size_t launched = 0;
    const auto launch = [&] {
        while (launched < entries.size() && reading.size() < kFoldersAhead) {
            reading.push_back(std::async(std::launch::async, readFolder, std::cref(archive), std::cref(entries[launched]),
                                         launched, std::cref(mapped), std::cref(fname), layout, std::cref(temp)));
            ++launched;
        }
    };

    std::set<QString> seen;
    for (size_t k = 0; k < entries.size(); ++k) {
        const QString &entryname = entries[k].name;
        const qsizetype dot = entryname.lastIndexOf(u'.');
        const QString foldername = dot >= 0 ? entryname.left(dot) : entryname;
        QString member;
        try {
            // The name is checked before anything of the folder is used; a second
            // folder of one name would silently replace the first.
            checkFileName(foldername, QStringLiteral("folder name"));
            if (!seen.insert(foldername).second) throw FormatError(QStringLiteral("the file holds this folder twice"));
            launch();
            FolderRead read = reading.front().get();
            reading.pop_front();
            checkUnchanged();
            launch();
            if (read.error && read.notarchive) {
                member = read.member;
                std::rethrow_exception(read.error);
            }
            staging.addfolderwithname(foldername);
            staging.updateviewfolder(Record{{QStringLiteral("rootitem"), foldername}, {QStringLiteral("childitem"), Value()}});
            member = kDataMember;
            for (auto &[name, item] : read.data) staging.addDataItem(std::move(item), name);
            for (const LeftOutItem &item : read.leftout) file->leftout.push_back({foldername, item.name, item.vlmtype});
            member = kTableMember;
            for (auto &[name, book] : read.tables) staging.addTableItem(std::move(book), name);
            if (read.error) {
                // One folder that cannot be read fails only itself: it keeps what its
                // members before the failing one gave, is named, and the next folder
                // is read as usual.
                const QString why = messagetext(read.error);
                qCWarning(logger).noquote() << QStringLiteral("cannot read folder %1 of %2%3: %4")
                                                   .arg(pyQuote(foldername), fname,
                                                        read.member.isEmpty() ? QString() : QStringLiteral(", member ") + read.member,
                                                        why);
                file->failedfolders.push_back({foldername, read.member, why});
            } else {
                file->figurestores.push_back({foldername, read.figurepath, read.figures});
            }
        } catch (const std::exception &e) {
            checkUnchanged();
            const QString where = member.isEmpty() ? QStringLiteral("folder %1").arg(pyQuote(foldername))
                                                   : QStringLiteral("folder %1, member %2").arg(pyQuote(foldername), member);
            throw FormatError(QStringLiteral("cannot open project %1: %2: %3").arg(fname, where, errorText(e)));
        }
    }
    checkUnchanged();
    file->folders = std::move(staging.project);
    return file;
}

std::unique_ptr<ProjectFile> VLMModel::loadproject(const QString &fname)
{
    std::unique_ptr<ProjectFile> file = ProjectFile::read(fname, version);
    applyproject(*file);
    return file;
}

void VLMModel::applyproject(ProjectFile &file)
{
    // The views see one model reset around the whole operation.
    beginReset();
    struct EndReset {
        VLMModel *model;
        ~EndReset() { model->endReset(); }
    } endreset{this};
    projectInit();
    std::optional<QString> last;
    NamedMap<ProjectFolder> folders = project;
    for (auto &[name, folder] : file.folders) {
        folders.insert(name, std::move(folder));
        last = name;
    }
    file.folders.clear();
    document().replaceFolders(std::move(folders));
    currentitem = Record{{QStringLiteral("rootitem"), last ? Value(*last) : Value()}, {QStringLiteral("childitem"), Value()}};
    emit folderchanged(currentfoldertree());
    currentviewupdate();
}

// ---- the data folder store -----------------------------------------------------------

qint64 VLMModel::storelayout() const
{
    // The running program writes the listed layout, so it reads that layout whatever
    // its own version number is; other version texts choose as their number says.
    if (version == get_versions()) return kListedStoreVersion;
    return storeversion(version);
}

// The exports of a folder's stores write aside and rename over the old file, so that
// a failed or killed export leaves the old file whole (they used to rewrite it in place).
QString VLMModel::savedatafolder(const QString &file_obj, const QString &rootitem) const
{
    // Refused names are reported with the file's own name, not its working file's.
    for (const auto &[name, item] : project.at(rootitem).Data)
        if (item) checkDataItem(name, *item, file_obj);
    AtomicFile out(file_obj);
    writedatafolder(out.path(), rootitem, file_obj);
    out.commit();
    return file_obj;
}

void VLMModel::writedatafolder(const QString &path, const QString &rootitem, const QString &shownAs) const
{
    const ProjectFolder &folder = project.at(rootitem);
    DataItemList items;
    for (const auto &[name, item] : folder.Data) {
        if (item) checkDataItem(name, *item, path);
        items.emplace_back(name, item);
    }
    velmora::savedatafolder(path, items, shownAs);
}

void VLMModel::loaddatafolder(const QString &fileobj)
{
    currentFolder();   // the target folder exists before anything is read
    // A read that fails at an item ends the load with its error; the items read before
    // it are added first.
    DataItemList items;
    std::exception_ptr failure;
    try {
        velmora::loaddatafolder(fileobj, storelayout(), nullptr, items);
    } catch (...) {
        failure = std::current_exception();
    }
    for (size_t i = 0; i < items.size(); ++i) {
        try {
            checkFileName(items[i].first, QStringLiteral("data item name"));
            checkDataItem(items[i].first, *items[i].second, fileobj);
        } catch (...) {
            failure = std::current_exception();
            items.resize(i);
        }
    }
    {
        // The views see one model reset around the whole operation.
        beginReset();
        struct EndReset {
            VLMModel *model;
            ~EndReset() { model->endReset(); }
        } endreset{this};
        for (const auto &[name, item] : items) addDataItem(item, name);
    }
    if (failure) std::rethrow_exception(failure);
}

void VLMModel::loadsampdataitem(const h5::File &hf, const QString &key)
{
    currentFolder();
    checkNodeName(key, QStringLiteral("data item"), hf.path());
    std::shared_ptr<VlmSamData> item = velmora::loadsampdataitem(hf.group(key), storelayout());
    checkFileName(key, QStringLiteral("data item name"));
    checkDataItem(key, *item, hf.path());
    addDataItem(std::move(item), key);
}

void VLMModel::loadspedataitem(const h5::File &hf, const QString &key)
{
    currentFolder();
    checkNodeName(key, QStringLiteral("data item"), hf.path());
    std::shared_ptr<VlmSpeData> item = velmora::loadspedataitem(hf.group(key), storelayout());
    checkFileName(key, QStringLiteral("data item name"));
    checkDataItem(key, *item, hf.path());
    addDataItem(std::move(item), key);
}

// ---- the table folder store ----------------------------------------------------------

QString VLMModel::saveonetablefolder(const QString &fileobj, const QString &rootitem) const
{
    (void)project.at(rootitem);
    AtomicFile out(fileobj);
    writetablefolder(out.path(), rootitem, fileobj);
    out.commit();
    return fileobj;
}

void VLMModel::writetablefolder(const QString &fileobj, const QString &rootitem, const QString &shownAs) const
{
    const ProjectFolder &folder = project.at(rootitem);
    h5::File store = h5::File::create(fileobj, shownAs);
    store.attrs().writeText(QStringLiteral("version"), version);
    store.attrs().writeTexts(QStringLiteral("tablelist"), folder.Table.keys());
    for (const auto &[name, book] : folder.Table) {
        if (!book) throw ValueError(QStringLiteral("table item %1 holds no workbook").arg(pyQuote(name)));
        book->savefolderstore(store, name);
    }
    store.close();
}

void VLMModel::loadtablefolder(const QString &fileobj)
{
    currentFolder();
    // A workbook that cannot be read ends the load with its error; the workbooks read
    // before it are added first.
    TableBooks books;
    std::exception_ptr failure;
    try {
        readtablebooks(fileobj, books);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // The views see one model reset around the whole operation.
        beginReset();
        struct EndReset {
            VLMModel *model;
            ~EndReset() { model->endReset(); }
        } endreset{this};
        for (auto &[name, book] : books) addTableItem(std::move(book), name);
    }
    if (failure) std::rethrow_exception(failure);
}

QString VLMModel::savevlmtable(const QString &fileobj, const QString &rootitem, const QString &childitem,
                               const QString &itemrname) const
{
    const ProjectFolder &folder = project.at(rootitem);
    if (childitem != kTable) {
        if (!folder.contains(childitem, itemrname)) throw KeyError(pyQuote(itemrname));
        throw TypeError(QStringLiteral("item %1 is not a workbook").arg(pyQuote(itemrname)));
    }
    return folder.Table.at(itemrname)->savevlmtable(fileobj);
}

// ---- the figure folder store ---------------------------------------------------------

QStringList figurestorenames(const h5::File &store)
{
    const h5::Group root = store.root();
    QStringList names;
    readOwnStore(root, store.path(), [&] {
        if (!root.attrs().contains(QStringLiteral("figurelist"))) {
            names = root.childNames(h5::NodeKind::Group);
            return;
        }
        names = root.attrs().readTexts(QStringLiteral("figurelist"));
        for (const QString &name : names) checkNodeName(name, QStringLiteral("figure"), store.path());
    });
    return names;
}

void VLMModel::saveonefigfolderv2(const QString &file_obj, const QString &rootitem) const
{
    (void)project.at(rootitem);
    AtomicFile out(file_obj);
    writefigfolder(out.path(), rootitem, file_obj);
    out.commit();
}

void VLMModel::writefigfolder(const QString &file_obj, const QString &rootitem, const QString &shownAs) const
{
    const ProjectFolder &folder = project.at(rootitem);
    h5::File store = h5::File::create(file_obj, shownAs);
    store.attrs().writeText(QStringLiteral("version"), version);
    store.attrs().writeTexts(QStringLiteral("figurelist"), folder.Figure.keys());
    const h5::Group root = store.root();
    for (const auto &[name, record] : folder.Figure) {
        if (!record) throw AttributeError(QStringLiteral("figure item %1 holds no record").arg(pyQuote(name)));
        const h5::Group group = root.exists(name) ? root.group(name) : root.createGroup(name, storeFilters());
        figurewindow(windows(), ItemPath{rootitem, kFigure, name, std::nullopt}).getsavefigIO(store, group);
    }
    store.close();
}

QByteArray VLMModel::saveonefigfolder(const QString &rootitem, const std::optional<QString> &name) const
{
    const ProjectFolder &folder = project.at(rootitem);
    std::optional<TempFolder> temp;
    QString target;
    if (name) {
        target = *name;
    } else {
        temp.emplace();
        target = temp->file(QStringLiteral("figures.zip"));
    }
    zip::Writer archive(target);
    for (const auto &[itemname, record] : folder.Figure) {
        try {
            if (!record) throw AttributeError(QStringLiteral("figure item %1 holds no record").arg(pyQuote(itemname)));
            VlmFigureIO &window = figurewindow(windows(), ItemPath{rootitem, kFigure, itemname, std::nullopt});
            if (window.figtype() == QLatin1String("ipythonfig")) continue;
            archive.addData(itemname + QStringLiteral(".vlmfig"), window.savefigbytes());
        } catch (const std::exception &e) {
            logging::printLine(errorText(e), logging::Console::Err);
        }
    }
    archive.commit();
    if (name) return {};
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("cannot read %1: %2").arg(target, file.errorString()));
    return file.readAll();
}

// ---- exports of checked items --------------------------------------------------------

namespace {

// The files one export has written, by what they are on the disk (device and inode):
// two names of a folder that does not tell upper from lower case (a USB stick, a
// Windows share) lead to one file, and the later item replaced the earlier one's file
// while the export reported every item written.
class ExportedFiles {
public:
    static std::optional<std::pair<dev_t, ino_t>> identity(const QString &path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
        return std::make_pair(st.st_dev, st.st_ino);
    }
    // IOError when path leads to a file written for an earlier item, unless it was
    // written under this very path and sameNameAllowed.
    void check(const QString &item, const QString &path, bool sameNameAllowed) const
    {
        const auto id = identity(path);
        if (!id) return;
        for (const Entry &e : written)
            if (e.id == *id && !(sameNameAllowed && e.path == path))
                throw IOError(QStringLiteral("cannot export %1 to \"%2\": in this folder it is the file \"%3\" of %4, "
                                             "exported already (the folder does not tell upper from lower case)")
                                  .arg(pyQuote(item), path, e.path, pyQuote(e.item)));
    }
    void add(const QString &item, const QString &path)
    {
        if (const auto id = identity(path)) written.push_back({item, path, *id});
    }

private:
    struct Entry {
        QString item, path;
        std::pair<dev_t, ino_t> id;
    };
    std::vector<Entry> written;
};

// The files exporeoneTable writes for an item: one, or one per sheet for ".csv".
QStringList tableExportPaths(const VlmTbModel &book, const QString &itemname, const QString &format, const QString &folder)
{
    if (format != QLatin1String(".csv")) return {QStringLiteral("%1/%2%3").arg(folder, itemname, format)};
    QStringList paths;
    for (const QString &sheet : book.datalist())
        paths << QStringLiteral("%1/%2_%3.csv").arg(folder, itemname, sheet);
    return paths;
}

// Writes a workbook as an ".xlsx", ".csv" (a file per sheet) or ".mat" file named after
// its item.
void writeTableExport(const VlmTbModel &book, const QString &itemname, const QString &format, const QString &folder)
{
    if (format == QLatin1String(".xlsx")) {
        frame::ExcelWriter writer(QStringLiteral("%1/%2%3").arg(folder, itemname, format));
        book.to_excel(writer, false);
        writer.close();
    } else if (format == QLatin1String(".csv")) {
        book.to_csv(QStringLiteral("%1/%2").arg(folder, itemname), false);
    } else {
        book.to_mat(QStringLiteral("%1/%2%3").arg(folder, itemname, format));
    }
}

} // namespace

int VLMModel::exportcheckedTable(const QString &format, const QString &folder) const
{
    return exportcheckedTable(format, folder, checkeditems());
}

int VLMModel::exportcheckedTable(const QString &format, const QString &folder, const CheckedItems &items) const
{
    static const QStringList formats{QStringLiteral(".xlsx"), QStringLiteral(".csv"), QStringLiteral(".mat"),
                                     QStringLiteral(".vlmtb")};
    ExportedFiles exported;
    for (const QString &name : items.names) {
        QStringList paths;
        if (formats.contains(format)) {
            const TableGroup &group = tableGroup(project, items.root, items.group, QStringLiteral("the table export"));
            if (const std::shared_ptr<VlmTbModel> *book = group.find(name); book && *book) {
                paths = tableExportPaths(**book, name, format, folder);
                for (const QString &path : paths) exported.check(name, path, false);
            }
        }
        exporeoneTable(items.root, items.group, name, format, folder);
        for (const QString &path : paths) exported.add(name, path);
    }
    return int(items.names.size());
}

std::vector<VLMModel::TableExportStep> VLMModel::checkedTableExportSteps(const QString &format, const QString &folder) const
{
    return checkedTableExportSteps(format, folder, checkeditems());
}

std::vector<VLMModel::TableExportStep> VLMModel::checkedTableExportSteps(const QString &format, const QString &folder,
                                                                        const CheckedItems &items) const
{
    static const QStringList formats{QStringLiteral(".xlsx"), QStringLiteral(".csv"), QStringLiteral(".mat")};
    std::vector<TableExportStep> steps;
    if (!formats.contains(format) || items.names.empty()) return steps;
    const TableGroup &group = tableGroup(project, items.root, items.group, QStringLiteral("the table export"));
    auto exported = std::make_shared<ExportedFiles>();
    for (const QString &name : items.names) {
        const VlmTbModel &book = *group.at(name);
        // The sheets as they are now: the project may change while the step runs.
        std::vector<std::pair<QString, VlmArray>> sheets;
        for (const QString &sheet : book.datalist()) sheets.emplace_back(sheet, book.at(sheet).deepcopy());
        auto copy = std::make_shared<VlmTbModel>(std::move(sheets));
        steps.push_back({name, [copy, exported, name, format, folder] {
                             const QStringList paths = tableExportPaths(*copy, name, format, folder);
                             for (const QString &path : paths) exported->check(name, path, false);
                             checkFileName(name, QStringLiteral("table item name"));
                             writeTableExport(*copy, name, format, folder);
                             for (const QString &path : paths) exported->add(name, path);
                         }});
    }
    return steps;
}

void VLMModel::exporeoneTable(const QString &itemname, const QString &format, const QString &folder) const
{
    exporeoneTable(rootitem(), childitem(), itemname, format, folder);
}

void VLMModel::exporeoneTable(const std::optional<QString> &root, const std::optional<QString> &childgroup,
                              const QString &itemname, const QString &format, const QString &folder) const
{
    static const QStringList formats{QStringLiteral(".xlsx"), QStringLiteral(".csv"), QStringLiteral(".mat"),
                                     QStringLiteral(".vlmtb")};
    if (!formats.contains(format)) return;
    const TableGroup &group = tableGroup(project, root, childgroup, QStringLiteral("the table export"));
    const std::shared_ptr<VlmTbModel> &book = group.at(itemname);
    checkFileName(itemname, QStringLiteral("table item name"));
    if (format == QLatin1String(".vlmtb"))
        savevlmtable(QStringLiteral("%1/%2%3").arg(folder, itemname, format), *root, *childgroup, itemname);
    else
        writeTableExport(*book, itemname, format, folder);
}

int VLMModel::exportcheckedfig(const Record &parm,
                               const std::function<bool(const QString &item, int index, int total)> &beforeEach) const
{
    return exportcheckedfig(parm, checkeditems(), beforeEach);
}

int VLMModel::exportcheckedfig(const Record &parm, const CheckedItems &items,
                               const std::function<bool(const QString &item, int index, int total)> &beforeEach) const
{
    // One name for every figure ("fname") writes them all to one file, the last one
    // kept, as asked; two names that are one file of the folder are refused.
    ExportedFiles exported;
    const QString fname = parm.at(QStringLiteral("fname")).asString();
    const QString format = parm.at(QStringLiteral("format")).asString();
    const QDir target(parm.at(QStringLiteral("path")).asString());
    // The group given, not the one on view: a result filed while the dialog between two
    // figures is up (a toolbox's Apply) turns the view to its Table group.
    const QStringList &names = items.names;
    const std::optional<QString> &root = items.root, &group = items.group;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString &name = names[k];
        if (beforeEach && !beforeEach(name, int(k), int(names.size()))) break;
        const QString path = target.filePath((fname.isEmpty() ? name : fname) + format);
        exported.check(name, path, true);
        exportonefig(root, group, name, parm);
        exported.add(name, path);
    }
    return int(names.size());
}

void VLMModel::exportonefig(const QString &itemname, const Record &parm) const
{
    exportonefig(rootitem(), childitem(), itemname, parm);
}

void VLMModel::exportonefig(const std::optional<QString> &root, const std::optional<QString> &group,
                            const QString &itemname, const Record &parm) const
{
    const QString fname = parm.at(QStringLiteral("fname")).asString();
    const QString base = fname.isEmpty() ? itemname : fname;
    // The file goes into the chosen folder: a name holding a folder ("../x") wrote it
    // elsewhere, and the export then said no file had reached the folder.
    checkFileName(base, QStringLiteral("figure file name"));
    const QString format = parm.at(QStringLiteral("format")).asString();
    const QString path = QDir(parm.at(QStringLiteral("path")).asString()).filePath(base + format);
    if (!root || !group) throw KeyError("None");
    const ProjectFolder &folder = project.at(*root);
    if (*group != kFigure) {
        if (!folder.contains(*group, itemname)) throw KeyError(pyQuote(itemname));
        throw TypeError(QStringLiteral("item %1 is not a figure").arg(pyQuote(itemname)));
    }
    if (!folder.Figure.contains(itemname)) throw KeyError(pyQuote(itemname));
    VlmFigureIO &window = figurewindow(windows(), ItemPath{*root, kFigure, itemname, std::nullopt});
    if (format != QLatin1String(".vlmfig"))
        window.savefig(path, parm.at(QStringLiteral("dpi")).toDouble(), parm.at(QStringLiteral("transparent")).truthy());
    else
        window.exportvlmfig(path);
}

// ---- merge of result tables ----------------------------------------------------------

std::pair<bool, bool> VLMModel::checkmergestatus() const
{
    const std::vector<int> rows = checkitemindexs();
    if (rows.empty()) return {true, false};
    const TableGroup &group = tableGroup(project, rootitem(), childitem(), QStringLiteral("the merge of results"));
    QStringList names;
    std::vector<Value> models;
    for (int row : rows) {
        const List &fields = viewitem.at(size_t(row));
        names << fields.at(0).asString();
        models.push_back(fields.size() > 1 ? fields.at(1) : Value());
    }
    for (const Value &model : models)
        if (model != models.front()) return {false, false};
    for (const Value &model : models)
        if (model.isText() && model.toString() == QLatin1String("customized")) return {false, false};

    std::vector<std::pair<double, double>> ranges;
    std::set<QString> filenames;
    for (const QString &name : names) {
        const VlmArray &sheet = resultSheet(*group.at(name), name);
        filenames.insert(resultAttr(sheet, QStringLiteral("filename"), name).repr());
        ranges.push_back(rangeEnds(resultAttr(sheet, QStringLiteral("Range"), name), name));
    }
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < ranges.size(); ++i)
        if (ranges[i + 1].first < ranges[i].second) return {true, false};
    return {true, filenames.size() == 1};
}

void VLMModel::mergeresult(bool mergefitresult)
{
    const TableGroup &group = tableGroup(project, rootitem(), childitem(), QStringLiteral("the merge of results"));
    const QStringList names = checkitemnames();
    if (names.isEmpty()) return;
    std::vector<frame::DataFrame> values;
    std::vector<std::vector<double>> fitrows;
    for (const QString &name : names) {
        const VlmArray &sheet = resultSheet(*group.at(name), name);
        values.push_back(sheet.data());
        if (mergefitresult) {
            if (sheet.fitdata.isNull())
                throw ValueError(
                    QStringLiteral("the fit data cannot be merged: table item %1 has none").arg(pyQuote(name)));
            for (std::vector<double> &row : fitdataRows(sheet.fitdata)) {
                if (!fitrows.empty() && row.size() != fitrows.front().size())
                    throw ValueError(QStringLiteral("the fit data cannot be merged: those of table item %1 have %2 "
                                                    "columns, the ones before %3")
                                         .arg(pyQuote(name))
                                         .arg(row.size())
                                         .arg(fitrows.front().size()));
                fitrows.push_back(std::move(row));
            }
        }
    }
    const VlmArray &first = resultSheet(*group.at(names.front()), names.front());
    const QString model = resultAttr(first, QStringLiteral("model"), names.front()).asString();
    const Value fs = resultAttr(first, QStringLiteral("fs"), names.front());

    auto book = std::make_shared<VlmTbModel>();
    std::vector<const VlmArray *> sheets;
    for (const QString &name : names) sheets.push_back(&resultSheet(*group.at(name), name));
    frame::DataFrame merged = frame::concat(values, true);
    const frame::DataFrame header = mergedHeader(sheets, merged);
    VlmArray sheet(std::move(merged), header);
    sheet.setAttrinfo(Record{{QStringLiteral("model"), model + QStringLiteral("merged")},
                             {QStringLiteral("filename"), QString()},
                             {QStringLiteral("Range"), Value(List{Value(0), Value(-1)})},
                             {QStringLiteral("comments"), QStringLiteral("merged result")},
                             {QStringLiteral("fs"), fs}});
    if (mergefitresult) {
        List rows;
        rows.reserve(fitrows.size());
        for (std::vector<double> &row : fitrows) rows.emplace_back(std::move(row));
        sheet.fitdata = Value(std::move(rows));
    }
    book->addsheet(QStringLiteral("result"), std::move(sheet));
    addTableItem(book, QStringLiteral("Rofmerged_") + QTime::currentTime().toString(QStringLiteral("HHmmss")));
}

// ---- merge of measurement items ------------------------------------------------------

void VLMModel::mergedatas()
{
    const std::optional<QString> root = rootitem(), groupname = childitem();
    if (!root || !groupname) throw KeyError("None");
    const QStringList names = checkitemnames();
    if (names.isEmpty()) return;
    if (*groupname != kData)
        throw TypeError(QStringLiteral("measurement items are merged in a Data group; the current group is %1")
                            .arg(pyQuote(*groupname)));
    const DataGroup &group = project.at(*root).Data;
    std::vector<std::shared_ptr<VlmSamData>> items;
    for (const QString &name : names) {
        auto item = std::dynamic_pointer_cast<VlmSamData>(group.at(name));
        if (!item) throw TypeError(QStringLiteral("data item %1 is not a sampled-signal measurement").arg(pyQuote(name)));
        items.push_back(std::move(item));
    }
    for (const auto &item : items)
        if (item->sweepcounts() != items.front()->sweepcounts() || item->sweepcounts() > 1)
            throw ValueError("not support the data with multi sweeps!");
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->sweepcounts() == 0)
            throw ValueError(QStringLiteral("data item %1 holds no sweep to merge").arg(pyQuote(names[qsizetype(i)])));
    const VlmDataSweep &firstsweep = items.front()->first().second;
    for (const auto &item : items)
        if (item->first().second.chcounts() != firstsweep.chcounts())
            throw ValueError("data is not the same sampling rate or channels");
    for (const auto &item : items)
        if (item->first().second.chcounts() > 0 && item->first().second.fs() != firstsweep.fs())
            throw ValueError("data is not the same sampling rate or channels");

    const int n = firstsweep.chcounts();
    std::vector<std::vector<NdArray>> parts(static_cast<size_t>(n));
    std::vector<Record> infos(static_cast<size_t>(n));
    for (const auto &item : items) {
        const VlmDataSweep &sweep = item->first().second;
        int i = 0;
        for (const auto &[name, channel] : sweep.channelmap()) {
            parts[size_t(i)].push_back(channel.data());
            infos[size_t(i)].update(channel.info());
            ++i;
        }
    }
    ChannelMap channels;
    for (int i = 0; i < n; ++i)
        channels.insert(QStringLiteral("ch%1").arg(i), VlmChannel(concatenate(parts[size_t(i)]), std::move(infos[size_t(i)])));
    auto merged = std::make_shared<VlmSamData>();
    merged->insert(QStringLiteral("sweep0"), VlmDataSweep(std::move(channels), QStringLiteral("sweep0")));
    merged->fileinfo(Record{{QStringLiteral("filename"), QStringLiteral("merged_datas")},
                               {QStringLiteral("createdBy"), QStringLiteral("Velmora")}});
    addDataItem(merged, merged->fileinfo().at(QStringLiteral("filename")).toString());
}

} // namespace velmora
