// The text import wizard and its form.
#include "core/errors.h"
#include "testutil.h"
#include "ui_importdlg.h"
#include "velmora/fileio/importwizard.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTabBar>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QProgressDialog>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

using namespace velmora;

// Checks the form class by itself, without the wizard: what setupUi leaves in each field, and what
// retranslateUi later overwrites.
TEST(ImportForm, StateAfterSetup)
{
    // setupUi gives its own object name only to a widget that has none, so "mine" stays, while the
    // unnamed widget below becomes "Form_imwia".
    QWidget named;
    named.setObjectName("mine");
    Ui_Form_imwia keep;
    keep.setupUi(&named);
    EXPECT_EQ(named.objectName(), "mine");

    QWidget top;
    Ui_Form_imwia ui;
    ui.setupUi(&top);
    EXPECT_EQ(top.objectName(), "Form_imwia");
    EXPECT_EQ(top.windowTitle(), "Form");
    EXPECT_EQ(top.size(), QSize(446, 531));
    EXPECT_EQ(ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(ui.tabWidget->tabText(0), "Raw Text");
    EXPECT_EQ(ui.tabWidget->tabText(1), "Preview");
    EXPECT_FALSE(ui.tabWidget->usesScrollButtons());
    // The checked buttons and the enabled state of the fields go together: colrbt3 is checked, so
    // lineEdit_othercol can be edited, while rowrbt1 is checked and lineEdit_otherrow is disabled.
    EXPECT_TRUE(ui.colrbt3->isChecked());
    EXPECT_TRUE(ui.rowrbt1->isChecked());
    EXPECT_TRUE(ui.lineEdit_othercol->isEnabled());
    EXPECT_EQ(ui.lineEdit_othercol->text(), ",");
    EXPECT_FALSE(ui.lineEdit_otherrow->isEnabled());
    EXPECT_EQ(ui.lineEdit_otherrow->text(), ";");
    for (QLineEdit *e : {ui.lineEdit_skiprow, ui.lineEdit_skipfoot, ui.lineEdit_header})
        EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(ui.lineEdit_comma->text(), "#");
    EXPECT_FALSE(ui.checkBox_trans->isChecked());
    EXPECT_TRUE(ui.textEdit->isReadOnly());
    EXPECT_EQ(ui.lineEdit_othercol->minimumWidth(), 30);
    EXPECT_EQ(ui.lineEdit_othercol->maximumWidth(), 30);
    // 16777215 is Qt's default maximum size, so this field is fixed in width only; the fields in
    // the loop below are fixed both ways.
    EXPECT_EQ(ui.lineEdit_othercol->maximumHeight(), 16777215);
    for (QWidget *w : std::initializer_list<QWidget *>{ui.lineEdit_otherrow, ui.lineEdit_skiprow, ui.lineEdit_skipfoot,
                                                       ui.lineEdit_header, ui.lineEdit_comma}) {
        EXPECT_EQ(w->minimumSize(), QSize(30, 25));
        EXPECT_EQ(w->maximumSize(), QSize(30, 25));
    }
    // The list type is spelled out because these widgets are of different classes, from which no
    // common element type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.label, ui.colrbt1, ui.checkBox_trans, ui.pbtOK, ui.lineEdit_filenpath}) {
        EXPECT_EQ(w->minimumHeight(), 25);
        EXPECT_EQ(w->maximumHeight(), 25);
    }
    EXPECT_EQ(ui.buttonGroup->buttons().size(), 3);
    EXPECT_EQ(ui.buttonGroup2->buttons().size(), 2);
    // The column and row buttons are in separate exclusive groups: checking colrbt1 unchecks
    // colrbt3 but leaves rowrbt1 as it was.
    ui.colrbt1->setChecked(true);
    EXPECT_FALSE(ui.colrbt3->isChecked());
    EXPECT_TRUE(ui.rowrbt1->isChecked());
    // retranslateUi sets the field texts again and not just the labels, so the typed "7" goes back
    // to "0". Calling it on a form in use discards what was typed.
    ui.lineEdit_skiprow->setText("7");
    ui.retranslateUi(&top);
    EXPECT_EQ(ui.lineEdit_skiprow->text(), "0");
    EXPECT_EQ(ui.horizontalLayout->itemAt(1)->spacerItem(), ui.horizontalSpacer);
}

// Takes one wizard through its whole round: options read from the fields, preview, OK, Cancel, and
// then field texts that cannot be turned into options.
TEST(ImportWizard, OptionsPreviewAndResult)
{
    velmora::test::TempDir dir;
    QFile f(dir.file("t.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // With one line skipped, header 0 counts from the line after it, so "x;y" gives the names and
    // two data rows remain.
    f.write("skip me\nx;y\n1;2\n3;4\n");
    f.close();
    ImportWizard w(nullptr, dir.file("t.txt"));
    Ui_Form_imwia *ui = w.form();
    EXPECT_EQ(ui->lineEdit_filenpath->text(), dir.file("t.txt"));
    EXPECT_TRUE(ui->textEdit->toPlainText().startsWith("skip me"));
    ui->lineEdit_othercol->setText(";");
    ui->lineEdit_skiprow->setText("1");
    // Each button is switched away and back, so that the fields are seen to follow. The round must
    // end on colrbt3, because the ";" in lineEdit_othercol is expected in the options below.
    ui->rowrbt2->setChecked(true);
    EXPECT_TRUE(ui->lineEdit_otherrow->isEnabled());
    ui->rowrbt1->setChecked(true);
    ui->colrbt2->setChecked(true);
    EXPECT_FALSE(ui->lineEdit_othercol->isEnabled());
    ui->colrbt3->setChecked(true);
    const tabular::TextOptions o = w.options();
    EXPECT_EQ(o.otherColumn, ";");
    EXPECT_EQ(o.skipRows, 1);
    EXPECT_EQ(o.header, 0);
    ui->pbt_next->click();
    EXPECT_EQ(ui->tabWidget->currentIndex(), 1);
    EXPECT_EQ(ui->tableView->model()->rowCount(), 2);
    EXPECT_EQ(ui->tableView->model()->headerData(1, Qt::Horizontal).toString(), "y");
    ui->pbt_pre->click();
    EXPECT_EQ(ui->tabWidget->currentIndex(), 0);

    // getValue returns only once the dialog is closed, so the click has to be queued before the
    // call; the timer fires when the dialog's event loop runs.
    QTimer::singleShot(0, ui->pbtOK, &QPushButton::click);
    const auto table = w.getValue();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columns().toStringList(), QStringList({"x", "y"}));
    // Cancel gives an empty result, not an exception. The same wizard can be run again after it
    // was closed, with its fields kept.
    QTimer::singleShot(0, ui->pbtCancel, &QPushButton::click);
    EXPECT_FALSE(w.getValue());
    // A text that is no number makes options() throw, and after OK the same ValueError reaches the
    // caller of getValue.
    ui->lineEdit_skiprow->setText("many");
    EXPECT_THROW(w.options(), ValueError);
    QTimer::singleShot(0, ui->pbtOK, &QPushButton::click);
    EXPECT_THROW(w.getValue(), ValueError);
    ui->lineEdit_skiprow->setText("0");
    // "None" is the one word accepted here in place of a number; it gives an empty optional, which
    // differs from header 0, the first line.
    ui->lineEdit_header->setText("None");
    EXPECT_EQ(w.options().header, std::nullopt);

    // Counts that are no whole numbers of 0 or more are refused in those words.
    struct Bad {
        QLineEdit *field;
        const char *text, *message;
    };
    // The messages name the option (skipRow, skipFooter, header) and quote the text as typed, so
    // an empty field shows as ''.
    for (const Bad &bad : {Bad{ui->lineEdit_skiprow, "-1", "skipRow must be a whole number of at least 0, not '-1'"},
                           Bad{ui->lineEdit_skipfoot, "1.5", "skipFooter must be a whole number of at least 0, not '1.5'"},
                           Bad{ui->lineEdit_header, "-2", "header must be a whole number of at least 0, not '-2'"},
                           Bad{ui->lineEdit_skiprow, "", "skipRow must be a whole number of at least 0, not ''"}}) {
        SCOPED_TRACE(bad.text);
        // The old text is put back after each case, so that just one field is bad at a time and
        // the message can only be about that one.
        const QString before = bad.field->text();
        bad.field->setText(bad.text);
        try {
            w.options();
            // Reached only if options() did not throw; an empty catch alone would let a missing
            // error pass.
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_STREQ(e.what(), bad.message);
        }
        bad.field->setText(before);
    }
}

TEST(ImportWizard, PreviewOfAWideTableAndOfAnError)
{
    // A long column turned over: one row and a column per line of the file.
    velmora::test::TempDir dir;
    QFile f(dir.file("long.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray text = "v\n";
    // Row i holds i * 0.5, which gives the values expected below: row 1 is 0.5, row 199 is 99.5
    // and row 19999 is 9999.5.
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i * 0.5) + "\n";
    f.write(text);
    f.close();
    ImportWizard w(nullptr, dir.file("long.csv"));
    Ui_Form_imwia *ui = w.form();
    ui->checkBox_trans->setChecked(true);
    QTest::mouseClick(ui->pbt_next, Qt::LeftButton);
    const QAbstractItemModel *m = ui->tableView->model();
    ASSERT_TRUE(m);
    // Transposing turns 20000 rows of one column into one row of 20000 columns, headed by the old
    // row numbers. The limit on the rows shown does not cut columns, so the last one is still
    // there.
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->columnCount(), 20000);
    EXPECT_EQ(m->headerData(19999, Qt::Horizontal).toString(), "19999");
    EXPECT_EQ(m->index(0, 19999).data().toString(), "9999.5");
    EXPECT_EQ(m->index(0, 1).data().toString(), "0.5");

    // Only the first 200 rows are shown.
    ui->checkBox_trans->setChecked(false);
    QTest::mouseClick(ui->pbt_next, Qt::LeftButton);
    // The model is fetched from the view again after each "Next", since a new preview may have put
    // another model there and the old pointer must not be relied on.
    m = ui->tableView->model();
    EXPECT_EQ(m->rowCount(), 200);
    EXPECT_EQ(m->columnCount(), 1);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "v");
    EXPECT_EQ(m->index(199, 0).data().toString(), "99.5");

    // A table that cannot be read shows why.
    ui->lineEdit_header->setText("30000");
    QTest::mouseClick(ui->pbt_next, Qt::LeftButton);
    m = ui->tableView->model();
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "error");
    EXPECT_EQ(m->index(0, 0).data().toString(), "header line 30000 is past the end of the table");
    EXPECT_EQ(m->index(0, 0).data(Qt::ToolTipRole).toString(), "header line 30000 is past the end of the table");
}

TEST(ImportWizard, ThePreviewTabShowsTheTableOfTheOptionsAsTheyStand)
{
    // The "Preview" tab chosen by its tab, not by "Next": it shows the table of the
    // options typed meanwhile, not the table of an earlier "Next" (or nothing at all).
    velmora::test::TempDir dir;
    QFile f(dir.file("p.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a;b;c\n1;2;3\n");
    f.close();
    ImportWizard w(nullptr, dir.file("p.txt"));
    Ui_Form_imwia *ui = w.form();
    w.show();
    QTabBar *tabs = ui->tabWidget->tabBar();
    // tabRect is in the coordinates of the tab bar, so the click goes to the bar and not to the
    // tab widget around it.
    auto clickTab = [&](int index) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center()); };
    struct Step {
        const char *separator;
        QStringList header;
    };
    // The header line "a;b;c" is split three ways: at "," it stays one name, at ";" it gives
    // three, and at "b" it gives "a;" and ";c". Each step thus has a header that no other step
    // could leave behind.
    for (const Step &step : {Step{",", {"a;b;c"}}, Step{";", {"a", "b", "c"}}, Step{"b", {"a;", ";c"}}}) {
        SCOPED_TRACE(step.separator);
        // Going back to the first tab makes the later click a real change of page; a click on the
        // tab already shown would change nothing.
        clickTab(0);
        ASSERT_EQ(ui->tabWidget->currentIndex(), 0);
        // Selecting the old separator first makes the typed one replace it instead of being added
        // to it.
        ui->lineEdit_othercol->selectAll();
        QTest::keyClicks(ui->lineEdit_othercol, step.separator);
        clickTab(1);
        ASSERT_EQ(ui->tabWidget->currentIndex(), 1);
        const QAbstractItemModel *m = ui->tableView->model();
        ASSERT_NE(m, nullptr);
        QStringList header;
        for (int j = 0; j < m->columnCount(); ++j)
            header << m->headerData(j, Qt::Horizontal).toString();
        EXPECT_EQ(header, step.header);
    }
    // Another file named in the path field while the page is shown: its table.
    QFile g(dir.file("q.txt"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // The separator is still "b" from the last step, so "xby" gives the columns x and y, and "5b6"
    // the cells 5 and 6.
    g.write("xby\n5b6\n");
    g.close();
    ui->lineEdit_filenpath->setFocus();
    ui->lineEdit_filenpath->selectAll();
    QTest::keyClicks(ui->lineEdit_filenpath, dir.file("q.txt"));
    // Return commits the typed path. The page stays on the preview, so the table has to be read
    // again without any change of tab.
    QTest::keyClick(ui->lineEdit_filenpath, Qt::Key_Return);
    ASSERT_EQ(ui->tabWidget->currentIndex(), 1);
    const QAbstractItemModel *m = ui->tableView->model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "x");
    EXPECT_EQ(m->index(0, 1).data().toString(), "6");
}

TEST(ImportWizard, AnErrorOfThePreviewIsShownWhole)
{
    // The reason a table cannot be read fills the page's width and as many lines as it
    // takes; in a column of the default width it read "header line 999 is past t...".
    velmora::test::TempDir dir;
    QFile f(dir.file("e.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Title line\ntime,current,voltage,flag\n0.0,1.5,-2.25,True\n");
    f.close();
    ImportWizard w(nullptr, dir.file("e.csv"));
    Ui_Form_imwia *ui = w.form();
    w.resize(446, 531);
    w.show();
    // "999" is past the end of the file; "0" takes "Title line", a single field, as the header
    // above lines of four fields.
    for (const char *header : {"999", "0"}) {
        SCOPED_TRACE(header);
        ui->lineEdit_header->setText(header);
        QTest::mouseClick(ui->pbt_next, Qt::LeftButton);
        // Pending layout and resize events are handled first, so that the widths and heights
        // measured below are the final ones.
        QApplication::processEvents();
        const QString text = ui->tableView->model()->index(0, 0).data().toString();
        ASSERT_FALSE(text.isEmpty());
        const int width = ui->tableView->columnWidth(0);
        EXPECT_GE(width, ui->tableView->viewport()->width() - 1);
        // Measures the wrapped text in a width a little under the column's; the height of 100000
        // is only a bound too large to limit it. The row must be at least as tall as the result.
        const QRect needed = ui->tableView->fontMetrics().boundingRect(QRect(0, 0, width - 8, 100000),
                                                                         Qt::TextWordWrap, text);
        EXPECT_GE(ui->tableView->rowHeight(0), needed.height()) << qPrintable(text);
    }
    // A table read after it has columns of their own widths and rows as tall as in a
    // wizard that showed no error.
    ui->lineEdit_skiprow->setText("1");
    QTest::mouseClick(ui->pbt_next, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(ui->tableView->model()->columnCount(), 4);
    EXPECT_FALSE(ui->tableView->horizontalHeader()->stretchLastSection());
    // A second wizard that never showed an error supplies the sizes to compare with, because pixel
    // values depend on the font and style in use.
    ImportWizard fresh(nullptr, dir.file("e.csv"));
    fresh.form()->lineEdit_skiprow->setText("1");
    fresh.resize(446, 531);
    fresh.show();
    QTest::mouseClick(fresh.form()->pbt_next, Qt::LeftButton);
    QApplication::processEvents();
    // Row height and last column width are the two things the error display changes, so leftovers
    // of it would show here.
    EXPECT_EQ(ui->tableView->rowHeight(0), fresh.form()->tableView->rowHeight(0));
    EXPECT_EQ(ui->tableView->columnWidth(3), fresh.form()->tableView->columnWidth(3));
}

TEST(ImportWizard, CommentMarkOutsideTheBasicPlane)
{
    velmora::test::TempDir dir;
    QFile f(dir.file("q.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The third line starts with a character of four bytes in UTF-8, which takes two code units in
    // a QString.
    f.write("a,b\n1,why?\n\xF0\x9F\x98\x80 note\n3,so?\n");
    f.close();
    ImportWizard w(nullptr, dir.file("q.csv"));
    // Two such characters are typed and only the first is kept, as a whole. Taking just the first
    // QChar would leave half a surrogate pair, which matches nothing.
    w.form()->lineEdit_comma->setText(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81"));
    EXPECT_EQ(w.options().comment, QString::fromUtf8("\xF0\x9F\x98\x80"));
    // table() reads with the current fields without running the dialog. The marked line is
    // dropped, leaving two rows; the cells ending in "?" would be cut if the mark had been turned
    // into a "?" on the way.
    const frame::DataFrame t = w.table();
    ASSERT_EQ(t.rows(), 2);
    EXPECT_EQ(t.iat(0, 1).str(), "why?");
    EXPECT_EQ(t.iat(1, 1).str(), "so?");
}


TEST(ImportWizard, ReturnInAFieldTakesTheOptionsTyped)
{
    // Return in a field presses "OK" with what was typed, not the first button of the
    // row ("Cancel"), which closed the wizard and dropped every option.
    velmora::test::TempDir dir;
    QFile f(dir.file("k.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("title\nx;y\n1;2\n");
    f.close();
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both are
    // tried, each with a new wizard.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        ImportWizard w(nullptr, dir.file("k.txt"));
        Ui_Form_imwia *ui = w.form();
        QTimer::singleShot(0, &w, [&] {
            ui->lineEdit_skiprow->selectAll();
            QTest::keyClicks(ui->lineEdit_skiprow, "1");
            ui->lineEdit_othercol->selectAll();
            QTest::keyClicks(ui->lineEdit_othercol, ";");
            QTest::keyClick(ui->lineEdit_othercol, key);
            // If the key did not close the wizard, this does, so that getValue returns and the
            // test fails at the check below instead of hanging.
            if (w.isVisible())
                w.reject();
        });
        const auto table = w.getValue();
        ASSERT_TRUE(table) << "the wizard was cancelled";
        // These names appear only if both typed options were used: one line skipped and ";" as
        // separator.
        EXPECT_EQ(table->columns().toStringList(), QStringList({"x", "y"}));
        EXPECT_TRUE(ui->pbtOK->isDefault());
    }

    // Return in the path field shows the other file's text and imports nothing yet.
    QFile g(dir.file("other.txt"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("p,q\n5,6\n");
    g.close();
    ImportWizard w(nullptr, dir.file("k.txt"));
    Ui_Form_imwia *ui = w.form();
    // Both are recorded inside the callback, before reject() hides the wizard; after getValue
    // returns, isVisible() could no longer tell whether Return had closed it.
    bool open = false;
    QString shown;
    QTimer::singleShot(0, &w, [&] {
        ui->lineEdit_filenpath->setFocus();
        ui->lineEdit_filenpath->selectAll();
        QTest::keyClicks(ui->lineEdit_filenpath, dir.file("other.txt"));
        QTest::keyClick(ui->lineEdit_filenpath, Qt::Key_Return);
        open = w.isVisible();
        shown = ui->textEdit->toPlainText();
        w.reject();
    });
    EXPECT_FALSE(w.getValue());
    EXPECT_TRUE(open);
    EXPECT_TRUE(shown.startsWith("p,q")) << qPrintable(shown);
}

TEST(ImportWizard, RawTextShowsALineOfTheFileAsOneLine)
{
    // A row of many numbers and commas: one line of the view, which the line counts of
    // the options ("skipRow:", "header:") count.
    velmora::test::TempDir dir;
    QFile f(dir.file("row.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray row;
    // The row comes to well over ten thousand characters, far wider than the window of 446 pixels,
    // so it would wrap if the view allowed it.
    for (int i = 0; i < 3000; ++i)
        row += (i ? "," : "") + QByteArray::number(i * 0.25);
    f.write("a\n" + row + "\nb c d\n");
    f.close();
    ImportWizard w(nullptr, dir.file("row.csv"));
    w.resize(446, 531);
    w.show();
    QTextDocument *doc = w.form()->textEdit->document();
    // Three lines make four blocks, because the newline at the end of the file opens an empty last
    // one.
    ASSERT_EQ(doc->blockCount(), 4);
    doc->documentLayout()->documentSize();   // lays the text out
    // Only the three blocks that stand for lines of the file are checked. A line count above 1
    // means the block was wrapped.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(doc->findBlockByNumber(b).layout()->lineCount(), 1) << "line " << b;
}

// The path given to runImportWizard is read and also written: afterwards it names the file the
// table came from, which differs from the one offered if the user typed another.
TEST(ImportWizard, TheTableImporterLearnsWhichFileThePathFieldRead)
{
    velmora::test::TempDir dir;
    for (const char *name : {"first.csv", "other.csv"}) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name is wrapped in a QByteArray so that == compares the characters and not two
        // pointers. The file is closed when f goes out of scope at the end of each pass.
        f.write(QByteArray(name) == "first.csv" ? "a\n1\n" : "p,q\n5,6\n");
    }
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "another path typed" : "the path offered");
        QString path = dir.file("first.csv");
        // runImportWizard creates the wizard itself, so the callback has to find it as the active
        // modal widget while its event loop runs.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<ImportWizard *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            Ui_Form_imwia *ui = w->form();
            if (typed) {
                ui->lineEdit_filenpath->setFocus();
                ui->lineEdit_filenpath->selectAll();
                QTest::keyClicks(ui->lineEdit_filenpath, dir.file("other.csv"));
            }
            // OK is clicked straight after typing, with no Return in the path field, so the typed
            // path must count without being committed first.
            QTest::mouseClick(ui->pbtOK, Qt::LeftButton);
        });
        const auto table = runImportWizard(nullptr, path);
        ASSERT_TRUE(table);
        EXPECT_EQ(path, dir.file(typed ? "other.csv" : "first.csv"));
        EXPECT_EQ(table->columns().toStringList(), typed ? QStringList({"p", "q"}) : QStringList({"a"}));
    }
}

TEST(ImportWizard, ALongReadShowsItsProgressAndItsCancelKeepsTheWizardAsTyped)
{
    // The table is read off the window's thread: a progress dialog shows while the
    // read takes long, and its Cancel stops it, for the preview and for "OK" alike,
    // leaving the wizard open with the options typed. On the window's thread a CSV of
    // 6*10^7 numbers held the window for 1.4 s at each of the two reads.
    velmora::test::TempDir dir;
    QFile f(dir.file("long.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray text = "junk\nt;i\n";
    // Row i holds i and i.5, so the last row, 999999, ends in 999999.5. The number of rows makes
    // the read long enough to be caught and cancelled.
    for (int i = 0; i < 1000000; ++i)
        text += QByteArray::number(i) + ";" + QByteArray::number(i) + ".5\n";
    f.write(text);
    f.close();
    ImportWizard w(nullptr, dir.file("long.csv"));
    // With no delay the progress dialog can show as soon as a read starts, so the test does not
    // depend on how fast the machine is.
    w.progressDelay = 0;
    Ui_Form_imwia *ui = w.form();
    // Cancels the progress dialog at its first showing; returns whether it showed.
    const auto cancelProgress = [&w] {
        // Shared, because the timer's callback sets the flag after this function has returned.
        auto seen = std::make_shared<bool>(false);
        auto *poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, poll, [&w, poll, seen] {
            for (auto *p : w.findChildren<QProgressDialog *>("importProgress"))
                if (p->isVisible()) {
                    *seen = true;
                    // The timer is deleted later and not at once, since this code runs inside its
                    // own timeout signal.
                    poll->deleteLater();
                    QTest::mouseClick(p->findChild<QPushButton *>(), Qt::LeftButton);
                    return;
                }
        });
        poll->start(1);
        return seen;
    };
    struct Seen {
        bool preview = false, ok = false, openAfterOk = false;
        QString previewCell, skip, sep;
    } seen;
    // Runs inside getValue's event loop: a cancelled preview, a cancelled OK and then an OK that
    // finishes, all on the same open wizard.
    QTimer::singleShot(0, &w, [&] {
        ui->lineEdit_skiprow->setText("1");
        ui->lineEdit_othercol->setText(";");
        auto shown = cancelProgress();
        ui->tabWidget->setCurrentIndex(1);   // the preview reads the table
        // Can be read straight away, because setCurrentIndex comes back only after the preview's
        // read has ended or been cancelled.
        seen.preview = *shown;
        seen.previewCell = ui->tableView->model()->index(0, 0).data().toString();
        shown = cancelProgress();
        QTest::mouseClick(ui->pbtOK, Qt::LeftButton);
        seen.ok = *shown;
        seen.openAfterOk = w.isVisible();
        seen.skip = ui->lineEdit_skiprow->text();
        seen.sep = ui->lineEdit_othercol->text();
        // A long delay keeps the progress dialog away, and no new poll is started, so this read
        // completes and getValue can return the table.
        w.progressDelay = 60000;
        QTest::mouseClick(ui->pbtOK, Qt::LeftButton);   // read to its end this time
    });
    const auto table = w.getValue();
    EXPECT_TRUE(seen.preview);
    // A cancelled preview puts its reason in the first cell, as a failed read does, instead of
    // leaving an older table there.
    EXPECT_EQ(seen.previewCell, "The table was not read: the read was cancelled.");
    EXPECT_TRUE(seen.ok);
    EXPECT_TRUE(seen.openAfterOk);
    EXPECT_EQ(seen.skip, "1");
    EXPECT_EQ(seen.sep, ";");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 1000000);
    EXPECT_EQ(table->columns().toStringList(), QStringList({"t", "i"}));
    EXPECT_EQ(table->iat(999999, 1).str(), "999999.5");
}
