#pragma once
// Helpers for the main window shell tests: a settled event loop, answering the next
// modal dialog, settings edits, a translator that marks every text with its context,
// and a one-shot local HTTP server for the update check.
#include "core/record.h"
#include "testutil.h"
#include "velmora/widget/mainpanel.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTranslator>

#include <memory>

namespace velmora::test {

// Lets queued events (window-system changes, network replies) arrive.
void settle();
// Processes events until pred holds or ms passed; whether pred held.
bool waitFor(const std::function<bool()> &pred, int ms = 20000);

// The window base the tests build on.
WindowBase standardBase(const QString &windowstyle = QStringLiteral("default"));
WindowBase framelessBase();

// What a modal message box showed.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Answers the next modal message box with button (or the next input dialog with
// reject()), recording what it showed.
std::shared_ptr<BoxSeen> answerNextMessageBox(QMessageBox::StandardButton button);
void rejectNextDialog();

// Sets (or removes, with a null value) a key of a settings section held in memory.
void setSetting(const QString &section, const QString &key, const Value &value);
Value setting(const QString &section, const QString &key);
// The settings file's text.
QByteArray settingsFileText();

// Translates every text of every context to "<context>|<source>".
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override;
    bool isEmpty() const override { return false; }
};

// A local HTTP server that answers every request with one canned response.
// extraHeaders replace the Content-Length line; with keepOpen the connection stays
// open after the response (a body shorter than announced then never ends).
class CannedHttpServer : public QObject {
public:
    CannedHttpServer(int status, QByteArray body, QByteArray extraHeaders = QByteArray(), bool keepOpen = false);
    QString url() const;
    int requests() const { return requests_; }

private:
    QTcpServer server_;
    int status_;
    QByteArray body_;
    QByteArray extraHeaders_;
    bool keepOpen_;
    int requests_ = 0;
};

} // namespace velmora::test
