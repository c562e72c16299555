#include "core/matfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#include <sys/statvfs.h>

namespace velmora {

namespace {

constexpr quint32 kMatrix = 14, kCompressed = 15;

struct Element {
    quint32 type = 0;
    qint64 data = 0;   // where its data start
    qint64 end = 0;    // where the next element starts
};

// The element whose tag is at at, nothing when its tag cannot be read.
std::optional<Element> elementAt(QFile &f, qint64 at, qint64 limit)
{
    quint32 tag[2];   // the data type and the number of bytes, in the file's (our) byte order
    if (limit - at < 8 || !f.seek(at) || f.read(reinterpret_cast<char *>(tag), 8) != 8)
        return std::nullopt;
    if (tag[0] >> 16)   // a small element: tag and data in eight bytes
        return Element{tag[0] & 0xffffu, at + 4, at + 8};
    // Compressed elements are not padded, the others to eight bytes.
    const qint64 bytes = tag[0] == kCompressed ? qint64(tag[1]) : (qint64(tag[1]) + 7) / 8 * 8;
    return Element{tag[0], at + 8, at + 8 + bytes};
}

// The elements of [from, to) end exactly at to; count gets their number.
bool wholeElements(QFile &f, qint64 from, qint64 to, qsizetype &count, bool top)
{
    qint64 at = from;
    count = 0;
    while (at < to) {
        const std::optional<Element> e = elementAt(f, at, to);
        if (!e || e->end > to)
            return false;
        // matio writes the size of an uncompressed array after its data, from where
        // the file ended up: an array cut short carries a size that fits. Its parts
        // (flags, dimensions, name, values) carry the sizes meant, so they must fill it.
        qsizetype parts = 0;
        if (top && e->type == kMatrix && !wholeElements(f, e->data, e->end, parts, false))
            return false;
        at = e->end;
        ++count;
    }
    return at == to;
}

} // namespace

bool isWholeMatFile(const QString &path, qsizetype variables)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    constexpr qint64 kHeader = 128;
    qsizetype count = 0;
    return size >= kHeader && wholeElements(f, kHeader, size, count, true) && count == variables;
}

QString matWriteFailure(const QString &path, int error)
{
    if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS)
        return qt_error_string(error);
    struct statvfs fs;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::statvfs(folder.constData(), &fs) == 0 && fs.f_bavail == 0)
        return qt_error_string(ENOSPC);
    return QStringLiteral("the file came out incomplete");
}

} // namespace velmora
