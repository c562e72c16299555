/*
 * Reads and writes test files, edits ZIP directories, runs Python, finds a comma-decimal locale
 * and records log lines. File, ZIP and Python failures go through gtest's non-fatal checks, so the
 * calling test runs on with whatever the helper returned. The locale helper reports by nullopt
 * instead, and leaves LC_NUMERIC, and perhaps LOCPATH, changed for the whole process.
 */
#include "testutil.h"

#include "core/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <clocale>

namespace velmora::test {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

std::optional<QString> commaDecimalLocale(const QString &folder)
{
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return QString::fromLatin1(name);
    // Only a negative result, meaning localedef did not start or crashed, gives up here; after any
    // exit code the setlocale below decides.
    if (QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                       folder + QStringLiteral("/de_DE.UTF-8")}) < 0)
        return std::nullopt;
    // Must come before the next setlocale, which looks in LOCPATH for the compiled locale.
    qputenv("LOCPATH", QFile::encodeName(folder));
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return QStringLiteral("de_DE.UTF-8");
    return std::nullopt;
}

QByteArray withoutZipRecords(QByteArray bytes, const QStringList &names)
{
    const auto u16 = [&](qsizetype p) { return quint16(quint8(bytes[p])) | quint16(quint8(bytes[p + 1])) << 8; };
    const auto u32 = [&](qsizetype p) { return quint32(u16(p)) | quint32(u16(p + 2)) << 16; };
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(end, 0);
    // A ZIP64 locator is 20 bytes long and sits right before the end record.
    EXPECT_FALSE(end >= 20 && bytes.mid(end - 20, 4) == QByteArray("PK\x06\x07", 4)) << "a ZIP64 archive";
    if (end < 0) return bytes;
    quint32 count = u16(end + 10), size = u32(end + 12);
    const qsizetype offset = qsizetype(u32(end + 16));
    // After a removal p stays put, since the next record has slid into its place, and the shrunken
    // size moves the loop's bound along. Two records of 51 bytes (46 fixed plus a 5-byte name)
    // make size 102; dropping one leaves size 51 and count 1.
    for (qsizetype p = offset; p < offset + qsizetype(size);) {
        const qsizetype length = 46 + u16(p + 28) + u16(p + 30) + u16(p + 32);
        if (names.contains(QString::fromUtf8(bytes.mid(p + 46, u16(p + 28))))) {
            bytes.remove(p, length);
            size -= quint32(length);
            --count;
        } else {
            p += length;
        }
    }
    // The removals moved the end record towards the front, so its earlier position no longer
    // holds.
    const qsizetype at = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    for (const auto &[where, value] : {std::pair{8, count}, std::pair{10, count}}) {
        bytes[at + where] = char(value & 0xff);
        bytes[at + where + 1] = char(value >> 8);
    }
    for (int i = 0; i < 4; ++i) bytes[at + 12 + i] = char((size >> (8 * i)) & 0xff);
    return bytes;
}

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"))
{
    EXPECT_TRUE(dir_.isValid());
}

QString systemPython()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

QString runPython(const QString &script, const QStringList &args, int timeoutMs)
{
    QProcess p;
    QStringList all{QStringLiteral("-c"), script};
    all += args;
    p.start(systemPython(), all);
    // A timeout, a crash and a non-zero exit code all count as failure.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

LogCapture::LogCapture()
{
    // The sink keeps this object's address, so the destructor has to remove it before lines_ goes
    // away.
    sinkId_ = logging::addSink([this](const QString &line) { lines_ << line; });
}

LogCapture::~LogCapture() { logging::removeSink(sinkId_); }

bool LogCapture::contains(const QString &text) const
{
    for (const QString &l : lines_)
        if (l.contains(text))
            return true;
    return false;
}

} // namespace velmora::test
