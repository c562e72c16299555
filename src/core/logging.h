#pragma once
// Logging: every module has its own logger, a Qt logging category named after the
// module's dotted name. Declare it at the top of the module's .cpp:
//
//     VELMORA_LOGGER("velmora.utils.vlmbase.vlmarray")
//
// and log with qCInfo(logger), qCWarning(logger), qCCritical(logger) (error level).
// The message handler writes each line as
//     2026-01-31 12:00:00,123 [INFO] [vlmarray sort][line:42]----message
// to the console and to every sink added (the log file of the program start).
//
// Lines the program prints outside the log format (traces, reports of caught
// failures) go through printLine, the one console writer: every console line, log or
// printed, is UTF-8.
#include <QLoggingCategory>
#include <QString>

#include <functional>

#define VELMORA_LOGGER(dottedName)                          \
    namespace {                                             \
    Q_LOGGING_CATEGORY(logger, dottedName, QtInfoMsg)       \
    }

namespace velmora::logging {

using Sink = std::function<void(const QString &line)>;

// Installs the message handler (idempotent). Messages below INFO are dropped.
void install();
// Adds a sink that receives every formatted line; returns its id.
int addSink(Sink sink);
void removeSink(int id);
// Console output on or off (tests switch it off to keep their output short).
void setConsoleEnabled(bool on);
// The file this run logs to, as the program start names it when it adds the file's
// sink; empty when the run has none.
void setLogFilePath(const QString &path);
QString logFilePath();

// Where printLine writes.
enum class Console { Out, Err };
// Writes the text and a newline, UTF-8 encoded, in one piece to standard output or
// standard error and flushes it, never interleaved with another console line. Unlike
// log lines, printed lines are not switched off by setConsoleEnabled.
void printLine(const QString &text, Console stream = Console::Out);

// The formatted line for a message (exposed for tests).
QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace velmora::logging
