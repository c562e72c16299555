#include "velmora/widget/qtipython/consoleshowcase.h"

#include "velmora/widget/qtipython/consoledisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

namespace velmora {

namespace consoleshowcase {

const QString command = QStringLiteral("\nimport os\nimport numpy as np\nimport pandas as pd\nimport matplotlib.pyplot as plt\n");

namespace {
// The comma after "For security" and the colon after "Pre-execution import" are the
// full-width ones (U+FF0C, U+FF1A). %1 is the line of the program's own functions
// that the console offers (kFunctions), empty where it offers none. The text named
// one function, "getp()", which no console has: the main window's offers getpj,
// getfig, addtb, addsheet and addfig, the toolbox's its own, the stand-alone one none.
const char kTips[] = QT_TRANSLATE_NOOP(
    "ConsoleWidget",
    "Help: \n"
    "For security， the ipython is isolated with main procedure.We create some build in method to make you exchange the "
    "data with the main procedure.\n"
    "\n"
    "build in method:\n"
    "    1. ld(): list build in method and imports\n"
    "%1"
    "    \n"
    "Pre-execution import：\n"
    "    import numpy as np\n"
    "    import pandas as pd\n"
    "    import matplotlib.pyplot as plt\n"
    "    \n"
    "you could try use \"pip install **package\" to install other package. If using this, from Source installed Velmora is "
    "required. If you installed by .exe, you should have the write Permissions for the Velmora installing folder.\n");

const char kFunctions[] = QT_TRANSLATE_NOOP("ConsoleWidget", "    2. %1: exchange the data with the main software.\n");

// The functions of the namespace as they are called: "getpj(text)", "addtb(data, tablename=None)".
QString functionsOf(const ConsoleNamespace &ns)
{
    QStringList calls;
    for (const ConsoleNamespace::Entry &entry : ns.entries()) {
        if (!entry.function) continue;
        QStringList parameters;
        for (qsizetype i = 0; i < entry.function->parameters.size(); ++i)
            parameters << entry.function->parameters[i] + (i < entry.function->required ? QString() : QStringLiteral("=None"));
        calls << QStringLiteral("%1(%2)").arg(entry.name, parameters.join(QStringLiteral(", ")));
    }
    return calls.join(QStringLiteral(", "));
}

QString helpText(const ConsoleNamespace &ns, const std::function<QString(const char *)> &text)
{
    const QString functions = functionsOf(ns);
    return text(kTips).arg(functions.isEmpty() ? QString() : text(kFunctions).arg(functions));
}

} // namespace

const QString tips = helpText(ConsoleNamespace(), [](const char *source) { return QString::fromUtf8(source); });

QString tipsFor(const ConsoleNamespace &ns)
{
    return helpText(ns, [](const char *source) { return QCoreApplication::translate("ConsoleWidget", source); });
}

} // namespace consoleshowcase

// ---- while a statement runs ----

// An application-wide filter while this console's code runs: the program paints and
// its timers fire, but input reaches nothing, except Ctrl+C in the console and clicks
// on its interrupt buttons (and the other buttons that take clicks while it runs); the
// window system cannot close a window.
class ConsoleWidget::ExecutionGate : public QObject {
public:
    explicit ExecutionGate(ConsoleWidget *console) : QObject(console), console_(console) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window system hands keys, clicks and wheels to a top-level window first,
        // which passes them on to the widget they are for; sorting them out here already
        // would take Ctrl+C and the interrupt buttons' clicks away before they reach
        // the console. So input goes on to its widget and is sorted out there.
        if (watched->isWindowType() && isInput(event->type()))
            return false;
        // A message box, dialog or menu that the program opens while the code runs (a
        // timer's warning, a question of a function the code called) takes its answer:
        // stopped here, neither it nor the code could ever go on. While it is up, Qt
        // keeps input from every other window.
        if (inWindowOfTheRun(watched))
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as a key of the widget, so that no shortcut fires; the key press that
            // follows is sorted out below.
            event->accept();
            return true;
        case QEvent::Shortcut:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier && inConsole(watched))
                console_->stop_execution();
            else if (watched == console_->control())
                // Kept for the next prompt: what the user types meanwhile was lost.
                console_->control()->keepTypedAhead(*key);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return !onInterruptButton(watched);
        case QEvent::Wheel:
            return !inConsole(watched);
        case QEvent::Close:
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }

    // Whether o is the modal window or popup on top, other than the console's own window.
    bool inWindowOfTheRun(QObject *o) const
    {
        QWidget *top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (!top || top == console_->window() || top->isAncestorOf(console_))
            return false;
        if (o->isWindowType())
            return o == top->windowHandle();
        for (; o; o = o->parent())
            if (o == top)
                return true;
        return false;
    }

    bool inConsole(QObject *o) const
    {
        for (; o; o = o->parent())
            if (o == console_)
                return true;
        return false;
    }

    bool onInterruptButton(QObject *o) const
    {
        for (const QPointer<QAbstractButton> &button : console_->openButtons_)
            for (QObject *p = o; p; p = p->parent())
                if (button && p == button.data())
                    return true;
        return false;
    }

    ConsoleWidget *console_;
};

// ---- construction ----

ConsoleWidget::ConsoleWidget(QWidget *parent, std::shared_ptr<ConsoleNamespace> ns, const QString &name,
                             const std::optional<QString> &customBanner)
    : QWidget(parent), namespace_(ns ? std::move(ns) : std::make_shared<ConsoleNamespace>())
{
    control_ = new ConsoleDisplay(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control_);
    gate_ = new ExecutionGate(this);

    set_default_style(QStringLiteral("linux"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    objectname = name;
    banner = customBanner ? *customBanner
                          : _banner_default() + consoleshowcase::tipsFor(*namespace_);
    font_size = 8;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(font_size);
    control_->setFont(font);
    control_->document()->setDefaultFont(font);

    kernel_ = new ConsoleKernel(this);
    kernel_->start();
    init_var_ = kernel_->initialNames();
    connect(kernel_, &ConsoleKernel::output, this, &ConsoleWidget::showOutput);
    connect(kernel_, &ConsoleKernel::result, this, &ConsoleWidget::showResult);
    connect(kernel_, &ConsoleKernel::picture, this, &ConsoleWidget::showPicture);
    connect(kernel_, &ConsoleKernel::executionStarted, this, &ConsoleWidget::onStarted);
    connect(kernel_, &ConsoleKernel::executionFinished, this, &ConsoleWidget::onFinished);
    connect(kernel_, &ConsoleKernel::exitRequested, this, &ConsoleWidget::exit_requested);
    channels_ = true;
    control_->needsMoreInput = [this](const QString &source) { return kernel_->needsMoreInput(source); };
    connect(control_, &ConsoleDisplay::submitted, this, &ConsoleWidget::onSubmitted);
    connect(control_, &ConsoleDisplay::interruptRequested, this, [this] {
        if (kernel_->isExecuting())
            stop_execution();
        else if (control_->promptShown())
            control_->setInput(QString());
    });
    connect(control_, &ConsoleDisplay::dropped, this, &ConsoleWidget::dropEvent);
    control_->appendText(banner, plainFormat_);

    namespace_->setValue(QStringLiteral("np"), ConsoleValue::object(ConsoleKernel::module(QStringLiteral("numpy"))));
    namespace_->setValue(QStringLiteral("plt"), ConsoleValue::object(ConsoleKernel::module(QStringLiteral("matplotlib.pyplot"))));
    namespace_->setValue(QStringLiteral("pd"), ConsoleValue::object(ConsoleKernel::module(QStringLiteral("pandas"))));
    namespace_->setValue(QStringLiteral("ld"), ConsoleValue::object(kernel_->listing()));
    push_vars();
    execute_command(consoleshowcase::command);
    connect(this, &ConsoleWidget::exit_requested, this, &ConsoleWidget::consoleclose);
    showPrompt();
}

ConsoleWidget::~ConsoleWidget()
{
    if (qApp)
        qApp->removeEventFilter(gate_);
}

QString ConsoleWidget::_banner_default() { return QStringLiteral("Python %1\n").arg(ConsoleKernel::pythonVersion()); }

void ConsoleWidget::set_default_style(const QString &colors)
{
    colors_ = colors;
    QColor background, foreground, error, inPrompt, outPrompt, select;
    if (colors == u"linux") {
        background = Qt::black;
        foreground = Qt::white;
        error = Qt::red;
        inPrompt = QColor(QStringLiteral("lime"));
        outPrompt = Qt::red;
        select = QColor(QStringLiteral("#555555"));
    } else if (colors == u"lightbg") {
        background = Qt::white;
        foreground = Qt::black;
        error = Qt::red;
        inPrompt = QColor(QStringLiteral("navy"));
        outPrompt = QColor(QStringLiteral("darkred"));
        select = QColor(QStringLiteral("#ccc"));
    }
    plainFormat_ = QTextCharFormat();
    errorFormat_ = QTextCharFormat();
    inPromptFormat_ = QTextCharFormat();
    outPromptFormat_ = QTextCharFormat();
    if (background.isValid()) {
        control_->setStyleSheet(QStringLiteral("QTextEdit { background-color: %1; color: %2; selection-background-color: %3; }")
                                    .arg(background.name(), foreground.name(), select.name()));
        plainFormat_.setForeground(foreground);
        errorFormat_.setForeground(error);
        inPromptFormat_.setForeground(inPrompt);
        outPromptFormat_.setForeground(outPrompt);
    } else {
        control_->setStyleSheet(QString());
    }
    inPromptFormat_.setFontWeight(QFont::Bold);
    outPromptFormat_.setFontWeight(QFont::Bold);
    control_->inputFormat = plainFormat_;
}

// ---- operations ----

void ConsoleWidget::push_vars() { kernel_->push(*namespace_); }

void ConsoleWidget::clear() { control_->clearAll(); }

void ConsoleWidget::print_text(const QString &text) { control_->appendAtEnd(text, plainFormat_); }

void ConsoleWidget::execute_command(const QString &source, bool hidden)
{
    if (!channels_)
        return;
    if (!hidden && control_->promptShown()) {
        control_->setInput(source);
        control_->submitInput();
        return;
    }
    if (!hidden)
        ++visibleRuns_;
    kernel_->execute(source, hidden);
}

void ConsoleWidget::onSubmitted(const QString &source)
{
    if (!channels_ || !kernel_->isAlive())
        return;
    if (source.trimmed().isEmpty()) {
        showPrompt();
        return;
    }
    ++visibleRuns_;
    kernel_->execute(source, false);
}

void ConsoleWidget::consoleclose()
{
    if (kernel_->deferWhileRunning([this] { consoleclose(); }))
        return;
    channels_ = false;
    control_->closePrompt();
    if (kernel_->isAlive())
        kernel_->shutdown();
}

void ConsoleWidget::request_restart_kernel()
{
    if (kernel_->deferWhileRunning([this] { request_restart_kernel(); }))
        return;
    control_->closePrompt();
    kernel_->restart();
    channels_ = true;
    visibleRuns_ = 0;
    showPrompt();
}

void ConsoleWidget::consolerestart()
{
    // Both wait for a running statement: a push before the restart would be lost.
    if (kernel_->deferWhileRunning([this] { consolerestart(); }))
        return;
    request_restart_kernel();
    push_vars();
}

QString ConsoleWidget::pythonLiteral(const QString &text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'\'';
}

void ConsoleWidget::setcwd(const QString &folder)
{
    // The module is reached with __import__, not through the name `os` of the kernel's
    // namespace: a restart gives a fresh namespace without it, and the change then failed
    // in the kernel with a NameError while the dock showed the new folder.
    execute_command(QStringLiteral("__import__('os').chdir(%1)").arg(pythonLiteral(folder)), true);
}

void ConsoleWidget::stop_execution() { kernel_->interrupt(); }

void ConsoleWidget::connectInterruptButton(QAbstractButton *button)
{
    if (!button)
        return;
    takeClicksWhileRunning(button);
    connect(button, &QAbstractButton::clicked, this, &ConsoleWidget::stop_execution);
}

void ConsoleWidget::takeClicksWhileRunning(QAbstractButton *button)
{
    if (button && !openButtons_.contains(button))
        openButtons_ << button;
}

// ---- drops ----

void ConsoleWidget::dropEvent(QDropEvent *event)
{
    const QObject *source = event->source();
    if (!takeDrop(source, event->mimeData())) {
        event->ignore();
        return;
    }
    // Text dragged within the console is copied, never taken away from the record.
    if (source == control_ || source == control_->viewport()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

bool ConsoleWidget::takeDrop(const QObject *source, const QMimeData *data)
{
    if (!data || !data->hasText())
        return false;
    const QString sourceName = source ? source->objectName() : QString();
    if (sourceName == u"tableWidget_PE" || sourceName == u"sheetlistview")
        print_text(QStringLiteral("\"%1\"").arg(data->text()));
    else
        control_->insertText(data->text());
    return true;
}

// ---- what the kernel shows ----

void ConsoleWidget::onStarted() { qApp->installEventFilter(gate_); }

void ConsoleWidget::onFinished()
{
    qApp->removeEventFilter(gate_);
    if (visibleRuns_ > 0 && !kernel_->isExecuting()) {
        --visibleRuns_;
        if (channels_ && !control_->promptShown()) {
            control_->appendText(QStringLiteral("\n"), plainFormat_);
            showPrompt();
        }
    }
}

void ConsoleWidget::showOutput(ConsoleKernel::Stream stream, const QString &text)
{
    control_->appendText(text, stream == ConsoleKernel::Stream::Out ? plainFormat_ : errorFormat_);
}

void ConsoleWidget::showResult(int count, const QString &text)
{
    control_->appendText(QStringLiteral("Out[%1]: ").arg(count), outPromptFormat_);
    if (!text.isEmpty())
        control_->appendText((text.contains(u'\n') ? QStringLiteral("\n") : QString()) + text + u'\n', plainFormat_);
    else
        control_->appendText(QStringLiteral("\n"), plainFormat_);
}

void ConsoleWidget::showPicture(const QByteArray &png)
{
    QImage picture;
    picture.loadFromData(png, "PNG");
    control_->appendPicture(picture);
}

void ConsoleWidget::showPrompt()
{
    if (!channels_ || !kernel_->isAlive())
        return;
    control_->showPrompt(QStringLiteral("In [%1]: ").arg(kernel_->executionCount()), inPromptFormat_);
}

} // namespace velmora
