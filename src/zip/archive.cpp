#include "zip/archive.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <vector>

namespace velmora::zip {

namespace {

QString libzipError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct EntryCloser {
    void operator()(zip_file_t *f) const { if (f) zip_fclose(f); }
};

} // namespace

struct Writer::Impl {
    QString path;
    zip_t *archive = nullptr;
    std::vector<QByteArray> buffers;   // data added from memory must live until commit
    QByteArray comment;
    int entries = 0;
};

Writer::Writer(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    int code = 0;
    d_->archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!d_->archive)
        throw IOError(QStringLiteral("cannot create %1: %2").arg(path, openError(code)));
}

Writer::~Writer()
{
    if (d_->archive)
        zip_discard(d_->archive);
}

void Writer::setComment(const QByteArray &comment)
{
    if (comment.size() > 65535)
        throw IOError(QStringLiteral("%1: archive comment longer than 65535 bytes").arg(d_->path));
    if (zip_set_archive_comment(d_->archive, comment.constData(), zip_uint16_t(comment.size())) < 0)
        throw IOError(QStringLiteral("%1: %2").arg(d_->path, libzipError(d_->archive)));
    d_->comment = comment;
}

namespace {
void addSource(zip_t *archive, const QString &archivePath, const QString &name, zip_source_t *source,
               const QDateTime &modified)
{
    if (!source)
        throw IOError(QStringLiteral("%1: cannot add %2: %3").arg(archivePath, name, libzipError(archive)));
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw IOError(QStringLiteral("%1: cannot add %2: %3").arg(archivePath, name, libzipError(archive)));
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0
        || zip_file_set_mtime(archive, zip_uint64_t(index), time_t(modified.toSecsSinceEpoch()), 0) < 0)
        throw IOError(QStringLiteral("%1: cannot add %2: %3").arg(archivePath, name, libzipError(archive)));
}
} // namespace

void Writer::addFile(const QString &name, const QString &sourcePath)
{
    const QFileInfo info(sourcePath);
    if (!info.isFile())
        throw IOError(QStringLiteral("%1: cannot add %2: no file %3").arg(d_->path, name, sourcePath));
    zip_source_t *source = zip_source_file(d_->archive, QFile::encodeName(sourcePath).constData(), 0, -1);
    addSource(d_->archive, d_->path, name, source, info.lastModified());
    ++d_->entries;
}

void Writer::addData(const QString &name, const QByteArray &data)
{
    d_->buffers.push_back(data);
    const QByteArray &kept = d_->buffers.back();
    zip_source_t *source = zip_source_buffer(d_->archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    addSource(d_->archive, d_->path, name, source, QDateTime::currentDateTime());
    ++d_->entries;
}

void Writer::commit()
{
    if (d_->entries == 0) {
        // libzip writes no file for an archive without entries: write the bare
        // end-of-central-directory record with the comment ourselves.
        zip_discard(d_->archive);
        d_->archive = nullptr;
        QByteArray eocd("PK\x05\x06", 4);
        eocd.append(QByteArray(16, '\0'));
        const auto length = quint16(d_->comment.size());
        eocd.append(char(length & 0xff));
        eocd.append(char(length >> 8));
        eocd.append(d_->comment);
        QSaveFile file(d_->path);
        if (!file.open(QIODevice::WriteOnly) || file.write(eocd) != eocd.size() || !file.commit())
            throw IOError(QStringLiteral("cannot write %1: %2").arg(d_->path, file.errorString()));
        return;
    }
    // libzip writes the whole archive to a temporary file beside the target and
    // renames it into place only when everything was written.
    if (zip_close(d_->archive) < 0) {
        const QString why = libzipError(d_->archive);
        zip_discard(d_->archive);
        d_->archive = nullptr;
        throw IOError(QStringLiteral("cannot write %1: %2").arg(d_->path, why));
    }
    d_->archive = nullptr;
    d_->buffers.clear();
}

// ---------------------------------------------------------------------------

struct Reader::Impl {
    QString path;
    zip_t *archive = nullptr;
};

Reader::Reader(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    if (!QFileInfo(path).isFile())
        throw IOError(QStringLiteral("cannot open %1: no such file").arg(path));
    int code = 0;
    d_->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!d_->archive)
        throw FormatError(QStringLiteral("%1 is not a readable ZIP archive: %2").arg(path, openError(code)));
}

Reader::~Reader()
{
    if (d_->archive)
        zip_discard(d_->archive);
}

QString Reader::path() const { return d_->path; }

QByteArray Reader::comment() const
{
    int length = 0;
    const char *text = zip_get_archive_comment(d_->archive, &length, ZIP_FL_ENC_RAW);
    return text ? QByteArray(text, length) : QByteArray();
}

QList<EntryInfo> Reader::entries() const
{
    QList<EntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(d_->archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(d_->archive, zip_uint64_t(i), 0, &st) < 0)
            throw FormatError(QStringLiteral("%1: bad entry %2: %3").arg(d_->path).arg(i).arg(libzipError(d_->archive)));
        EntryInfo e;
        e.name = QString::fromUtf8(st.name);
        e.size = qint64(st.size);
        e.compressedSize = qint64(st.comp_size);
        e.stored = st.comp_method == ZIP_CM_STORE;
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        out << e;
    }
    return out;
}

QStringList Reader::names() const
{
    QStringList out;
    for (const EntryInfo &e : entries())
        out << e.name;
    return out;
}

bool Reader::contains(const QString &name) const
{
    return zip_name_locate(d_->archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) >= 0;
}

namespace {
template <class Sink>
void streamEntry(zip_t *archive, const QString &path, const QString &name, qint64 maxBytes, Sink &&sink)
{
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, utf8.constData(), ZIP_FL_ENC_UTF_8, &st) < 0)
        throw IOError(QStringLiteral("%1: no entry %2").arg(path, name));
    if (maxBytes >= 0 && qint64(st.size) > maxBytes)
        throw IOError(QStringLiteral("%1: entry %2 is too large (%3 bytes)").arg(path, name).arg(qint64(st.size)));
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen(archive, utf8.constData(), ZIP_FL_ENC_UTF_8));
    if (!file)
        throw FormatError(QStringLiteral("%1: cannot read entry %2: %3").arg(path, name, libzipError(archive)));
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    while (true) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            throw FormatError(QStringLiteral("%1: entry %2 is damaged: %3")
                                  .arg(path, name, QString::fromLocal8Bit(zip_file_strerror(file.get()))));
        if (got == 0)
            break;
        total += got;
        if (total > qint64(st.size))
            throw FormatError(QStringLiteral("%1: entry %2 is longer than its record").arg(path, name));
        sink(buffer.data(), qint64(got));
    }
    if (total != qint64(st.size))
        throw FormatError(QStringLiteral("%1: entry %2 is truncated").arg(path, name));
}
} // namespace

QByteArray Reader::read(const QString &name, qint64 maxBytes) const
{
    QByteArray out;
    streamEntry(d_->archive, d_->path, name, maxBytes, [&](const char *data, qint64 n) { out.append(data, n); });
    return out;
}

void Reader::extract(const QString &name, const QString &destPath) const
{
    // A plain file, removed again when the entry cannot be read whole: extracted
    // files are working copies, not worth a flush to disk each.
    QFile dest(destPath);
    if (!dest.open(QIODevice::WriteOnly))
        throw IOError(QStringLiteral("cannot create %1: %2").arg(destPath, dest.errorString()));
    try {
        streamEntry(d_->archive, d_->path, name, -1, [&](const char *data, qint64 n) {
            if (dest.write(data, n) != n)
                throw IOError(QStringLiteral("cannot write %1: %2").arg(destPath, dest.errorString()));
        });
        if (!dest.flush())
            throw IOError(QStringLiteral("cannot write %1: %2").arg(destPath, dest.errorString()));
        dest.close();
    } catch (...) {
        dest.remove();
        throw;
    }
}

} // namespace velmora::zip
