/*
 * Formats Qt's log messages and hands each line to stderr and to the registered sinks. install()
 * makes handler() the receiver of Qt's messages; printLine() bypasses formatting and sinks but
 * shares the console write. One mutex guards all settings and is held during output, so lines from
 * several threads do not mix.
 */
#include "core/logging.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <map>

namespace velmora::logging {

namespace {

struct State {
    QMutex mutex;
    std::map<int, Sink> sinks;
    int nextId = 1;
    bool console = true;
    bool installed = false;
    QString logFile;
};

// Built at the first call, which C++ makes thread-safe, so logging works before main() too.
State &state()
{
    static State s;
    return s;
}

// The console write shared by log and printed lines; the caller holds the mutex.
void writeLine(std::FILE *stream, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "DEBUG";
    case QtInfoMsg: return "INFO";
    case QtWarningMsg: return "WARNING";
    case QtCriticalMsg: return "ERROR";
    case QtFatalMsg: return "CRITICAL";
    }
    return "INFO";
}

// "void velmora::VlmArray::sort(const QString&)" -> "sort"; clang names an unnamed
// namespace "(anonymous namespace)", whose parenthesis is not the parameter list.
QString functionName(const char *signature)
{
    if (!signature)
        return QStringLiteral("<module>");
    QString s = QString::fromLatin1(signature);
    s.remove(QStringLiteral("(anonymous namespace)::"));
    const int paren = s.indexOf(u'(');
    if (paren >= 0)
        s.truncate(paren);
    const int colons = s.lastIndexOf(QStringLiteral("::"));
    if (colons >= 0)
        s = s.mid(colons + 2);
    // Drops a return type that no "::" cut away: "int main" gives "main".
    const int space = s.lastIndexOf(u' ');
    if (space >= 0)
        s = s.mid(space + 1);
    return s.isEmpty() ? QStringLiteral("<module>") : s;
}

// Sinks run with the mutex held, and QMutex is not recursive: a sink that logs above debug level,
// prints through printLine() or removes itself would deadlock.
void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        return;
    const QString line = formatLine(type, context, message);
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.console)
        writeLine(stderr, line);
    for (auto &[id, sink] : s.sinks)
        sink(line);
    // Comes last, so that the fatal line has reached the console and the sinks before the process
    // ends.
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    const QString module = context.file ? QFileInfo(QString::fromLocal8Bit(context.file)).completeBaseName()
                                        : QStringLiteral("<unknown>");
    // The message goes in last, so a "%1" within it is not taken for a placeholder.
    return QStringLiteral("%1 [%2] [%3 %4][line:%5]----%6")
        .arg(time, QLatin1String(levelName(type)), module, functionName(context.function))
        .arg(context.line)
        .arg(message);
}

void printLine(const QString &text, Console stream)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    writeLine(stream == Console::Err ? stderr : stdout, text);
}

void install()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed)
        return;
    s.installed = true;
    qInstallMessageHandler(handler);
}

int addSink(Sink sink)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Ids are not reused, so a late removeSink() cannot hit a newer sink.
    const int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void removeSink(int id)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // An unknown id does nothing. Once this returns the sink is not running, as handler() calls
    // sinks under the same mutex.
    s.sinks.erase(id);
}

void setConsoleEnabled(bool on)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.console = on;
}

// Only stores the path for logFilePath(); no file is opened here.
void setLogFilePath(const QString &path)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.logFile = path;
}

QString logFilePath()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.logFile;
}

} // namespace velmora::logging
