// The floating text box and the wait, about and progress dialogs, shown offscreen and
// driven with keyboard and pointer events.
#include "velmora/_version.h"
#include "velmora/utils/vlmbase/waitDlg.h"
#include "velmora/widget/basewidget/aboutDlg.h"
#include "velmora/widget/basewidget/vlmprogress.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include "chrometest.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::sendLeave;
using test::settle;

// Carries out the deletions that closing a widget with WA_DeleteOnClose has queued. The null
// receiver means all objects, and the type leaves other posted events alone. Without this call a
// closed box could still exist when a test asks whether it is gone.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Marks every text with the context it was looked up in, so tests see which context
// a form uses.
class ContextMarker : public QTranslator {
public:
    // A translator with no file loaded calls itself empty, and Qt then sends no language change
    // when it is installed. This one makes up its texts and has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // "About" looked up in "DialogAbout" becomes "[DialogAbout]About". Passing both strings to
        // one arg() call keeps a %1 inside the source text from being filled in as well.
        return QStringLiteral("[%1]%2").arg(QString::fromLatin1(context), QString::fromUtf8(source));
    }
};

// Installs the marker for the length of a scope. The destructor takes it out again even when an
// ASSERT leaves the test early, so later tests do not see marked texts. Declare it before the
// widgets whose texts are to be marked.
class ContextMarkerInstalled {
public:
    ContextMarkerInstalled() { QCoreApplication::installTranslator(&marker_); }
    ~ContextMarkerInstalled() { QCoreApplication::removeTranslator(&marker_); }
private:
    ContextMarker marker_;
};

// ---- floating text box ----

struct FakeText : TextElement {
    // Public so that a test can confirm the box has not written the edited text back into the
    // element.
    QString text;
    explicit FakeText(QString t) : text(std::move(t)) {}
    QString get_text() const override { return text; }
};

// One emission of the finished signal: the element it was for and the text handed back.
struct Finished {
    TextElement *element;
    QString text;
};

TEST(ChromeTextBox, ShowsTheElementsTextWithTheCursorAtItsEnd)
{
    FakeText element(QStringLiteral("abc"));
    // The box has no parent and is not closed in this test, so WA_DeleteOnClose does not act and
    // the test deletes it itself.
    auto *box = new VLMTextBox(nullptr, element);
    EXPECT_EQ(box->edit->toPlainText(), "abc");
    EXPECT_EQ(box->edit->textCursor().position(), 3);
    EXPECT_EQ(box->size(), QSize(200, 30));
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(box->isVisible()); // the caller shows it
    EXPECT_EQ(box->oldtext, &element);
    box->show();
    settle();
    EXPECT_EQ(box->size(), QSize(200, 30));
    EXPECT_EQ(box->edit->geometry(), box->rect()); // the field covers the whole box
    delete box;
}

// The Leave event is what ends editing: the box hands over the element and the text, closes, and
// is deleted later through the event queue.
TEST(ChromeTextBox, LeavingHandsBackTheEditedTextOnceAndDeletesTheBox)
{
    struct Case {
        const char *name;
        std::function<void(QPlainTextEdit *)> typing;
        QString expected;
    };
    // The cursor starts behind the text, so typing d gives "abcd". Return adds a line break and
    // does not end the edit, and an unchanged text is handed back like a changed one.
    const Case cases[] = {
        {"typed", [](QPlainTextEdit *e) { QTest::keyClicks(e, QStringLiteral("d")); }, QStringLiteral("abcd")},
        {"untouched", [](QPlainTextEdit *) {}, QStringLiteral("abc")},
        {"line break", [](QPlainTextEdit *e) { QTest::keyClick(e, Qt::Key_Return); QTest::keyClicks(e, QStringLiteral("x")); },
         QStringLiteral("abc\nx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeText element(QStringLiteral("abc"));
        // QPointer turns null when the box is deleted, so the last check can ask about it without
        // touching freed memory.
        QPointer<VLMTextBox> box = new VLMTextBox(nullptr, element);
        QList<Finished> got;
        QObject::connect(box, &VLMTextBox::finished, [&](TextElement *e, const QString &t) { got.append({e, t}); });
        box->move(300, 200);
        box->show();
        settle();
        box->edit->setFocus();
        c.typing(box->edit);
        // Moving over the box and typing end nothing.
        test::sendMouse(box, QEvent::MouseMove, {100, 15}, Qt::NoButton, Qt::NoButton);
        EXPECT_TRUE(got.isEmpty());
        // The first leave closes the box but its deletion is still queued, so the second event
        // reaches a living object and must not signal again.
        sendLeave(box);
        sendLeave(box); // a hidden box under the pointer is left once more
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].element, &element);
        EXPECT_EQ(got[0].text, c.expected);
        EXPECT_EQ(element.text, "abc"); // the element itself is the figure's business
        // Runs after the second leave; done between the two, it would leave no box to send the
        // event to.
        flushDeletes();
        EXPECT_TRUE(box.isNull());
    }
}

TEST(ChromeTextBox, KeepsTheBaseResizingButNoHoverCursors)
{
    FakeText element(QStringLiteral("t"));
    auto *box = new VLMTextBox(nullptr, element);
    box->resize(200, 60);
    box->show();
    settle();
    // Two pixels inside the lower right corner of the 200 x 60 box. Hovering there keeps the arrow
    // cursor, while a press at the same point does start a corner drag.
    test::sendHover(box, {198, 58});
    EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor);
    test::sendMouse(box, QEvent::MouseButtonPress, {198, 58}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(box->edges().drag(), EdgeResizer::Drag::Corner);
    // The corner follows the pointer: its local position (260, 80) becomes the size, with no
    // allowance for the two pixels between the press and the old corner.
    test::sendMouse(box, QEvent::MouseMove, {260, 80}, Qt::NoButton, Qt::LeftButton);
    test::sendMouse(box, QEvent::MouseButtonRelease, {260, 80}, Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_EQ(box->size(), QSize(260, 80));
    delete box;
}

// ---- wait dialog ----

TEST(ChromeWaitDialog, FormAndText)
{
    QWidget parent;
    // A dialog on the stack that has WA_DeleteOnClose must not be closed, or Qt would delete an
    // object the scope also destroys. This test neither shows nor closes it.
    WaitDialog dialog(QStringLiteral("Wait draw the trend line"), &parent);
    EXPECT_EQ(dialog.objectName(), "Dialog");
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.label->text(), "Wait draw the trend line");
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog.size(), QSize(200, 84));
    EXPECT_EQ(dialog.minimumSize(), QSize(200, 84));
    EXPECT_EQ(dialog.maximumSize(), QSize(300, 84));
    EXPECT_EQ(dialog.label->minimumHeight(), 30);
    EXPECT_EQ(dialog.label->maximumHeight(), 30);
    EXPECT_FALSE(dialog.label->wordWrap());
    EXPECT_EQ(dialog.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(dialog.buttonBox->centerButtons());
    EXPECT_EQ(dialog.buttonBox->maximumHeight(), 25);
    EXPECT_EQ(dialog.verticalLayout->objectName(), "verticalLayout");
    // The layout order puts the text above the buttons.
    EXPECT_EQ(dialog.verticalLayout->indexOf(dialog.label), 0);
    EXPECT_EQ(dialog.verticalLayout->indexOf(dialog.buttonBox), 1);
    // Width may run from 200 to 300 and height is fixed at 84, so requests are clamped: 500 x 300
    // becomes 300 x 84, and 50 x 20 becomes 200 x 84.
    dialog.resize(500, 300);
    EXPECT_EQ(dialog.size(), QSize(300, 84));
    dialog.resize(50, 20);
    EXPECT_EQ(dialog.size(), QSize(200, 84));

    // A null text and a missing parent are both accepted: the label stays empty and the dialog is
    // a window of its own.
    WaitDialog empty(QString(), nullptr);
    EXPECT_TRUE(empty.label->text().isEmpty());
    EXPECT_TRUE(empty.isWindow());
}

TEST(ChromeWaitDialog, TextsUseTheDialogContext)
{
    ContextMarkerInstalled marker;
    // Built after the marker is installed, because the window title is looked up as the form is
    // set up.
    WaitDialog dialog(QStringLiteral("given"));
    EXPECT_EQ(dialog.windowTitle(), "[Dialog]Dialog");
    EXPECT_EQ(dialog.label->text(), "given"); // the caller's text is not translated
}

// applysignal carries true for OK and false for Cancel, Escape and the close button, so closing
// the dialog counts as an answer too. The order is fixed: the signal comes while the dialog is
// visible, then it hides, and deletion follows from the event queue. A receiver can therefore
// still use the dialog.
TEST(ChromeWaitDialog, EveryAnswerIsSignalledOnceWhileShownThenTheBoxIsDeleted)
{
    struct Case {
        const char *how;
        bool expected;
        std::function<void(WaitDialog *)> answer;
    };
    const Case cases[] = {
        {"OK", true, [](WaitDialog *d) { QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); }},
        {"Cancel", false,
         [](WaitDialog *d) { QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton); }},
        {"Escape", false, [](WaitDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close button", false, [](WaitDialog *d) { d->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        QWidget parent;
        parent.show();
        QPointer<WaitDialog> dialog = new WaitDialog(QStringLiteral("Wait draw the trend line"), &parent);
        QList<bool> answers;
        bool visibleWhenTold = false;
        QObject::connect(dialog, &WaitDialog::applysignal, [&](bool flag) {
            answers << flag;
            // The pointer is tested first, so a dialog that is already gone reads as not visible.
            visibleWhenTold = dialog && dialog->isVisible();
        });
        dialog->show();
        settle();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the parent keeps taking input
        c.answer(dialog);
        // Comparing the whole list catches a missing or repeated signal as well as a wrong flag.
        EXPECT_EQ(answers, QList<bool>{c.expected});
        EXPECT_TRUE(visibleWhenTold);
        // Hidden but still alive: the deletion waits in the queue until flushDeletes().
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->isVisible());
        flushDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
}

// Going down with the parent is not an answer. Code that waits for applysignal hears nothing in
// that case.
TEST(ChromeWaitDialog, DestroyedWithItsParentWithoutAnswering)
{
    auto *parent = new QWidget;
    QPointer<WaitDialog> dialog = new WaitDialog(QStringLiteral("x"), parent);
    int answers = 0;
    QObject::connect(dialog, &WaitDialog::applysignal, [&](bool) { ++answers; });
    dialog->show();
    // A parent deletes its children at once, so no queued deletion has to be run before the
    // pointer is checked.
    delete parent;
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(answers, 0);
}

// ---- about form and dialog ----

TEST(ChromeAbout, RuntimeLineStopsBeforeTheFirstBarSeparator)
{
    // The text is cut at the first bar that has a space before it. "3.8.5 | packaged by
    // conda-forge | (default)" keeps "3.8.5", while the bar in "a|b" has no spaces and stays. An
    // empty text leaves the caption with its colon and space.
    const std::pair<const char *, const char *> cases[] = {
        {"GCC 12.2.0", "C++: GCC 12.2.0"},
        {"3.8.5 | packaged by conda-forge | (default)", "C++: 3.8.5"},
        {"a|b | c", "C++: a|b"},
        {"", "C++: "},
    };
    for (const auto &[text, line] : cases)
        EXPECT_EQ(runtimeLine(QStringLiteral("C++"), QString::fromLatin1(text)), QString::fromLatin1(line)) << text;
    // The real runtime text must not contain the separator, or runtimeLine() would cut it short.
    EXPECT_FALSE(runtimeVersionText().contains(QStringLiteral(" |")));
}

TEST(ChromeAbout, FormLayoutBeforeTheBoxFillsIt)
{
    // A bare dialog carries the form here, so it is seen before AboutWidget puts versions and
    // libraries into it.
    QDialog top;
    about::Ui_DialogAbout form;
    form.setupUi(&top);
    EXPECT_EQ(top.objectName(), "DialogAbout");
    EXPECT_EQ(top.size(), QSize(450, 480));
    EXPECT_EQ(top.minimumSize(), QSize(450, 480));
    EXPECT_EQ(top.maximumSize(), QSize(450, 480));
    // Without a layout the children stand at the fixed places listed below, and the equal minimum
    // and maximum sizes keep the window fitted to them.
    EXPECT_EQ(top.layout(), nullptr);
    EXPECT_EQ(top.windowTitle(), "About");

    const std::pair<QWidget *, QRect> places[] = {
        {form.label, {20, 10, 171, 41}},    {form.textBrowser, {10, 196, 400, 225}}, {form.label_2, {20, 50, 121, 16}},
        {form.label_3, {10, 430, 241, 16}}, {form.label_4, {20, 70, 241, 16}},       {form.line, {20, 176, 421, 16}},
        {form.layoutWidget, {21, 95, 401, 78}},
    };
    // children() lists objects in the order they were created, which also decides how siblings
    // stack. Moving a creation in setupUi() therefore fails here even if the geometry is right.
    // value(i) gives null when there are too few children.
    const QObjectList children = top.children();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(places[i].first->geometry(), places[i].second) << i;
        EXPECT_EQ(children.value(i), places[i].first) << "creation order " << i;
    }
    EXPECT_EQ(form.label->text(), "Velmora");
    EXPECT_EQ(form.label->font().pointSize(), 12);
    EXPECT_TRUE(form.label->font().bold());
    EXPECT_FALSE(form.label->wordWrap());
    EXPECT_EQ(form.label_2->text(), "Version:");
    EXPECT_EQ(form.line->frameShape(), QFrame::HLine);
    EXPECT_EQ(form.line->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(form.textBrowser->minimumWidth(), 400);
    EXPECT_EQ(form.textBrowser->maximumWidth(), 400);
    EXPECT_TRUE(form.textBrowser->openExternalLinks());
    EXPECT_TRUE(form.textBrowser->openLinks());
    // The pane has no colour of its own: it shows the box's background, so the theme's
    // text colour reads on it.
    EXPECT_TRUE(form.textBrowser->styleSheet().contains(QStringLiteral("background: transparent;")));
    // The library grid is empty until the box fills it.
    EXPECT_EQ(form.gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(form.gridLayout->count(), 0);

    // A top widget that has a name keeps it.
    QDialog named;
    // setupUi() names the top widget when its name is empty, as the first dialog showed; a name
    // set beforehand has to survive.
    named.setObjectName(QStringLiteral("AboutBox"));
    about::Ui_DialogAbout form2;
    form2.setupUi(&named);
    EXPECT_EQ(named.objectName(), "AboutBox");
}

TEST(ChromeAbout, FormTextsUseTheDialogAboutContext)
{
    ContextMarkerInstalled marker;
    QDialog top;
    about::Ui_DialogAbout form;
    form.setupUi(&top);
    EXPECT_EQ(top.windowTitle(), "[DialogAbout]About");
    EXPECT_EQ(form.label_3->text(), QString::fromUtf8("[DialogAbout]© 2026 The Velmora developers"));
    EXPECT_TRUE(form.textBrowser->toPlainText().startsWith(QStringLiteral("[DialogAbout]")));
    // The product name and the version and runtime captions the box fills in later are
    // texts of the form like the others.
    EXPECT_EQ(form.label->text(), "[DialogAbout]Velmora");
    EXPECT_EQ(form.label_2->text(), "[DialogAbout]Version:");
    EXPECT_EQ(form.label_4->text(), "[DialogAbout]C++:");

    QWidget mainWindow;
    AboutWidget box(QStringLiteral("1.2.3"), &mainWindow);
    // One marker in front and the version behind: filling in the number must neither lose the
    // form's context nor mark the text twice.
    EXPECT_EQ(box.label_2->text(), "[DialogAbout]Version: 1.2.3");
}

// The caption and value labels of the library grid, row by row.
QList<QPair<QString, QString>> shownLibraries(const AboutWidget &box)
{
    QList<QPair<QString, QString>> shown;
    QGridLayout *grid = box.gridLayout;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Columns come in pairs of caption and value, 0 with 1, 2 with 3 and so on. The bound on
        // column + 1 keeps the value's column inside the grid.
        for (int column = 0; column + 1 < grid->columnCount(); column += 2) {
            QLayoutItem *caption = grid->itemAtPosition(row, column);
            QLayoutItem *value = grid->itemAtPosition(row, column + 1);
            // The last row may be partly filled: 11 libraries at three to a row leave two pairs in
            // the fourth. Empty places are skipped.
            if (!caption || !value)
                continue;
            auto *c = qobject_cast<QLabel *>(caption->widget());
            auto *v = qobject_cast<QLabel *>(value->widget());
            if (!c || !v)
                continue;
            // The look of the labels is checked while they are read, so each test that calls this
            // helper checks it too.
            EXPECT_EQ(c->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
            EXPECT_TRUE(v->font().underline());
            // The labels have to be children of layoutWidget, since the test of the cell widths
            // finds them through it.
            EXPECT_EQ(c->parent(), box.layoutWidget);
            shown << qMakePair(c->text(), v->text());
        }
    }
    return shown;
}

TEST(ChromeAbout, BoxShowsTheVersions)
{
    QWidget mainWindow;
    AboutWidget box(QStringLiteral("1.2.3"), &mainWindow);
    EXPECT_EQ(box.windowModality(), Qt::NonModal);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.label_2->text(), "Version: 1.2.3");
    // The runtime text depends on the build, so the label is compared with what the two functions
    // give; the next check pins the part that does not vary.
    EXPECT_EQ(box.label_4->text(), runtimeLine(QStringLiteral("C++"), runtimeVersionText()));
    EXPECT_TRUE(box.label_4->text().startsWith(QStringLiteral("C++: ")));
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.label_3->text(), QString::fromUtf8("© 2026 The Velmora developers"));
    const QString about = box.textBrowser->toPlainText();
    EXPECT_TRUE(about.startsWith(QStringLiteral(
        "Velmora is an all in one GUI software for data analysis and visualization, expecially for nanopore technology.")));
    EXPECT_TRUE(about.contains(QStringLiteral("Qt, HDF5, Eigen, FFTW, GSL, TBB and other open-source project")));
    EXPECT_TRUE(about.endsWith(QStringLiteral("Please see Velmora Tutorials for more help.")));

    box.show();
    settle();
    // The request exceeds the fixed size in both directions and must have no effect.
    box.resize(600, 700);
    settle();
    EXPECT_EQ(box.size(), QSize(450, 480));
}

TEST(ChromeAbout, LibrariesShowTheirOwnVersions)
{
    const QList<QPair<QString, QString>> libraries = libraryVersions();
    QStringList names;
    for (const auto &[name, version] : libraries)
        names << name;
    EXPECT_EQ(names, (QStringList{"Qt", "HDF5", "Blosc", "zlib", "libzip", "libxlsxwriter", "matio", "FFTW", "GSL",
                                  "TBB", "Eigen"}));
    // Each a version number of that library, not the program's version standing in.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)+$"));
    // The pattern wants at least two groups of digits joined by dots: 1.2 and 1.2.11 match, a bare
    // 12 or 1.2-rc1 does not.
    for (const auto &[name, version] : libraries)
        EXPECT_TRUE(number.match(version).hasMatch()) << name.toStdString() << " " << version.toStdString();
    // qVersion() reports the Qt library loaded at run time, so the list must do the same and not
    // give the version compiled against.
    EXPECT_EQ(libraries.at(0).second, QString::fromLatin1(qVersion()));

    // The box shows them in that order, three to a row, each as "name:" and version.
    QWidget mainWindow;
    AboutWidget box(QStringLiteral("1.2.3"), &mainWindow);
    const QList<QPair<QString, QString>> shown = shownLibraries(box);
    ASSERT_EQ(shown.size(), libraries.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, libraries[i].first + QStringLiteral(":"));
        EXPECT_EQ(shown[i].second, libraries[i].second);
    }
    // Division rounded up: 11 libraries give (11 + 2) / 3 = 4 rows. The 2 stands for one less than
    // the row length and has to change with kLibrariesPerRow.
    EXPECT_EQ(box.gridLayout->rowCount(), (libraries.size() + 2) / AboutWidget::kLibrariesPerRow);
    // Every caption and version fits in its cell.
    box.show();
    settle();
    // The widths are final only after the layout has run, hence the show() and settle() before.
    // sizeHint() is the width the text needs, so a narrower label would be cut off.
    for (QLabel *label : box.layoutWidget->findChildren<QLabel *>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
}

TEST(ChromeAbout, ChineseBoxKeepsLibraryNames)
{
    QTranslator chinese;
    // The translation is read from the program's resources and must be built into the test.
    // Without it the box would show the source texts and the checks below would mislead.
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    QWidget mainWindow;
    AboutWidget box(QStringLiteral("1.2.3"), &mainWindow);
    // The texts are copied while the translator is installed and judged after it has been removed,
    // because its removal sends a language change that could alter the labels.
    const QString title = box.windowTitle(), version = box.label_2->text(), notice = box.label_3->text();
    const QString product = box.label->text(), about = box.textBrowser->toPlainText();
    const QList<QPair<QString, QString>> shown = shownLibraries(box);
    QCoreApplication::removeTranslator(&chinese);

    EXPECT_EQ(title, QString::fromUtf8("关于"));
    EXPECT_EQ(product, "Velmora");
    EXPECT_EQ(version, QString::fromUtf8("版本：1.2.3"));
    EXPECT_EQ(notice, QString::fromUtf8("© 2026 Velmora 开发者"));
    EXPECT_TRUE(about.contains(QString::fromUtf8("TBB 等开源项目"))) << about.toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front().first, "Qt:");
}

// QDesktopServices calls its handler by the slot's name, so this class needs Q_OBJECT, a slot
// called open that takes a QUrl, and the moc include at the end of the file.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

TEST(ChromeAbout, TutorialsLinkOpensInTheDesktopBrowser)
{
    UrlCatcher catcher;
    // Takes over https addresses for the whole program, so the click is recorded here and no
    // browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QWidget mainWindow;
    AboutWidget box(get_versions(), &mainWindow);
    box.show();
    settle();
    QTextBrowser *pane = box.textBrowser;
    const QString before = pane->toPlainText();
    // Scroll the link into view and click on it.
    QTextCursor link = pane->document()->find(QStringLiteral("Velmora Tutorials"));
    ASSERT_FALSE(link.isNull());
    // Three characters into the link text, so the click lands on the link and not at its edge.
    // Setting the position also drops the selection that find() made.
    link.setPosition(link.selectionStart() + 3);
    pane->setTextCursor(link);
    pane->ensureCursorVisible();
    settle();
    // cursorRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the pane.
    const QPoint at = pane->cursorRect(link).center();
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
    settle();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].scheme(), "https");
    // The pane must hand the address on and not load it itself, which would replace the text.
    EXPECT_EQ(pane->toPlainText(), before);
    EXPECT_TRUE(box.isVisible());
}

TEST(ChromeAbout, LeavingTheBoxClosesItButKeepsIt)
{
    QWidget mainWindow;
    mainWindow.show();
    // The main window owns both boxes and deletes them at the end of the test. The pointer would
    // reveal a box that was deleted on closing.
    QPointer<AboutWidget> first = new AboutWidget(get_versions(), &mainWindow);
    first->show();
    auto *second = new AboutWidget(get_versions(), &mainWindow);
    second->show();
    settle();
    // Entering and moving over the box and its labels keep it open.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(first, &enter);
    test::sendMouse(first->label_2, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    test::sendLeave(first->label_2); // leaving a child is no Leave of the box
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // Sent to the first box alone: it closes, and the second, which has the same parent, stays
    // open.
    sendLeave(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // Runs any queued deletion, so that finding the box alive afterwards proves none was queued.
    flushDeletes();
    ASSERT_FALSE(first.isNull()); // closed, not deleted
    EXPECT_EQ(first->parent(), &mainWindow);
}

// ---- progress dialog ----

TEST(ChromeProgress, FollowsThePercentageAndClosesAtOneHundred)
{
    Dialogprogress dialog(nullptr);
    EXPECT_EQ(dialog.size(), QSize(300, 50));
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 50));
    EXPECT_EQ(dialog.maximumSize(), QSize(300, 50));
    EXPECT_EQ(dialog.progressBar->objectName(), "progressBar");
    EXPECT_EQ(dialog.verticalLayout->objectName(), "verticalLayout");
    EXPECT_EQ(dialog.layout(), dialog.verticalLayout);
    // The bar stands at 24, not 0, until the first update arrives.
    EXPECT_EQ(dialog.progressBar->value(), 24);
    EXPECT_EQ(dialog.progressBar->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dialog.progressBar->minimum(), 0);
    EXPECT_EQ(dialog.progressBar->maximum(), 100);
    EXPECT_TRUE(dialog.findChildren<QPushButton *>().isEmpty());
    EXPECT_TRUE(dialog.windowTitle().isEmpty());

    dialog.show();
    settle();
    // Values outside 0 to 100 are ignored and the bar keeps what it had: -1 and 101 after 99 still
    // show 99. Going back from 99 to 0 is accepted, so the percentage need not rise.
    for (const auto &[index, shown] : {std::pair{99, 99}, std::pair{-1, 99}, std::pair{101, 99}, std::pair{0, 0}, std::pair{99, 99}}) {
        dialog.updateprogress(index);
        EXPECT_EQ(dialog.progressBar->value(), shown) << index;
        EXPECT_EQ(dialog.progressBar->text(), QStringLiteral("%1%").arg(shown));
    }
    dialog.updateprogress(100);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.progressBar->value(), 99); // closed without showing 100 %
}

TEST(ChromeProgress, OneHundredEndsAModalRunAsRejected)
{
    QWidget parent;
    Dialogprogress dialog(&parent);
    // exec() does not return until the dialog closes, so the updates are queued beforehand and run
    // once its event loop has started.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.updateprogress(50);
        dialog.updateprogress(100);
    });
    // Reaching 100 closes the dialog and does not accept it, so exec() returns Rejected. The
    // return value therefore does not tell a finished run from a dialog that was dismissed.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.progressBar->value(), 50);
}

} // namespace
} // namespace velmora

#include "dialogs_test.moc"
