#pragma once
// Helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace velmora::test {

// A fresh temporary folder per test, removed afterwards; tests that run in parallel
// never share a file name.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
private:
    QTemporaryDir dir_;
};

// The whole content of a file (a failed open fails the running test and gives
// nothing), and a file made of the given bytes (replacing it; a failure fails the
// running test).
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);

// A ZIP archive (without ZIP64 end records) whose central directory lacks the records
// of the named entries, as a damaged directory does: the end record's counts and size
// follow, the entries' bytes stay where they are.
QByteArray withoutZipRecords(QByteArray archive, const QStringList &names);

// Debian's own python3 (the one apt installs numpy, pandas, h5py... into).
QString systemPython();
// Runs a Python snippet with arguments; returns its standard output. Fails the
// running test (ADD_FAILURE) and returns an empty text when the script fails.
QString runPython(const QString &script, const QStringList &args = {}, int timeoutMs = 120000);

// Puts the C library's numbers in a locale that writes a comma before the decimals, as
// QApplication leaves them on a German system (it sets the process's locale from the
// environment); one is compiled into a folder of the test's own (LOCPATH) when the
// system has none. Gives its name, or nothing when none can be had.
std::optional<QString> commaDecimalLocale(const QString &folder);

// Every line written to the loggers while the object lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const { return lines_; }
    bool contains(const QString &text) const;
private:
    int sinkId_;
    QStringList lines_;
};

} // namespace velmora::test
