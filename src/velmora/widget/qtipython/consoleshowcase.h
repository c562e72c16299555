#pragma once
// The embedded interactive console (velmora.widget.qtipython.consoleshowcase): a
// console widget over a kernel of the program's own Python (ConsoleKernel), which
// runs what the user types on the GUI thread, in the program's process.
//
// - Construction styles the console, sets its banner (the platform's line and the
//   help text tips), starts the kernel, keeps the caller's namespace (the very
//   object) after adding np, plt, pd and ld to it, pushes it and runs the start-up
//   code command, hidden. Errors end the construction and reach the caller.
// - While a statement runs, the program keeps painting but takes no input other than
//   Ctrl+C in this console (and the buttons given to connectInterruptButton), which
//   interrupt it, and clicks on the buttons given to takeClicksWhileRunning; a window
//   cannot be closed meanwhile.
// - Dropped items of the main window's item table ("tableWidget_PE") and sheets of a
//   table window's sheet list ("sheetlistview") are written into the input between
//   double quotes; any other text dropped is inserted as it is.
// - Closing the widget deletes it.
#include "velmora/widget/qtipython/consolekernel.h"
#include "velmora/widget/qtipython/consolevalue.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QDropEvent;
class QMimeData;

namespace velmora {

class ConsoleDisplay;

namespace consoleshowcase {
// The code every new console runs in its kernel, hidden.
extern const QString command;
// The help text that ends the standard banner, as a console offering none of the
// program's functions shows it (in English).
extern const QString tips;
// The help text of a console with the namespace ns, translated: its second method line
// names the functions of ns with their parameters ("getpj(text), addtb(data,
// tablename=None)"); without functions there is no such line.
QString tipsFor(const ConsoleNamespace &ns);
} // namespace consoleshowcase

class ConsoleWidget : public QWidget {
    Q_OBJECT
public:
    ConsoleWidget(QWidget *parent = nullptr, std::shared_ptr<ConsoleNamespace> ns = std::make_shared<ConsoleNamespace>(),
                  const QString &objectname = QString(), const std::optional<QString> &customBanner = std::nullopt);
    ~ConsoleWidget() override;

    // ---- what construction sets
    QString objectname;
    QString banner;
    int font_size = 8;
    ConsoleKernel *kernel_manager() const { return kernel_; }
    // The kernel's names right after it started, before anything was pushed or run.
    QStringList init_var() const { return init_var_; }
    // The caller's namespace, which the console keeps and pushes.
    const std::shared_ptr<ConsoleNamespace> &consoleNamespace() const { return namespace_; }
    // Whether the console talks to its kernel (false once consoleclose stopped it).
    bool channelsRunning() const { return channels_; }
    // The display control.
    ConsoleDisplay *control() const { return control_; }

    // The base console's own banner line (Python's version).
    static QString _banner_default();
    // Colours: "linux" (light on black), "lightbg" (dark on white), "nocolor".
    void set_default_style(const QString &colors);

    // ---- operations
    void push_vars();
    // Empties the display; nothing new is written, not even a prompt.
    void clear();
    // Appends text at the end of the display (into the input when a prompt is shown).
    void print_text(const QString &text);
    // Runs command in the kernel: hidden, only its output and errors are shown; not
    // hidden, as if it had been typed at the prompt.
    void execute_command(const QString &command, bool hidden = true);
    // Stops talking to the kernel, then shuts the kernel down; the widget stays.
    void consoleclose();
    // request_restart_kernel, then push_vars.
    void consolerestart();
    // The working folder of the kernel, and so of the program.
    void setcwd(const QString &folder);
    // A fresh kernel namespace, holding only the kernel's own names (nothing is pushed
    // and the start-up code is not run); a console closed by consoleclose talks to its
    // kernel again.
    void request_restart_kernel();
    // Interrupts the statement that runs.
    void stop_execution();
    // The button interrupts the running statement, and takes clicks while it runs.
    void connectInterruptButton(QAbstractButton *button);
    // The button takes clicks while a statement runs (a restart button, which
    // interrupts the statement itself).
    void takeClicksWhileRunning(QAbstractButton *button);

    // The Python literal of a text, read back by Python as exactly that text.
    static QString pythonLiteral(const QString &text);

    // Drops: see the header comment. Public so that the display hands its drops here.
    void dropEvent(QDropEvent *event) override;
    // What a drop of data dragged from source does; whether it was taken.
    bool takeDrop(const QObject *source, const QMimeData *data);

signals:
    void closesignal(bool flag);
    // The user asked the console to end (exit, quit).
    void exit_requested();

private:
    class ExecutionGate;
    void onSubmitted(const QString &source);
    void onStarted();
    void onFinished();
    void showOutput(ConsoleKernel::Stream stream, const QString &text);
    void showResult(int count, const QString &text);
    void showPicture(const QByteArray &png);
    void showPrompt();

    ConsoleDisplay *control_ = nullptr;
    ConsoleKernel *kernel_ = nullptr;
    std::shared_ptr<ConsoleNamespace> namespace_;
    QStringList init_var_;
    bool channels_ = false;
    int visibleRuns_ = 0;             // visible runs asked for and not finished
    ExecutionGate *gate_ = nullptr;
    QList<QPointer<QAbstractButton>> openButtons_;   // take clicks while code runs
    QTextCharFormat plainFormat_, errorFormat_, inPromptFormat_, outPromptFormat_;
    QString colors_;
};

} // namespace velmora
