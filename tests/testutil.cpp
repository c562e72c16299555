#include "testutil.h"

#include "core/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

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
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

LogCapture::LogCapture()
{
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
