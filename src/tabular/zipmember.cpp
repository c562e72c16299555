/*
 * Reads one archive member into memory in bounded chunks, checking it before, during and after the
 * read. The directory entry is judged first, then at most the stated number of bytes is taken, and
 * one more read confirms that the data ends there. Failures go through a lambda that adds the
 * member's kind and name and throws the error type the caller chose.
 */
#include "tabular/zipmember.h"

#include "core/errors.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace velmora::tabular {

namespace {

struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// Deflate shrinks data by at most about 1032 to 1: a larger claim is a lie.
constexpr std::uint64_t kDeflateRatio = 1032;

[[noreturn]] void refuse(bool formatError, const QString &message)
{
    if (formatError)
        throw FormatError(message);
    throw ValueError(message);
}

} // namespace

QByteArray readZipMember(zip_t *archive, zip_uint64_t index, const QString &name, const QString &what,
                         bool formatError)
{
    const auto fail = [&](const QString &text) { refuse(formatError, QStringLiteral("%1 %2 %3").arg(what, name, text)); };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        fail(QStringLiteral("has a broken directory entry"));
    // Without a stored compressed size the plain size stands in, so the ratio test passes and only
    // the upper bound limits the claim.
    const std::uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : st.size;
    // The 4096 spare bytes leave room for tiny members: 2 compressed bytes may claim up to 2 *
    // 1032 + 4096 = 6160.
    if (st.size > comp * kDeflateRatio + 4096 || st.size > std::uint64_t(std::numeric_limits<qsizetype>::max() / 2))
        fail(QStringLiteral("claims an impossible size"));
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(archive, index, 0));
    if (!f)
        fail(QStringLiteral("cannot be read: %1").arg(QString::fromUtf8(zip_strerror(archive))));
    const auto damaged = [&] {
        const zip_error_t *err = zip_file_get_error(f.get());
        if (zip_error_code_zip(err) == ZIP_ER_CRC)
            fail(QStringLiteral("is damaged: its bytes do not match its CRC-32"));
        fail(QStringLiteral("is damaged: %1").arg(QString::fromUtf8(zip_file_strerror(f.get()))));
    };
    QByteArray out;
    char chunk[1 << 16];
    // An empty member skips this loop but still gets the read past the end below.
    while (std::uint64_t(out.size()) < st.size) {
        const zip_int64_t k = zip_fread(f.get(), chunk, std::min<std::uint64_t>(sizeof chunk, st.size - std::uint64_t(out.size())));
        if (k < 0)
            damaged();
        if (k == 0)
            fail(QStringLiteral("ends before its stated size"));
        out.append(chunk, qsizetype(k));
    }
    // The read past the end: only here does libzip check the CRC-32.
    char past;
    const zip_int64_t k = zip_fread(f.get(), &past, 1);
    if (k < 0)
        damaged();
    if (k > 0)
        fail(QStringLiteral("is longer than its stated size"));
    return out;
}

} // namespace velmora::tabular
