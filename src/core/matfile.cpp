#include "core/matfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/statvfs.h>
#include <zlib.h>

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

// The compressed element of [from, to) holds one whole zlib stream that ends exactly at
// to and gives one whole element. matio fixes up the size of a compressed variable
// from what it managed to write, so a variable cut short by a full disk carries a size
// that fits the file; its stream then ends without its end mark (and its checksum).
bool wholeCompressed(QFile &f, qint64 from, qint64 to)
{
    if (!f.seek(from))
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::vector<unsigned char> in(1 << 16), out(1 << 18);
    qint64 left = to - from, produced = 0;
    unsigned char tag[8];
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0) {
            if (left == 0)
                break;   // the stream goes on past the element
            const qint64 n = f.read(reinterpret_cast<char *>(in.data()), std::min<qint64>(left, qint64(in.size())));
            if (n <= 0)
                break;
            left -= n;
            z.next_in = in.data();
            z.avail_in = uInt(n);
        }
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const qint64 got = qint64(out.size() - z.avail_out);
        if (produced < 8)
            std::memcpy(tag + produced, out.data(), size_t(std::min<qint64>(got, 8 - produced)));
        produced += got;
    }
    const bool ended = rc == Z_STREAM_END && z.avail_in == 0 && left == 0;
    inflateEnd(&z);
    if (!ended || produced < 8)
        return false;
    quint32 type, bytes;
    std::memcpy(&type, tag, 4);
    std::memcpy(&bytes, tag + 4, 4);
    return type == kMatrix && (produced == 8 + qint64(bytes) || produced == 8 + (qint64(bytes) + 7) / 8 * 8);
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
        if (top && e->type == kCompressed && !wholeCompressed(f, e->data, e->end))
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
