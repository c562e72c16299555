/*
 * Builds workbooks of predictable numbers, shows a table window over one, and answers the dialogs
 * that the window's actions open. Scripted dialogs take their answers from the front of queues,
 * while real modal dialogs are driven from inside their own event loop. Either way the test must
 * queue the answer or arm the driver before it starts the action, because a modal dialog holds the
 * caller until it closes.
 */
#include "tablefixture.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora::test {

VlmArray numberSheet(qint64 rows, int cols)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    const QStringList letters = iter_all_strings(cols).toList();
    for (int c = 0; c < cols; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        // Row 2 of three columns holds 20, 21, 22. Values are unique only up to ten columns: with
        // eleven, cell (0, 10) and cell (1, 0) both hold 10.
        for (qint64 r = 0; r < rows; ++r) v[size_t(r)] = double(r * 10 + c);
        columns.emplace_back(frame::Scalar(letters[c]), frame::ColumnInput(std::move(v)));
    }
    return VlmArray(frame::DataFrame::fromColumns(columns));
}

std::shared_ptr<VlmTbModel> bookOf(const QStringList &names, qint64 rows)
{
    auto book = std::make_shared<VlmTbModel>();
    for (const QString &name : names) book->addsheet(name, numberSheet(rows, 3));
    if (!names.isEmpty()) book->updateViewsheet(names.front());
    return book;
}

std::optional<QString> ScriptedTableDialogs::getText(QWidget *, const QString &, const QString &)
{
    // An empty queue and a queued nullopt both answer nullopt, but only the latter uses up an
    // entry.
    if (texts.empty()) return std::nullopt;
    const bool answered = texts.front().has_value();
    QString text = answered ? *texts.front() : QString();
    texts.pop_front();
    if (!answered) return std::nullopt;
    return text;
}

QString ScriptedTableDialogs::getSaveFileName(QWidget *, const QString &, const QString &proposed, const QString &)
{
    // Recorded before the queue is looked at, so a proposal is kept even when the answer is an
    // empty name.
    proposedFiles.push_back(proposed);
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

std::optional<GenerateParm> ScriptedTableDialogs::generateSheet(QWidget *)
{
    if (generated.empty()) return std::nullopt;
    const bool answered = generated.front().has_value();
    // Moved out before pop_front, which destroys the queued entry.
    GenerateParm parm = answered ? std::move(*generated.front()) : GenerateParm{};
    generated.pop_front();
    if (!answered) return std::nullopt;
    return parm;
}

TabSelections::TabSelections(MyListview *tabs) : spy_(tabs->selectionModel(), &QItemSelectionModel::selectionChanged) {}

int TabSelections::count() const
{
    // setselect tells the listeners itself, with empty selections.
    int n = 0;
    // The arguments are the selected and the deselected ranges. Going from tab 0 to tab 1 fills
    // both, so that signal is not counted.
    for (const QList<QVariant> &args : spy_)
        if (args.at(0).value<QItemSelection>().isEmpty() && args.at(1).value<QItemSelection>().isEmpty()) ++n;
    return n;
}

void TabSelections::clear() { spy_.clear(); }

namespace {

// Drives the next modal dialog once. A dialog run by exec() is driven from its event
// loop (a look every 5 ms): accepted while it is being shown, exec() would wait for ever.
// A progress dialog is driven as it is shown: its work may end before the 5 ms are up
// (a transpose of 2^20 cells takes 4 ms), the dialog then closed unseen by the look,
// the cancel never came, and the drive went to the next dialog with its captures gone.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget *)> drive) : drive_(std::move(drive))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->isVisible()) fire(w);
        });
        timer_.start();
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *progress = qobject_cast<QProgressDialog *>(watched); progress && progress->isModal()) fire(progress);
        return false;
    }

private:
    void fire(QWidget *w)
    {
        // The timer and the event filter can both get here. Everything is disarmed before drive_
        // runs, as drive_ may process events and would otherwise be entered again. The deletion is
        // deferred because this runs inside the driver's own slot or filter.
        if (fired_) return;
        fired_ = true;
        timer_.stop();
        qApp->removeEventFilter(this);
        deleteLater();
        drive_(w);
    }

    std::function<void(QWidget *)> drive_;
    QTimer timer_;
    bool fired_ = false;
};

} // namespace

// The driver has no parent and frees itself after firing; until a modal dialog comes it stays
// armed.
void whenModal(std::function<void(QWidget *)> drive) { new ModalDriver(std::move(drive)); }

bool ShowSpy::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Show && o->objectName() == name && qobject_cast<QProgressDialog *>(o)) shown = true;
    return false;
}

void acceptExpression(const QString &text)
{
    // The text is captured by value, since the lambda runs after this function has returned.
    whenModal([text](QWidget *dialog) {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("querylineEdit"));
        ASSERT_NE(line, nullptr) << "no expression dialog";
        QTest::keyClicks(line, text);
        auto *box = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

TableWindow::TableWindow(std::shared_ptr<VlmTbModel> book_, const QString &item) : book(std::move(book_))
{
    // Uses the member book, as book_ was emptied by the move.
    panel = std::make_unique<VlmTablePanel>(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), item, std::nullopt});
    auto scripted = std::make_unique<ScriptedTableDialogs>();
    // A non-owning pointer, taken before the move empties scripted.
    dialogs = scripted.get();
    panel->setDialogs(std::move(scripted));
    panel->resize(900, 600);
    panel->show();
    QApplication::processEvents();
}

TableWindow::~TableWindow() = default;

ChineseInterface::ChineseInterface()
{
    lang_resources::qInitResources();
    EXPECT_TRUE(translator_.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&translator_);
    QApplication::processEvents();
}

ChineseInterface::~ChineseInterface()
{
    QCoreApplication::removeTranslator(&translator_);
    // Delivers the posted language change events before the destructor returns.
    QApplication::processEvents();
}

} // namespace velmora::test
