// The curve-fit window through its controls: the frame and its form, the formula
// label, the parameter dialog and its table, and the road from a table selection or a
// figure element through a fit of each model kind to Apply, undo in the table window
// and the figure of data and fit. Fits run on a worker; the tests wait for the end.
#include "../app/apptest.h"

#include "core/errors.h"
#include "velmora/apps/curveFitting/curvefitentry.h"
#include "velmora/apps/curveFitting/funcmodel/vlmfitmodel.h"
#include "velmora/apps/curveFitting/lmfparamtable.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "plot/patches.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cmath>

namespace velmora {
namespace {

using test::Window;

// A Gaussian on a grid with a small ripple, one row with a missing y.
QByteArray gaussianCsv(int n = 81)
{
    QString csv = QStringLiteral("x,y,z\n");
    for (int i = 0; i < n; ++i) {
        const double x = -4 + 8.0 * i / (n - 1);
        const double y = 3 * std::exp(-(x - 0.5) * (x - 0.5) / (2 * 0.8 * 0.8)) + 0.01 * std::sin(7.1 * i);
        csv += i == 10 ? QStringLiteral("%1,,%3\n").arg(x).arg(2 * x) : QStringLiteral("%1,%2,%3\n").arg(x).arg(y).arg(2 * x);
    }
    return csv.toUtf8();
}

// x from 0 to 10 and y = 2 log(x + 1); C = -(x + 1), all negative; D without a value.
QByteArray logCsv()
{
    QString csv = QStringLiteral("x,y,n,e\n");
    for (int i = 0; i <= 20; ++i) {
        const double x = 0.5 * i;
        csv += QStringLiteral("%1,%2,%3,\n").arg(x).arg(2 * std::log(x + 1), 0, 'g', 17).arg(-(x + 1));
    }
    return csv.toUtf8();
}

VlmTablePanel *openTable(Window &w, test::TempDir &dir, const QByteArray &csv = gaussianCsv())
{
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("peak.csv"), csv));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    if (tables.size() != 1) return nullptr;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    return dynamic_cast<VlmTablePanel *>(w->windows().window(path));
}

// The curve-fit window of the active document window, through the menu action.
NonlinearFitting *openFit(Window &w, DocumentWindow *document)
{
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(document));
    w->actionContainer.value(QStringLiteral("actioncurvefit"))->trigger();
    test::settle();
    auto *fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
    // Closing with a fit not applied asks; the tests that close such a window say yes.
    if (fit) fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
    return fit;
}

// Presses Fit and waits for the fit to end.
bool fitNow(NonlinearFitting &fit)
{
    QSignalSpy done(&fit, &NonlinearFitting::fitFinished);
    QTest::mouseClick(fit.pbt_fit, Qt::LeftButton);
    if (!fit.fitting()) return true;   // refused before a worker started
    return done.wait(20000);
}

// Answers the next parameter dialog: sets the start values in the table, then OK.
void answerParameters(const std::vector<std::pair<int, QString>> &values, bool ok = true)
{
    QTimer::singleShot(0, [values, ok] {
        auto *dlg = qobject_cast<LMFitParmsWidget *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no parameter dialog";
            return;
        }
        for (const auto &[row, text] : values) dlg->model->setData(dlg->model->index(row, 1), text, Qt::EditRole);
        (ok ? dlg->buttons->button(QDialogButtonBox::Ok) : dlg->buttons->button(QDialogButtonBox::Cancel))->click();
    });
}

QStringList sheetNames(VlmTablePanel &table) { return table.workbook().datalist(); }

// ---- the frame ----

// Started by itself, the program shows the window frame without data and runs its event
// loop until it is ended.
TEST(CurveFitWindow, StartedByItselfShowsTheFrameWithoutData)
{
    QProcess program;
    program.start(QStringLiteral(VELMORA_CURVEFIT_PROGRAM), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished(5000);
}

TEST(CurveFitWindow, OpensOnTheTableWithItsStartState)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(fit->isVisible());
    EXPECT_EQ(fit->windowTitle(), u"Curve Fitting Tools");
    EXPECT_EQ(fit->datasource, u"Table");
    EXPECT_EQ(fit->lineEdit_datasource->text(), QStringLiteral("Folder1_Table_") + table->itemPath().item);
    EXPECT_FALSE(fit->comboBox_figobj->isEnabled());
    EXPECT_EQ(fit->comboBox_xdata->currentText(), u"A");
    EXPECT_EQ(fit->comboBox_ydata->currentText(), u"B");
    EXPECT_EQ(fit->fitdata->x.name, u"x");
    EXPECT_EQ(fit->fitdata->y.name, u"y");
    EXPECT_TRUE(fit->pbt1->isChecked());
    EXPECT_EQ(fit->modeltype, u"buildinmodel");
    EXPECT_TRUE(fit->checkBox->isChecked());
    EXPECT_FALSE(fit->pushButton_4->isEnabled());
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    EXPECT_FALSE(fit->tabWidget->tabBar()->isVisible());
    EXPECT_EQ(fit->comboBox_methods->count(), 22);
    EXPECT_EQ(fit->comboBox_methods->currentText(), u"least_squares");
    EXPECT_EQ(fit->comboBox_model->currentText(), u"Gaussian");
    EXPECT_EQ(fit->comboBox_mm1->currentText(), u"Gaussian");
    EXPECT_EQ(fit->comboBox_mm2->currentIndex(), -1);
    EXPECT_EQ(fit->comboBox_degree->count(), 7);
    EXPECT_EQ(fit->labelmsg->text(), u"idle...");
    EXPECT_EQ(fit->size(), QSize(1024, 768));

    // The model-kind buttons pick the page and the kind; the expression page frees
    // the parameter button.
    QTest::mouseClick(fit->pbt3, Qt::LeftButton);
    EXPECT_EQ(fit->tabWidget->currentIndex(), 2);
    EXPECT_EQ(fit->modeltype, u"customedmodel");
    EXPECT_FALSE(fit->checkBox->isChecked());
    EXPECT_TRUE(fit->pushButton_4->isEnabled());
    QTest::mouseClick(fit->pbt1, Qt::LeftButton);
    EXPECT_EQ(fit->tabWidget->currentIndex(), 0);
    EXPECT_EQ(fit->modeltype, u"buildinmodel");
    EXPECT_FALSE(fit->checkBox->isChecked());
    fit->close();
}

TEST(CurveFitWindow, ContextMenuHasItsThreeCopies)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    fit->figcustomMenu(false);
    ASSERT_EQ(fit->figmenu->actions().size(), 3);
    EXPECT_EQ(fit->figmenu->actions()[0]->text(), u"Copy To Ai");
    EXPECT_EQ(fit->figmenu->actions()[1]->text(), u"Copy as Bitmap");
    EXPECT_EQ(fit->figmenu->actions()[2]->text(), u"Copy fit result parm");
    fit->menucopytToAI->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"<svg"));
    // Nothing fitted yet: the parameter copy leaves the clipboard as it is.
    fit->menucopyParm->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"<svg"));
    fit->close();
}

// A bitmap copy that fails is shown in a warning box, the clipboard keeps what it held
// and the window stays; nothing leaves the menu slot.
TEST(CurveFitWindow, AFailedBitmapCopyIsShownNotThrown)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // A figure far too wide for one image at 600 dpi: no bitmap can be made of it.
    fit->figure->set_size_inches(1e6, 0.5);
    fit->figcustomMenu(false);
    QString title, text;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        shown = true;
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    fit->menucopytTofig->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, u"Warning");
    EXPECT_TRUE(text.startsWith(u"ValueError: Image size of 600000000x300 pixels is too large.")) << text.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept");
    EXPECT_TRUE(fit->isVisible());
    fit->close();
}

// The refusal of a bitmap too large is said in the program's language, with its
// numbers, as the figure windows' save says it.
TEST(CurveFitWindow, AFailedBitmapCopySpeaksTheProgramsLanguage)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    fit->figure->set_size_inches(1e6, 0.5);
    fit->figcustomMenu(false);
    QString text;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        box->accept();
    });
    fit->menucopytTofig->trigger();
    QCoreApplication::removeTranslator(&zh);
    const QString said =
        zh.translate("FigureStore", "Image size of %1x%2 pixels is too large. It must be less than 2^16 in each direction.")
            .arg(QStringLiteral("600000000"), QStringLiteral("300"));
    ASSERT_FALSE(said.startsWith(u"Image size"));
    EXPECT_TRUE(text.contains(said)) << text.toStdString();
    fit->close();
}

// A figure whose 600 dpi bitmap is larger than Qt decodes by default (here 6000 × 6000
// pixels, 144 MB) is still copied whole.
TEST(CurveFitWindow, ALargeFigureIsCopiedAsABitmap)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    fit->figure->set_size_inches(10, 10);
    QGuiApplication::clipboard()->clear();
    fit->figcustomMenu(false);
    fit->menucopytTofig->trigger();
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.width(), 6000);
    EXPECT_EQ(image.height(), 6000);
    fit->close();
}

// Every model's formula is one the math text can show; a longer one is wider; a
// rejected one is an error and leaves the size.
TEST(CurveFitWindow, FormulaLabelSizesToTheFormula)
{
    MathTextLabel label;
    label.settext(QStringLiteral("f(x) = c"));
    const QSize small = label.size();
    label.settext(CurveFitPanel::initialFormula);
    const QSize wide = label.size();
    EXPECT_GT(wide.width(), small.width());
    EXPECT_GT(wide.height(), small.height());
    label.settext(CurveFitPanel::initialFormula);
    EXPECT_EQ(label.size(), wide);
    EXPECT_THROW(label.settext(QStringLiteral("\\frac{")), ValueError);
    EXPECT_EQ(label.size(), wide);
    for (const auto &[name, formula] : curvefit::getallmodelstr()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NO_THROW(label.settext(formula));
    }
}

// ---- the parameter table and dialog ----

TEST(CurveFitParameters, TableShowsAndReadsNumbersInTheCLocale)
{
    curvefit::Parameters p;
    p.add(QStringLiteral("a"), 0.123456);
    p.add(QStringLiteral("t"), 3.0, true, -curvefit::kInf, curvefit::kInf);
    LMFPModel model(p);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"parm name");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), u"Upper");
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 0);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), u"0.1235");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ToolTipRole).toString(), u"0.123456");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::ToolTipRole).toString(), u"3.0");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), u"-inf");
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), u"inf");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("2"), Qt::DisplayRole));

    struct Typed {
        const char *text;
        std::optional<double> value;
    };
    const Typed typed[] = {{" 2.5e-3 ", 0.0025}, {"1_000", 1000}, {"-Infinity", -curvefit::kInf}, {"-INF", -curvefit::kInf},
                           {"+.5", 0.5},         {"7.", 7},       {"1,5", std::nullopt},        {"abc", std::nullopt},
                           {"", std::nullopt},   {"1__0", std::nullopt}, {"0x10", std::nullopt}, {"1_.5", std::nullopt},
                           // beyond the range of a double: Python's float gives inf and 0.0
                           {"1e999", curvefit::kInf}, {"-2e308", -curvefit::kInf}, {"1e-400", 0.0}, {"4e-320", 4e-320}};
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.text);
        const double before = p.value(QStringLiteral("a"));
        // A refused text leaves one line on standard output and nothing else.
        testing::internal::CaptureStdout();
        const bool stored = model.setData(model.index(0, 1), QString::fromLatin1(t.text), Qt::EditRole);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(stored, t.value.has_value());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), t.value ? 0 : 1) << said;
        EXPECT_EQ(p.value(QStringLiteral("a")), t.value.value_or(before));
    }
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("nan"), Qt::EditRole));
    EXPECT_TRUE(std::isnan(p.value(QStringLiteral("a"))));
}

// The dialog checks nothing: OK takes the values as typed (the fit says what it cannot
// start from), a refused text shows nothing in the dialog, and Cancel undoes the edits.
TEST(CurveFitParameters, DialogTakesWhatIsTypedAndCancelUndoes)
{
    curvefit::Parameters p;
    p.add(QStringLiteral("a"), 1.0);
    p.add(QStringLiteral("b"), 2.0, true, 0.0, 10.0);
    {
        LMFitParmsWidget dlg(p);
        EXPECT_EQ(dlg.windowTitle(), u"Curve Parms Setting");
        const int widgets = int(dlg.findChildren<QWidget *>().size());
        QTimer::singleShot(0, [&dlg, widgets] {
            dlg.model->setData(dlg.model->index(1, 1), QStringLiteral("abc"), Qt::EditRole);
            dlg.model->setData(dlg.model->index(1, 1), QStringLiteral("20"), Qt::EditRole);
            dlg.model->setData(dlg.model->index(0, 1), QStringLiteral("nan"), Qt::EditRole);
            EXPECT_EQ(int(dlg.findChildren<QWidget *>().size()), widgets);
            dlg.buttons->button(QDialogButtonBox::Ok)->click();
        });
        const auto [accepted, set] = dlg.getValue();
        EXPECT_TRUE(accepted);
        EXPECT_EQ(set.value(QStringLiteral("b")), 20.0);
        EXPECT_TRUE(std::isnan(set.value(QStringLiteral("a"))));
    }
    curvefit::Parameters q;
    q.add(QStringLiteral("a"), 1.0);
    {
        LMFitParmsWidget dlg(q);
        QTimer::singleShot(0, [&dlg] {
            dlg.model->setData(dlg.model->index(0, 1), QStringLiteral("9"), Qt::EditRole);
            dlg.buttons->button(QDialogButtonBox::Cancel)->click();
        });
        const auto [accepted, set] = dlg.getValue();
        EXPECT_FALSE(accepted);
        EXPECT_EQ(set.value(QStringLiteral("a")), 1.0);   // the edit is dropped
    }
}

// Each parameter's name is shown whole in its column, and the four columns fill the view's
// width.
TEST(CurveFitParameters, DialogShowsEveryNameWholeAcrossTheWidth)
{
    const QStringList sets[] = {{"a", "b"},
                                {"comp1_amplitude", "comp1_center", "comp2_amplitude", "comp2_sigma"},
                                {"baseline_offset_of_the_second_level", "k"}};
    for (const QStringList &names : sets) {
        SCOPED_TRACE(names.join(' ').toStdString());
        curvefit::Parameters p;
        for (const QString &name : names)
            p.add(name, 1.0);
        LMFitParmsWidget dlg(p);
        dlg.show();
        QApplication::processEvents();
        const QHeaderView *header = dlg.view->horizontalHeader();
        const QFontMetrics metrics(dlg.view->font());
        for (int row = 0; row < names.size(); ++row)
            EXPECT_GE(dlg.view->visualRect(dlg.model->index(row, 0)).width(), metrics.horizontalAdvance(names[row]) + 6)
                << names[row].toStdString();
        int total = 0;
        for (int c = 0; c < dlg.model->columnCount(); ++c) {
            EXPECT_GE(header->sectionSize(c), 30) << c;
            total += header->sectionSize(c);
        }
        EXPECT_EQ(total, dlg.view->viewport()->width());
        dlg.close();
    }
}

// ---- fitting a table ----

TEST(CurveFitRoad, EveryModelKindOnATableAppliedAndUndone)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);

    // Built-in Gaussian: the row with a missing y is left out and counted.
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!");
    EXPECT_EQ(fit->leftout, 1);
    EXPECT_EQ(fit->result->ndata, 80);
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"1 points with NaN or infinite values were left out"));
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"[[Model]]"));
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"rsquared: "));
    EXPECT_NEAR(fit->parms->value(QStringLiteral("center")), 0.5, 0.01);
    EXPECT_NEAR(fit->parms->value(QStringLiteral("sigma")), 0.8, 0.01);
    EXPECT_GT(*fit->rsquared, 0.999);
    EXPECT_TRUE(fit->pbt_apply->isEnabled());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"\tname\tvalue\tstderr\n0\tamplitude\t"));

    // Apply: a new sheet of the table window, one undo step, and the report in its log.
    const QStringList before = sheetNames(*table);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    const QString sheet = before.first() + QStringLiteral("_fit0");
    ASSERT_TRUE(sheetNames(*table).contains(sheet));
    const VlmArray &result = table->workbook()[sheet];
    EXPECT_EQ(result.names(), (QStringList{"x", "y", "x_fit", "y_fit", "residual", "parmname", "value", "stderr"}));
    EXPECT_EQ(result.rowcount(), 81);
    EXPECT_EQ(result.getcolitem(QStringLiteral("C")).shape(), 80);   // the fitted points
    EXPECT_EQ(result.getcolitem(QStringLiteral("F")).shape(), 6);    // 5 parameters and rsquared
    EXPECT_TRUE(table->workbook().vlmlog.contains(u"## Fitting Report (col:A_B)"));
    EXPECT_EQ(table->undoStack->undoText(), u"add sheet");
    table->undoStack->undo();
    EXPECT_FALSE(sheetNames(*table).contains(sheet));
    table->undoStack->redo();
    EXPECT_TRUE(sheetNames(*table).contains(sheet));
    // A second Apply takes the next number.
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    EXPECT_TRUE(sheetNames(*table).contains(before.first() + QStringLiteral("_fit1")));

    // Polynomial of degree 3 on x and z = 2x: one model without prefix.
    fit->comboBox_ydata->setCurrentIndex(2);
    fit->comboBox_model->setCurrentText(QStringLiteral("Polynomial"));
    fit->comboBox_degree->setCurrentIndex(2);
    EXPECT_EQ(fit->parms->names(), (QStringList{"c0", "c1", "c2", "c3"}));
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!");
    EXPECT_NEAR(fit->parms->value(QStringLiteral("c1")), 2.0, 1e-6);

    // A sum of two Gaussians with the fit range 0 to 4 (both bounds in).
    fit->comboBox_ydata->setCurrentIndex(1);
    fit->comboBox_model->setCurrentText(QStringLiteral("Gaussian"));
    fit->comboBox_degree->setCurrentIndex(1);
    EXPECT_TRUE(fit->parms->contains(QStringLiteral("comp1_amplitude")));
    EXPECT_TRUE(fit->parms->contains(QStringLiteral("comp2_sigma")));
    fit->checkBox_setrange->setChecked(true);
    fit->rangeFrom->setValue(0);
    fit->RangeTo->setValue(4);
    EXPECT_EQ(fit->updatefitdata().first.size(), 41u);
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->result->ndata, 41);
    fit->checkBox_setrange->setChecked(false);

    // Two models, the second not chosen yet: Fit cannot build the model and says so;
    // the last fit and its Apply stay as they were.
    QTest::mouseClick(fit->pbt2, Qt::LeftButton);
    ASSERT_TRUE(fit->pbt_apply->isEnabled());
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Model Error!");
    EXPECT_TRUE(fit->pbt_apply->isEnabled());
    EXPECT_EQ(fit->result->ndata, 41);

    // Two models: Gaussian + Linear.
    fit->comboBox_mm2->setCurrentText(QStringLiteral("Linear"));
    EXPECT_EQ(fit->parms->names().mid(5), (QStringList{"comp2_slope", "comp2_intercept"}));
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!");
    EXPECT_NEAR(fit->parms->value(QStringLiteral("comp1_center")), 0.5, 0.01);

    // A typed expression: its start values are set in the dialog that Fit opens.
    QTest::mouseClick(fit->pbt3, Qt::LeftButton);
    fit->lineEdit_func->setText(QStringLiteral("a*exp(-(x-c)**2/(2*s**2))"));
    answerParameters({{0, QStringLiteral("2")}, {1, QStringLiteral("0")}, {2, QStringLiteral("1")}});
    QTest::keyClick(fit->lineEdit_func, Qt::Key_Return);
    EXPECT_EQ(fit->parms->names(), (QStringList{"a", "c", "s"}));
    answerParameters({{0, QStringLiteral("2")}, {1, QStringLiteral("0")}, {2, QStringLiteral("1")}});
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!");
    EXPECT_NEAR(fit->parms->value(QStringLiteral("c")), 0.5, 0.01);
    EXPECT_NEAR(std::abs(fit->parms->value(QStringLiteral("s"))), 0.8, 0.01);
    fit->close();
}

// Wrong input says so and loses nothing: a typed text that is no expression of the
// engine (nothing in it runs), start values never set, too few points.
TEST(CurveFitRoad, BadInputIsRefusedWithAMessage)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit->pbt3, Qt::LeftButton);
    fit->lineEdit_func->setText(QStringLiteral("__import__('os').system('x')"));
    QTest::keyClick(fit->lineEdit_func, Qt::Key_Return);
    EXPECT_EQ(fit->labelmsg->text(), u"Model Error!");
    EXPECT_FALSE(fit->textBrowser->toPlainText().isEmpty());

    // Cancelled start values stay unset: the fit says what is missing.
    fit->lineEdit_func->setText(QStringLiteral("a*x+b"));
    answerParameters({}, false);
    QTest::keyClick(fit->lineEdit_func, Qt::Key_Return);
    answerParameters({}, false);
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"has no start value"));
    EXPECT_FALSE(fit->pbt_apply->isEnabled());

    // Bounds that cross pass the dialog's OK; the fit refuses them naming the parameter.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<LMFitParmsWidget *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        for (int row = 0; row < 2; ++row) dlg->model->setData(dlg->model->index(row, 1), QStringLiteral("1"), Qt::EditRole);
        dlg->model->setData(dlg->model->index(0, 2), QStringLiteral("5"), Qt::EditRole);
        dlg->model->setData(dlg->model->index(0, 3), QStringLiteral("2"), Qt::EditRole);
        dlg->buttons->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"must be below its upper bound")) << fit->textBrowser->toPlainText().toStdString();
    EXPECT_FALSE(fit->pbt_apply->isEnabled());

    // A sum of two models whose second is not chosen yet (the selector starts empty).
    QTest::mouseClick(fit->pbt2, Qt::LeftButton);
    ASSERT_EQ(fit->comboBox_mm2->currentIndex(), -1);
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Model Error!");
    EXPECT_EQ(fit->textBrowser->toPlainText(), u"Choose the two models of the sum first.");

    // A range holding two points for a three-parameter Gaussian: leastsq refuses them
    // with SciPy's words, least_squares fits them without uncertainties, as lmfit's do,
    // and its sheet has a row for each parameter (more rows than points).
    QTest::mouseClick(fit->pbt1, Qt::LeftButton);
    fit->checkBox_setrange->setChecked(true);
    fit->rangeFrom->setValue(0.0);
    fit->RangeTo->setValue(0.1);
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"must not exceed func output vector length M=2"))
        << fit->textBrowser->toPlainText().toStdString();
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    fit->comboBox_methods->setCurrentText(QStringLiteral("least_squares"));
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
    EXPECT_EQ(fit->result->ndata, 2);
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"uncertainties could not be estimated"));
    ASSERT_TRUE(fit->pbt_apply->isEnabled());
    const QStringList before = sheetNames(*table);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    const QStringList after = sheetNames(*table);
    ASSERT_EQ(after.size(), before.size() + 1);
    const VlmArray &result = table->workbook()[after.last()];
    EXPECT_EQ(result.getcolitem(QStringLiteral("C")).shape(), 2);
    EXPECT_EQ(result.getcolitem(QStringLiteral("F")).shape(), 6);   // 5 parameters and rsquared
    EXPECT_EQ(result.getcolitem(QStringLiteral("E")).shape(), 2);   // a band of 0
    fit->close();
}

// A model that is not a number at its start values: every method of the list shows a
// failure and leaves Apply off (before, leastsq and nelder said "fitting success!" on
// the start values with a NaN chi-square).
TEST(CurveFitRoad, AModelNotDefinedAtTheStartFailsWithEveryMethod)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir, logCsv()));
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit->pbt3, Qt::LeftButton);
    fit->lineEdit_func->setText(QStringLiteral("a*log(x-b)"));
    answerParameters({{0, QStringLiteral("1")}, {1, QStringLiteral("0.5")}});
    QTest::keyClick(fit->lineEdit_func, Qt::Key_Return);
    for (int i = 0; i < fit->comboBox_methods->count(); ++i) {
        const QString method = fit->comboBox_methods->itemText(i);
        SCOPED_TRACE(method.toStdString());
        fit->comboBox_methods->setCurrentIndex(i);
        answerParameters({{0, QStringLiteral("1")}, {1, QStringLiteral("0.5")}});
        ASSERT_TRUE(fitNow(*fit));
        EXPECT_NE(fit->labelmsg->text(), u"fitting success!");
        EXPECT_FALSE(fit->pbt_apply->isEnabled());
        EXPECT_FALSE(fit->result.has_value());
        // The methods that start from the start values say where the model fails; the
        // others refuse the missing bounds.
        if (!QStringList{"differential_evolution", "brute", "newton", "trust-ncg", "trust-exact", "trust-krylov",
                         "dogleg", "emcee", "shgo", "dual_annealing"}
                 .contains(method)) {
            EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"The fit cannot start: the model is nan at x = 0.0"))
                << fit->textBrowser->toPlainText().toStdString();
        }
    }
    // A catalogue model over negative x (the log-normal is not defined there).
    QTest::mouseClick(fit->pbt1, Qt::LeftButton);
    fit->comboBox_xdata->setCurrentText(QStringLiteral("C"));
    fit->comboBox_model->setCurrentText(QStringLiteral("Lognormal"));
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
    EXPECT_TRUE(fit->textBrowser->toPlainText().contains(u"The fit cannot start"));
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    fit->close();
}

// No row with a finite x and y: the window says so, naming the columns, instead of the
// start-value estimate's "max() arg is an empty sequence", when it opens and when a fit
// is asked for.
TEST(CurveFitRoad, AColumnWithoutNumbersIsNamed)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, logCsv());
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->comboBox_ydata->setCurrentText(QStringLiteral("D"));
    for (const char *model : {"Gaussian", "Polynomial"}) {
        SCOPED_TRACE(model);
        fit->comboBox_model->setCurrentText(QString::fromLatin1(model));
        ASSERT_TRUE(fitNow(*fit));
        EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
        EXPECT_EQ(fit->textBrowser->toPlainText(),
                  u"No point to fit: no row of x \"A\" and y \"D\" holds two finite numbers.");
        EXPECT_FALSE(fit->pbt_apply->isEnabled());
    }
    fit->close();
}

// Clicks the header cells of the given columns of the table window, the first alone,
// the others with Ctrl, as a user selects columns.
void selectColumns(VlmTablePanel &table, std::initializer_list<int> columns)
{
    QHeaderView *header = table.htview->horizontalHeader();
    bool first = true;
    for (const int c : columns) {
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, at);
        first = false;
    }
}

// Columns x, allnan, y. The window starts on the first two columns, whatever the table
// has selected, and opens also where a column it starts on holds no number: it says why
// in its results and takes a model once other columns are chosen. Before, it did not
// open at all ("could not open... x "A" and y "B"") and y = C could not be chosen.
TEST(CurveFitRoad, TheWindowStartsOnTheFirstColumnsAndOpensOnAnyColumns)
{
    QString csv = QStringLiteral("x,allnan,y\n");
    for (int i = 0; i < 41; ++i) {
        const double x = -4 + 0.2 * i;
        csv += QStringLiteral("%1,,%2\n").arg(x).arg(2 * std::exp(-x * x / 2) + 0.01 * std::sin(3.1 * i), 0, 'g', 17);
    }
    test::TempDir dir;
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    selectColumns(*table, {0, 2});

    // Columns A and C selected: the window opens on A and B all the same, says that B
    // holds no number, and fits once y is C.
    const size_t boxes = w.dialogs->boxes().size();
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr) << (w.dialogs->boxes().empty() ? "" : w.dialogs->boxes().back().text.toStdString());
    EXPECT_EQ(w.dialogs->boxes().size(), boxes);
    EXPECT_TRUE(fit->isVisible());
    EXPECT_EQ(fit->comboBox_ydata->currentText(), u"B");
    EXPECT_EQ(fit->textBrowser->toPlainText(), u"No point to fit: no row of x \"A\" and y \"B\" holds two finite numbers.");
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    fit->comboBox_ydata->setCurrentIndex(2);
    EXPECT_TRUE(fit->textBrowser->toPlainText().isEmpty());
    EXPECT_EQ(fit->labelmsg->text(), u"idle...");
    EXPECT_TRUE(fit->parms.has_value());
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!");
    EXPECT_TRUE(fit->pbt_apply->isEnabled());
    fit->close();
}

// A sheet of one column has no second column for y to start on: the window does not
// open, and the box says why (it said only "''").
TEST(CurveFitRoad, ASheetOfOneColumnSaysWhyTheWindowDoesNotOpen)
{
    QString csv = QStringLiteral("x\n");
    for (int i = 0; i < 5; ++i) csv += QStringLiteral("%1\n").arg(i);
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    const size_t boxes = w.dialogs->boxes().size();
    EXPECT_EQ(openFit(w, table), nullptr);
    ASSERT_EQ(w.dialogs->boxes().size(), boxes + 1);
    EXPECT_EQ(w.dialogs->boxes().back().text,
              u"The curve-fit window could not open: The sheet has 1 column(s): the curve-fit window fits one column of "
              u"a sheet (y) against another (x).");
}

// Columns x, a constant 2, zeros, a constant x and a Gaussian near 1e300. A fit of a
// constant y (2, 0, or over a constant x) succeeds with an R² that is undefined and says
// why, in the results, the table, the report of the log and lmfit's report (before: "nan"
// or "-inf", and "fitting success!"); leastsq on the data near 1e300 is a failure with
// its reason (before: "fitting success!" with a chi-square of inf).
TEST(CurveFitRoad, AConstantYHasNoRSquaredAndAChiSquareOfInfIsNoSuccess)
{
    QString csv = QStringLiteral("x,two,zero,one,huge\n");
    for (int i = 0; i < 41; ++i) {
        const double x = -4 + 0.2 * i;
        csv += QStringLiteral("%1,2,0,1,%2\n").arg(x).arg(1e300 * (3 * std::exp(-x * x / 2) + 0.01 * std::sin(3.1 * i)), 0, 'g', 17);
    }
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    struct Case {
        const char *x, *y, *model;
    };
    for (const Case &c : {Case{"A", "B", "Linear"}, Case{"A", "B", "Gaussian"}, Case{"A", "C", "Gaussian"},
                          Case{"D", "B", "Constant"}, Case{"D", "B", "Gaussian"}}) {
        SCOPED_TRACE(std::string(c.x) + c.y + " " + c.model);
        fit->comboBox_xdata->setCurrentText(QString::fromLatin1(c.x));
        fit->comboBox_ydata->setCurrentText(QString::fromLatin1(c.y));
        fit->comboBox_model->setCurrentText(QString::fromLatin1(c.model));
        ASSERT_TRUE(fitNow(*fit));
        ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
        const QString shown = fit->textBrowser->toPlainText();
        EXPECT_TRUE(shown.contains(u"rsquared: undefined (y is constant)\n")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u"R-squared          = undefined (y is constant)"));
        EXPECT_FALSE(shown.contains(u"rsquared: nan") || shown.contains(u"rsquared: -inf"));
        EXPECT_TRUE(NonlinearFitting::tableHtml(fit->fitParamTable()).contains(u"<td>rsquared</td><td>undefined</td>"));
        EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\trsquared\t\t0.0\n")));
        EXPECT_TRUE(fit->pbt_apply->isEnabled());
    }
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(table->workbook().vlmlog.contains(u"rsquared: undefined (y is constant)\n"));
    EXPECT_TRUE(table->workbook().vlmlog.contains(QRegularExpression(QStringLiteral("\\| rsquared +\\| +undefined \\|"))))
        << table->workbook().vlmlog.toStdString();

    fit->comboBox_xdata->setCurrentText(QStringLiteral("A"));
    fit->comboBox_ydata->setCurrentText(QStringLiteral("E"));
    fit->comboBox_model->setCurrentText(QStringLiteral("Gaussian"));
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
    EXPECT_TRUE(fit->textBrowser->toPlainText().startsWith(u"The fit ended with a chi-square of inf: the squares of its "
                                                           u"residuals (the largest "))
        << fit->textBrowser->toPlainText().toStdString();
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    fit->close();
}

// The results browser's parameter table writes its numbers as pandas' to_html does, a
// column at a time (literals from pandas 1.5). Before, each number had six significant
// digits of its own ("0.26088", "2.5e-13", "0").
TEST(CurveFitWindow, ParameterTableWritesItsColumnsAsPandas)
{
    struct Case {
        std::vector<std::pair<double, double>> rows;
        QStringList cells;   // value, stderr of each row
    };
    const double nan = std::nan("");
    const std::vector<Case> cases{
        {{{8.395714304430799, 0.26088029620425873}, {3.031875011082876, 0.037931067277272704}, {0.9944815, 0}},
         {"8.395714", "0.260880", "3.031875", "0.037931", "0.994482", "0.000000"}},
        {{{2.5e-13, nan}, {0.95, 0}}, {"2.500000e-13", "NaN", "9.500000e-01", "0.0"}},
        {{{2.0, 0.5}, {1.0, 0}}, {"2.0", "0.5", "1.0", "0.0"}},
        {{{12345678.9, 1.5}, {-0.5, 0}}, {"12345678.9", "1.5", "-0.5", "0.0"}},
        {{{123456.0, 2.3e-05}, {0.5, 0}}, {"123456.0", "0.000023", "0.5", "0.000000"}},
    };
    for (const Case &c : cases) {
        std::vector<FitParamRow> rows;
        for (const auto &[value, error] : c.rows)
            rows.push_back({QStringLiteral("p%1").arg(rows.size()), value, error});
        const QString html = NonlinearFitting::tableHtml(rows);
        QStringList cells;
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("<td>([^<]*)</td>")).globalMatch(html))
            if (!m.captured(1).startsWith(u'p')) cells << m.captured(1);
        EXPECT_EQ(cells, c.cells) << html.toStdString();
    }
}

// Three points and a Gaussian's three parameters: Apply writes the result sheet with an
// uncertainty band of missing values (no degree of freedom is left). Before, working
// out the band ended the program.
TEST(CurveFitRoad, AsManyPointsAsParametersApplyWithoutABand)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, QByteArrayLiteral("x,y\n0,0.1\n1,2\n2,0.3\n"));
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
    const QStringList before = sheetNames(*table);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    const QString sheet = before.first() + QStringLiteral("_fit0");
    ASSERT_TRUE(sheetNames(*table).contains(sheet));
    const VlmArray &result = table->workbook()[sheet];
    EXPECT_EQ(result.getcolitem(QStringLiteral("D")).shape(), 3);    // the fitted curve
    EXPECT_EQ(result.getcolitem(QStringLiteral("E")).shape(), 0);    // the band: missing values
    EXPECT_EQ(result.getcolitem(QStringLiteral("E"), true, false).shape(), 6);
    fit->close();
}

// A Lorentz peak on a sloped base fitted as "Lorentz" + "Linear" (the default method):
// the peak's offset and the line's intercept do the same, so the fit has no
// uncertainties, as in lmfit. They read as a standard error of 0 for the centre beside
// NaN ones, and Apply's band column was NaN throughout.
TEST(CurveFitRoad, ASumWithTwoOffsetsHasNoUncertainties)
{
    QString csv = QStringLiteral("x,y\n");
    for (int i = 0; i <= 100; ++i) {
        const double x = 0.1 * i;
        const double y = 0.1 + 2 * 2.0 / M_PI * 1.5 / (4 * (x - 5) * (x - 5) + 1.5 * 1.5) + 0.1 * x + 0.3 + 0.005 * std::sin(7.1 * i);
        csv += QStringLiteral("%1,%2\n").arg(x).arg(y, 0, 'g', 17);
    }
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->comboBox_methods->currentText(), u"least_squares");
    QTest::mouseClick(fit->pbt2, Qt::LeftButton);
    fit->comboBox_mm1->setCurrentText(QStringLiteral("Lorentz"));
    fit->comboBox_mm2->setCurrentText(QStringLiteral("Linear"));
    ASSERT_TRUE(fitNow(*fit));
    ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
    const QString shown = fit->textBrowser->toPlainText();
    EXPECT_TRUE(shown.contains(u"Warning: uncertainties could not be estimated")) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"+/-")) << shown.toStdString();
    EXPECT_NEAR(fit->parms->value(QStringLiteral("comp1_xc")), 5.0, 0.01);
    for (const curvefit::Parameter &p : fit->parms->items()) EXPECT_FALSE(p.stderror.has_value()) << p.name.toStdString();
    const QStringList before = sheetNames(*table);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    const QString sheet = before.first() + QStringLiteral("_fit0");
    ASSERT_TRUE(sheetNames(*table).contains(sheet));
    const VlmArray &result = table->workbook()[sheet];
    const auto band = result.getcolitem(QStringLiteral("E"));   // missing values left out
    ASSERT_EQ(band.shape(), 101);
    for (double v : band.values().toDoubles()) EXPECT_EQ(v, 0.0);
    fit->close();
}

// The table renamed while its curve-fit window is open: Apply still gives the table
// window its sheet (the result was dropped without a word: the window was looked up
// under the name the table had when the fit window opened).
TEST(CurveFitRoad, ApplyReachesTheTableRenamedMeanwhile)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, QByteArrayLiteral("x,y\n0,0.1\n1,2\n2,0.3\n"));
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    const int row = int(w->vlmmodel->vieweditemnames().indexOf(table->itemPath().item));
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(row, 1), QStringLiteral("renamed"), Qt::EditRole));
    ASSERT_EQ(table->itemPath().item, u"renamed");
    // The data-source line follows the rename.
    EXPECT_EQ(fit->lineEdit_datasource->text(), table->itemPath().folder + QStringLiteral("_Table_renamed"));
    const QStringList before = sheetNames(*table);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(sheetNames(*table).contains(before.first() + QStringLiteral("_fit0")));
    // The table window closed and opened again: the new window takes the next result.
    const ItemPath renamed = table->itemPath();
    table->closeWindow();
    test::settle();
    ASSERT_EQ(w->windows().window(renamed), nullptr);
    w->openItemWindow(renamed);
    auto *again = dynamic_cast<VlmTablePanel *>(w->windows().window(renamed));
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(sheetNames(*again).contains(before.first() + QStringLiteral("_fit1")));
    fit->close();
}

// A fit not applied is not dropped without a word: closing the window (Cancel, Esc,
// its close) asks first and No keeps it; an Apply with no table window to take the
// result says so and keeps it to be applied once the table is open again.
TEST(CurveFitRoad, AFitNotAppliedIsAskedForAndKeptWhenNoTableTakesIt)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, QByteArrayLiteral("x,y\n0,0.1\n1,2\n2,0.3\n"));
    ASSERT_NE(table, nullptr);
    QPointer<NonlinearFitting> fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    QStringList asked;
    bool answer = false;
    fit->ask = [&](QWidget *, const QString &, const QString &text) {
        asked << text;
        return answer;
    };
    fit->close();   // nothing fitted yet: no question
    test::settle();
    EXPECT_FALSE(fit);
    EXPECT_TRUE(asked.isEmpty());
    fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->ask = [&](QWidget *, const QString &, const QString &text) {
        asked << text;
        return answer;
    };
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    ASSERT_TRUE(fit->pbt_apply->isEnabled());
    QTest::mouseClick(fit->pbt_cancel, Qt::LeftButton);
    QTest::keyClick(fit, Qt::Key_Escape);
    fit->close();
    test::settle();
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->isVisible());
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[0].contains("has not been applied")) << asked[0].toStdString();

    const ItemPath path = table->itemPath();
    const QStringList before = sheetNames(*table);
    table->closeWindow();
    test::settle();
    ASSERT_EQ(w->windows().window(path), nullptr);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    const std::vector<test::Asked> boxes = w.dialogs->boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.contains("was not added: no table window shows its table"))
        << boxes.back().text.toStdString();
    fit->close();   // still not applied
    ASSERT_TRUE(fit);
    EXPECT_EQ(asked.size(), 4);
    w->openItemWindow(path);
    auto *again = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(sheetNames(*again).contains(before.first() + QStringLiteral("_fit0")));
    fit->close();   // applied: closes without a question
    test::settle();
    EXPECT_FALSE(fit);
    EXPECT_EQ(asked.size(), 4);
}

// Closing the program with a fit not applied asks the window's own question first, for
// each of two windows; No keeps the program, the window and its result (they went with
// the main window without a question).
TEST(CurveFitRoad, ClosingTheProgramAsksForAFitNotAppliedFirst)
{
    struct Case {
        const char *what;
        bool fitted;       // the second window has a fit not applied
        bool answer;       // its answer: lose the result
        bool closes;
    };
    const Case cases[] = {
        {"nothing to lose", false, true, true},
        {"a fit not applied, No", true, false, false},
        {"a fit not applied, Yes", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        Window w;
        VlmTablePanel *table = openTable(w, dir, QByteArrayLiteral("x,y\n0,0.1\n1,2\n2,0.3\n"));
        ASSERT_NE(table, nullptr);
        w->window()->show();
        w->unsaved = false;
        QPointer<NonlinearFitting> first = openFit(w, table);
        QPointer<NonlinearFitting> second = openFit(w, table);
        ASSERT_TRUE(first && second && first != second);
        QStringList asked;
        first->ask = [&](QWidget *, const QString &, const QString &text) {
            asked << text;
            return true;
        };
        second->ask = [&](QWidget *, const QString &, const QString &text) {
            asked << text;
            return c.answer;
        };
        if (c.fitted) {
            second->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
            ASSERT_TRUE(fitNow(*second));
        }
        EXPECT_EQ(w->window()->close(), c.closes);
        ASSERT_EQ(asked.size(), c.fitted ? 1 : 0);
        if (c.fitted) {
            EXPECT_TRUE(asked[0].contains("has not been applied")) << asked[0].toStdString();
        }
        EXPECT_EQ(w.exits, c.closes ? std::vector<int>{1} : std::vector<int>{});
        if (!c.closes) {
            ASSERT_TRUE(second);
            EXPECT_TRUE(second->isVisible());
            const QStringList before = sheetNames(*table);
            QTest::mouseClick(second->pbt_apply, Qt::LeftButton);
            test::settle();
            EXPECT_EQ(sheetNames(*table).size(), before.size() + 1);
        }
    }
}

// Data at the ends of the floating-point range, through the window: each fit either
// succeeds with what it found or fails with its reason, Apply only after a success.
// Columns: x; 1e-310 everywhere; an exponential times 1e-300; a Gaussian times 1e150
// and 1e200; a constant x; a wave. Before: leastsq of a constant or a line to 1e-310
// stopped "at c = ...: a small step of c ... not a finite number" (the difference's
// reciprocal step overflowed); the exponential near 1e-300 was "fitting success!" with
// "rsquared: -inf"; least_squares on the Gaussians ran 50,000 evaluations into NaN and
// said "did not converge"; a wave over a constant x had an R² (-6.8e-12) where the
// notes promised none, and has one still: no function of one x explains y's spread.
TEST(CurveFitRoad, DataAtTheEndsOfTheRangeFitOrFailWithTheirReason)
{
    QString csv = QStringLiteral("x,tiny,expo,large,huge,one,wave\n");
    for (int i = 0; i < 41; ++i) {
        const double x = -4 + 0.2 * i, peak = 3 * std::exp(-(x - 0.5) * (x - 0.5) / 1.28) + 0.02 * std::sin(3.1 * i);
        csv += QStringLiteral("%1,1e-310,%2,%3,%4,1,%5\n")
                   .arg(x)
                   .arg(1e-300 * (4 * std::exp(-x / 1.3) + 0.02 * std::sin(2.3 * i)), 0, 'g', 17)
                   .arg(1e150 * peak, 0, 'g', 17)
                   .arg(1e200 * peak, 0, 'g', 17)
                   .arg(std::sin(0.7 * i), 0, 'g', 17);
    }
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    struct Case {
        const char *x, *y, *model, *method, *status, *shows;
    };
    const Case cases[] = {
        {"A", "B", "Constant", "leastsq", "fitting success!", "rsquared: undefined (y is constant)\n"},
        {"A", "B", "Linear", "leastsq", "fitting success!", "rsquared: undefined (y is constant)\n"},
        {"A", "C", "Exponential", "least_squares", "Fitting Error!", "The fit ended with an R-squared of -inf: "},
        {"A", "C", "Exponential", "leastsq", "Fitting Error!", "The fit ended with an R-squared of -inf: "},
        {"A", "D", "Exponential", "least_squares", "Fitting Error!", "its next step is not a finite number"},
        {"A", "E", "Gaussian", "least_squares", "Fitting Error!", "The fit ended with a chi-square of inf: "},
        {"A", "E", "Linear", "least_squares", "Fitting Error!", "The fit ended with a chi-square of inf: "},
        {"F", "G", "Linear", "leastsq", "fitting success!", "rsquared: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.y) + " " + c.model + " " + c.method);
        fit->comboBox_xdata->setCurrentText(QString::fromLatin1(c.x));
        fit->comboBox_ydata->setCurrentText(QString::fromLatin1(c.y));
        fit->comboBox_model->setCurrentText(QString::fromLatin1(c.model));
        fit->comboBox_methods->setCurrentText(QString::fromLatin1(c.method));
        ASSERT_TRUE(fitNow(*fit));
        const QString shown = fit->textBrowser->toPlainText();
        EXPECT_EQ(fit->labelmsg->text(), QString::fromLatin1(c.status)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.shows))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"-inf\n") || shown.contains(u"nan\n"));
        const bool success = c.status == std::string("fitting success!");
        EXPECT_EQ(fit->pbt_apply->isEnabled(), success);
        if (!success) continue;
        const double r2 = *fit->rsquared;
        if (c.y == std::string("G")) {
            EXPECT_NEAR(r2, 0.0, 1e-9);
        } else {
            EXPECT_TRUE(std::isnan(r2));
        }
    }
    fit->close();
}

// A column of texts as y: the window opens, says that no row holds two numbers and fits
// once y is a column of numbers; texts among numbers are left out as missing values.
// Before, the window did not open ("could not convert 'abc' to float").
TEST(CurveFitRoad, ATextColumnOpensTheWindowAndIsLeftOut)
{
    QString csv = QStringLiteral("x,word,y,mixed\n");
    for (int i = 0; i < 41; ++i) {
        const double x = -4 + 0.2 * i, y = 2 * std::exp(-x * x / 2) + 0.01 * std::sin(3.1 * i);
        csv += QStringLiteral("%1,abc,%2,%3\n").arg(x).arg(y, 0, 'g', 17).arg(i % 10 == 3 ? QStringLiteral("n/a") : QString::number(y, 'g', 17));
    }
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    const size_t boxes = w.dialogs->boxes().size();
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr) << (w.dialogs->boxes().empty() ? "" : w.dialogs->boxes().back().text.toStdString());
    EXPECT_EQ(w.dialogs->boxes().size(), boxes);
    EXPECT_EQ(fit->comboBox_ydata->currentText(), u"B");
    EXPECT_EQ(fit->labelmsg->text(), u"Model Error!");
    EXPECT_EQ(fit->textBrowser->toPlainText(), u"No point to fit: no row of x \"A\" and y \"B\" holds two finite numbers.");
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    for (const char *y : {"C", "D"}) {
        SCOPED_TRACE(y);
        fit->comboBox_ydata->setCurrentText(QString::fromLatin1(y));
        ASSERT_TRUE(fitNow(*fit));
        EXPECT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
        EXPECT_NEAR(fit->parms->value(QStringLiteral("sigma")), 1.0, 0.01);
        EXPECT_EQ(fit->result->ndata, y == std::string("C") ? 41 : 37);
        EXPECT_TRUE(fit->pbt_apply->isEnabled());
    }
    fit->close();
}

// A result goes out with the data it was fitted to. Choosing other columns after a fit,
// or while it runs, used to pair the new columns with the old fit: Apply's sheet held
// the new x and y beside the old curve, its report was headed with the new columns, and
// the plot drew the old curve over the new data.
TEST(CurveFitRoad, AResultKeepsTheColumnsItWasFittedTo)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    const QString source = sheetNames(*table).first();
    const std::vector<double> y = table->workbook()[source].getcolitem(QStringLiteral("B"), true, false).data().values().toDoubles();
    for (const bool duringTheFit : {false, true}) {
        SCOPED_TRACE(duringTheFit ? "columns chosen while the fit runs" : "columns chosen after the fit");
        fit->comboBox_ydata->setCurrentIndex(1);
        QSignalSpy done(fit, &NonlinearFitting::fitFinished);
        QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
        if (duringTheFit) {
            ASSERT_TRUE(fit->fitting());
            fit->comboBox_ydata->setCurrentIndex(2);
        }
        if (fit->fitting()) {
            ASSERT_TRUE(done.wait(20000));
        }
        ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
        if (!duringTheFit) fit->comboBox_ydata->setCurrentIndex(2);
        ASSERT_EQ(fit->comboBox_ydata->currentText(), u"C");
        const QStringList before = sheetNames(*table);
        QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
        test::settle();
        const QStringList after = sheetNames(*table);
        ASSERT_EQ(after.size(), before.size() + 1);
        const VlmArray &result = table->workbook()[after.back()];
        const std::vector<double> applied = result.getcolitem(QStringLiteral("B"), true, false).data().values().toDoubles();
        ASSERT_EQ(applied.size(), y.size());
        for (size_t i = 0; i < y.size(); ++i)
            if (std::isnan(y[i])) {
                EXPECT_TRUE(std::isnan(applied[i])) << i;
            } else {
                EXPECT_EQ(applied[i], y[i]) << i;
            }
        EXPECT_TRUE(table->workbook().vlmlog.contains(u"## Fitting Report (col:A_B)"));
        EXPECT_FALSE(table->workbook().vlmlog.contains(u"## Fitting Report (col:A_C)"));
    }
    fit->close();
}


// Fit reads the chosen columns as the table holds them when it is pressed: a value
// corrected in the table after the columns were chosen was not fitted, and Apply's
// sheet gave the old value as the table's. A chosen column deleted, or another column
// come to its letter, is said instead of fitted.
TEST(CurveFitRoad, FitReadsTheColumnsAsTheTableHoldsThemNow)
{
    struct Case {
        const char *name;
        std::function<void(VlmTablePanel &, NonlinearFitting &)> edit;
        const char *refused;   // the start of the message; null: the fit runs
    };
    auto selectColumn = [](VlmTablePanel &table, int c) {
        QHeaderView *header = table.htview->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    };
    const std::vector<Case> cases{
        {"a y value corrected",
         [](VlmTablePanel &table, NonlinearFitting &) {
             const double old = table.currentsheet().data().icolumn(1).values().toDoubles()[0];
             table.edittablevalue(CellEdit{old, 0.25, 0, 1, QStringLiteral("data")});
         },
         nullptr},
        {"the first row deleted",
         [](VlmTablePanel &table, NonlinearFitting &) {
             table.tb->selectRow(0);
             table.actioncontainer.value(QStringLiteral("actionDelRows"))->trigger();
         },
         nullptr},
        {"the y column renamed in its place",
         [](VlmTablePanel &table, NonlinearFitting &) { table.currentsheet().setNames(QStringList{"x", "signal", "z"}); },
         nullptr},
        {"the y column deleted",
         [selectColumn](VlmTablePanel &table, NonlinearFitting &fit) {
             fit.comboBox_ydata->setCurrentIndex(2);
             selectColumn(table, 2);
             table.deleteColumns();
         },
         "The sheet has no column C any more."},
        {"a column inserted before x",
         [selectColumn](VlmTablePanel &table, NonlinearFitting &) {
             selectColumn(table, 0);
             table.insertColumn();
         },
         "Column A of the sheet is another column now"},
        {"a column of the same name as y inserted before it",
         [selectColumn](VlmTablePanel &table, NonlinearFitting &) {
             table.currentsheet().setNames(QStringList{"x", "y", "y"});
             selectColumn(table, 1);
             table.insertColumn();
             table.currentsheet().setNames(QStringList{"x", "y", "y", "y"});
         },
         "Columns were inserted or deleted in the sheet, and column B cannot be told from the others"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Window w;
        VlmTablePanel *table = openTable(w, dir);
        ASSERT_NE(table, nullptr);
        NonlinearFitting *fit = openFit(w, table);
        ASSERT_NE(fit, nullptr);
        fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
        ASSERT_TRUE(fitNow(*fit));
        ASSERT_EQ(fit->labelmsg->text(), u"fitting success!");
        const curvefit::ModelResult before = *fit->result;
        c.edit(*table, *fit);
        ASSERT_TRUE(fitNow(*fit));
        if (c.refused) {
            EXPECT_EQ(fit->labelmsg->text(), u"Fitting Error!");
            EXPECT_TRUE(fit->textBrowser->toPlainText().startsWith(QString::fromLatin1(c.refused)))
                << fit->textBrowser->toPlainText().toStdString();
            // The last fit and its Apply stay as they were.
            EXPECT_TRUE(fit->pbt_apply->isEnabled());
            EXPECT_EQ(fit->result->best_fit, before.best_fit);
        } else {
            ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
            const VlmArray &sheet = table->currentsheet();
            std::vector<double> x, y;
            const std::vector<double> xs = sheet.data().icolumn(0).values().toDoubles();
            const std::vector<double> ys = sheet.data().icolumn(1).values().toDoubles();
            for (size_t i = 0; i < xs.size(); ++i)
                if (std::isfinite(xs[i]) && std::isfinite(ys[i])) {
                    x.push_back(xs[i]);
                    y.push_back(ys[i]);
                }
            EXPECT_EQ(std::vector<double>(fit->result->x.begin(), fit->result->x.end()), x);
            EXPECT_EQ(std::vector<double>(fit->result->data.begin(), fit->result->data.end()), y);
            // Apply's sheet holds the values fitted.
            const QStringList names = sheetNames(*table);
            QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
            test::settle();
            ASSERT_EQ(sheetNames(*table).size(), names.size() + 1);
            const VlmArray &result = table->workbook()[sheetNames(*table).back()];
            const std::vector<double> applied = result.getcolitem(QStringLiteral("B"), true, false).data().values().toDoubles();
            ASSERT_EQ(applied.size(), ys.size());
            for (size_t i = 0; i < ys.size(); ++i)
                EXPECT_TRUE(applied[i] == ys[i] || (std::isnan(applied[i]) && std::isnan(ys[i]))) << i;
        }
        fit->close();
    }
}

// The parameter table of a result is the fit's own: choosing another model after a fit
// (which builds that model's start values) or editing the start values in the parameter
// dialog used to put those into Apply's sheet, its report and the copied table, beside
// the old fit's curve.
TEST(CurveFitRoad, AResultKeepsItsParametersWhenTheModelChanges)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    ASSERT_TRUE(fitNow(*fit));
    ASSERT_EQ(fit->labelmsg->text(), u"fitting success!");
    const std::vector<curvefit::Parameter> fitted = fit->result->params.items();
    const QStringList expected{"amplitude", "center", "sigma", "fwhm", "height", "rsquared"};
    for (const auto &[what, change] : std::vector<std::pair<const char *, std::function<void()>>>{
             {"another model chosen", [&] { fit->comboBox_model->setCurrentText(QStringLiteral("Linear")); }},
             {"start values edited",
              [&] {
                  fit->checkBox->setChecked(false);
                  answerParameters({{0, "7"}, {1, "-3"}});
                  QTest::mouseClick(fit->pushButton_4, Qt::LeftButton);
              }}}) {
        SCOPED_TRACE(what);
        change();
        const QStringList before = sheetNames(*table);
        QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
        test::settle();
        const QStringList after = sheetNames(*table);
        ASSERT_EQ(after.size(), before.size() + 1);
        const VlmArray &result = table->workbook()[after.back()];
        const frame::Column names = result.getcolitem(QStringLiteral("F")).data().values();
        ASSERT_EQ(names.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(names.at(i).str(), expected[i]) << i;
        const std::vector<double> values = result.getcolitem(QStringLiteral("G")).data().values().toDoubles();
        for (size_t i = 0; i < fitted.size(); ++i) EXPECT_EQ(values[i], fitted[i].value) << i;
        EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\tamplitude\t")));
    }
    fit->close();
}
// A fit stopped by the user shows no result.
TEST(CurveFitRoad, AStoppedFitShowsNoResult)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    fit->comboBox_methods->setCurrentText(QStringLiteral("basinhopping"));
    QSignalSpy done(fit, &NonlinearFitting::fitFinished);
    QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
    ASSERT_TRUE(fit->fitting());
    EXPECT_EQ(fit->pbt_fit->text(), u"Stop");
    QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(fit->labelmsg->text(), u"Fitting stopped.");
    EXPECT_EQ(fit->pbt_fit->text(), u"Fit");
    EXPECT_FALSE(fit->pbt_apply->isEnabled());
    EXPECT_FALSE(fit->result.has_value());
    fit->close();
}

// Bounds typed into the parameter dialog of a built-in model with "Auto Parms" off are
// what the fits start from (the Gaussian's centre, 0.5, held at or above 1), until the
// box is checked again or another model is chosen; Cancel keeps the estimates.
TEST(CurveFitRoad, DialogEditsOfABuiltInModelReachTheFit)
{
    struct Case {
        const char *what;
        bool ok;
        std::function<void(NonlinearFitting &)> after;
        bool held;
    };
    for (const Case &c : std::vector<Case>{
             {"OK", true, [](NonlinearFitting &) {}, true},
             {"OK, then a second Fit", true, [](NonlinearFitting &f) { ASSERT_TRUE(fitNow(f)); }, true},
             {"OK, then the columns chosen again",
              true,
              [](NonlinearFitting &f) {
                  f.comboBox_ydata->setCurrentText(QStringLiteral("z"));
                  f.comboBox_ydata->setCurrentText(QStringLiteral("y"));
              },
              true},
             {"Cancel", false, [](NonlinearFitting &) {}, false},
             {"OK, then Auto Parms checked", true, [](NonlinearFitting &f) { f.checkBox->setChecked(true); }, false},
             {"OK, then another model and back",
              true,
              [](NonlinearFitting &f) {
                  f.comboBox_model->setCurrentText(QStringLiteral("Lorentzian"));
                  f.comboBox_model->setCurrentText(QStringLiteral("Gaussian"));
              },
              false}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        Window w;
        NonlinearFitting *fit = openFit(w, openTable(w, dir));
        ASSERT_NE(fit, nullptr);
        fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
        fit->checkBox->setChecked(false);
        QTimer::singleShot(0, [ok = c.ok] {
            auto *dlg = qobject_cast<LMFitParmsWidget *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ASSERT_EQ(dlg->model->data(dlg->model->index(1, 0)).toString(), u"center");
            EXPECT_TRUE(dlg->model->setData(dlg->model->index(1, 2), QStringLiteral("1"), Qt::EditRole));
            dlg->buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        QTest::mouseClick(fit->pushButton_4, Qt::LeftButton);
        c.after(*fit);
        ASSERT_TRUE(fitNow(*fit));
        ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
        const curvefit::Parameter &center = fit->result->params[QStringLiteral("center")];
        if (c.held) {
            // lmfit's leastsq from the same start and bound: amplitude 6.058760766,
            // sigma 0.9681457865
            EXPECT_EQ(center.min, 1.0);
            EXPECT_NEAR(center.value, 1.0, 1e-6);
            EXPECT_NEAR(fit->result->params[QStringLiteral("amplitude")].value, 6.058760766, 1e-6);
            EXPECT_NEAR(fit->result->params[QStringLiteral("sigma")].value, 0.9681457865, 1e-6);
        } else {
            EXPECT_EQ(center.min, -INFINITY);
            EXPECT_NEAR(center.value, 0.5, 0.01);
        }
        fit->close();
    }
}

// The parameter dialog edits the set that a running fit replaces when it ends: it does
// not open meanwhile, by its button (whose box is off too) or by a new expression, so the
// fit's values stay what the table and Apply give.
TEST(CurveFitRoad, TheParametersWaitForARunningFit)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit->pbt3, Qt::LeftButton);
    fit->lineEdit_func->setText(QStringLiteral("a*exp(-(x-b)**2/(2*c**2))"));
    fit->comboBox_methods->setCurrentText(QStringLiteral("basinhopping"));
    ASSERT_TRUE(fit->pushButton_4->isEnabled());
    // Any parameter dialog that opens from here on: the fit ends while it is open,
    // then Cancel.
    QSignalSpy done(fit, &NonlinearFitting::fitFinished);
    int dialogs = 0;
    auto cancelAfterTheFit = [&] {
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<LMFitParmsWidget *>(QApplication::activeModalWidget());
            if (!dlg) return;
            ++dialogs;
            if (done.isEmpty()) done.wait(60000);
            dlg->view->viewport()->repaint();
            dlg->buttons->button(QDialogButtonBox::Cancel)->click();
        });
    };
    for (const auto &[press, what] : std::vector<std::pair<std::function<void()>, const char *>>{
             // (the page's button unchecks the box, which enables the parameter button)
             {[&] {
                  QTest::mouseClick(fit->pbt3, Qt::LeftButton);
                  QTest::mouseClick(fit->pushButton_4, Qt::LeftButton);
              },
              "the parameter button"},
             {[&] {
                  fit->lineEdit_func->setText(QStringLiteral("p*x+q"));
                  QTest::keyClick(fit->lineEdit_func, Qt::Key_Return);
              },
              "a new expression"}}) {
        SCOPED_TRACE(what);
        done.clear();
        dialogs = 0;
        fit->lineEdit_func->setText(QStringLiteral("a*exp(-(x-b)**2/(2*c**2))"));
        fit->checkBox->setChecked(true);
        answerParameters({{0, "2"}, {1, "0.1"}, {2, "1.5"}});
        QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
        ASSERT_TRUE(fit->fitting());
        EXPECT_FALSE(fit->pushButton_4->isEnabled());
        EXPECT_FALSE(fit->checkBox->isEnabled());
        cancelAfterTheFit();
        press();
        EXPECT_EQ(dialogs, 0);
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(60000));
        }
        ASSERT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
        ASSERT_TRUE(fit->result && fit->parms);
        const std::vector<FitParamRow> table = fit->fitParamTable();
        ASSERT_EQ(table.size(), 4u);
        EXPECT_NEAR(std::abs(table[2].value), 0.8, 0.05);   // the fit's width, not the start's 1.5
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(table[i].value, fit->result->params.items()[i].value);
        EXPECT_TRUE(fit->checkBox->isEnabled());
        EXPECT_EQ(fit->pushButton_4->isEnabled(), !fit->checkBox->isChecked());
    }
    fit->close();
}

// The canvas menu and the warning of a failed copy are in the program's language.
TEST(CurveFitWindow, TheCanvasMenuSpeaksTheProgramsLanguage)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    fit->figcustomMenu(false);
    const struct {
        QAction *action;
        const char *text;
    } rows[] = {{fit->menucopytToAI, "Copy To Ai"}, {fit->menucopytTofig, "Copy as Bitmap"}, {fit->menucopyParm, "Copy fit result parm"}};
    for (const auto &row : rows) {
        const QString said = zh.translate("CurveFitPanel", row.text);
        ASSERT_FALSE(said.isEmpty()) << row.text;
        EXPECT_EQ(row.action->text(), said);
    }
    fit->figure->set_size_inches(1e6, 0.5);
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->accept();
        }
    });
    fit->menucopytTofig->trigger();
    QCoreApplication::removeTranslator(&zh);
    EXPECT_EQ(title, zh.translate("CurveFitPanel", "Warning"));
    EXPECT_NE(title, u"Warning");
    fit->close();
}

TEST(CurveFitWindow, AnOpenWindowFollowsASwitchOfTheLanguage)
{
    test::TempDir dir;
    Window w;
    NonlinearFitting *fit = openFit(w, openTable(w, dir));
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fitNow(*fit));
    ASSERT_EQ(fit->labelmsg->text(), u"fitting success!");
    const QString source = fit->lineEdit_datasource->text();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    QCoreApplication::processEvents();   // the switch arrives as a posted event
    EXPECT_EQ(fit->pbt_fit->text(), zh.translate("CurveFitLayout", "Fit"));
    EXPECT_EQ(fit->pbt_apply->text(), zh.translate("CurveFitLayout", "Apply"));
    EXPECT_EQ(fit->labelmsg->text(), zh.translate("NonlinearFitting", "fitting success!"));
    EXPECT_NE(fit->labelmsg->text(), u"fitting success!");
    // The title stays in every language; the data source and the result stay.
    EXPECT_EQ(fit->windowTitle(), u"Curve Fitting Tools");
    EXPECT_EQ(fit->lineEdit_datasource->text(), source);
    EXPECT_TRUE(fit->pbt_apply->isEnabled());
    QCoreApplication::removeTranslator(&zh);
    QCoreApplication::processEvents();
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!");
    EXPECT_EQ(fit->pbt_fit->text(), u"Fit");
    fit->close();
}

// ---- fitting a figure ----

TEST(CurveFitRoad, FigureElementToAFigureOfDataAndFit)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    // A line chart of y over x.
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    VlmArray &sheet = table->currentsheet();
    sheet.setXylabel(QStringList{"X", "Y", "None"});
    table->reset();
    for (int c : {0, 1}) {
        QHeaderView *header = table->htview->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, c ? Qt::ControlModifier : Qt::NoModifier, at);
    }
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value(QStringLiteral("actionLineChart"))->trigger();
    test::settle();
    vlmfig::Fig2DCore *figure = nullptr;
    for (DocumentWindow *doc : w->windows().windows())
        if (doc->widgettype() == u"figure") figure = dynamic_cast<vlmfig::Fig2DCore *>(doc);
    ASSERT_NE(figure, nullptr) << (w.dialogs->boxes().empty() ? "" : w.dialogs->boxes()[0].text.toStdString());
    const QStringList figuresBefore = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure"));
    const QStringList tablesBefore = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));

    NonlinearFitting *fit = openFit(w, figure);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->datasource, u"Figure");
    EXPECT_TRUE(fit->comboBox_figobj->isEnabled());
    EXPECT_FALSE(fit->comboBox_xdata->isEnabled());
    ASSERT_GE(fit->comboBox_figobj->count(), 1);
    ASSERT_TRUE(fitNow(*fit));
    EXPECT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
    std::shared_ptr<VlmTbModel> workbook;
    QObject::connect(fit, &NonlinearFitting::applysignal, fit, [&workbook](const CurveFitApplied &a) { workbook = a.workbook; });
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(fit->applycount, 0);
    EXPECT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    const QStringList figures = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure"));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    EXPECT_EQ(figures.size(), figuresBefore.size() + 1);
    ASSERT_EQ(tables.size(), tablesBefore.size() + 1);
    // The new workbook holds the result as "sheet1" and the report in its log.
    ASSERT_NE(workbook, nullptr);
    EXPECT_EQ(workbook->datalist(), QStringList{"sheet1"});
    EXPECT_TRUE(workbook->vlmlog.contains(QStringLiteral("## Fitting Report (") + fit->comboBox_figobj->currentText() + u')'));
    // The source figure's record is the same after the Apply.
    EXPECT_FALSE(figure->info.value(QStringLiteral("itemname")).asString().endsWith(u"fitted"));
    fit->close();
}

// A line chart of eleven columns: the window lists its lines in the figure's order and
// starts on the first (they were sorted by name, "ax0_line10" third).
TEST(CurveFitRoad, AFiguresFitObjectsAreListedInItsOrder)
{
    QString csv = QStringLiteral("x");
    for (int c = 1; c <= 11; ++c) csv += QStringLiteral(",y%1").arg(c);
    csv += u'\n';
    for (int i = 0; i < 20; ++i) {
        csv += QString::number(i);
        for (int c = 1; c <= 11; ++c) csv += QStringLiteral(",%1").arg(c * std::exp(-(i - 10) * (i - 10) / 8.0));
        csv += u'\n';
    }
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, csv.toUtf8());
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    QStringList labels{"X"};
    for (int c = 1; c <= 11; ++c) labels << "Y";
    table->currentsheet().setXylabel(labels);
    table->reset();
    QHeaderView *header = table->htview->horizontalHeader();
    for (int c = 0; c <= 11; ++c) {
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, c ? Qt::ControlModifier : Qt::NoModifier, at);
    }
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value(QStringLiteral("actionLineChart"))->trigger();
    test::settle();
    vlmfig::Fig2DCore *figure = nullptr;
    for (DocumentWindow *doc : w->windows().windows())
        if (doc->widgettype() == u"figure") figure = dynamic_cast<vlmfig::Fig2DCore *>(doc);
    ASSERT_NE(figure, nullptr);
    QStringList elements;
    for (const QString &n : figure->setupio().ax_artistlist(QStringLiteral("ax0"))) elements << QStringLiteral("ax0_") + n;
    ASSERT_EQ(elements.size(), 11);
    NonlinearFitting *fit = openFit(w, figure);
    ASSERT_NE(fit, nullptr);
    QStringList listed;
    for (int i = 0; i < fit->comboBox_figobj->count(); ++i) listed << fit->comboBox_figobj->itemText(i);
    EXPECT_EQ(listed, elements);
    EXPECT_EQ(fit->comboBox_figobj->currentText(), elements.first());
    // The eleventh line is y11 = 11 exp(...): its record follows the choice.
    fit->comboBox_figobj->setCurrentIndex(10);
    EXPECT_NEAR(*std::max_element(fit->fitdata->y.data.begin(), fit->fitdata->y.data.end()), 11.0, 1e-9);
    fit->close();
}

TEST(CurveFitRoad, AFittedHistogramShowsItsFitLineOverTheBars)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    VlmArray &sheet = table->currentsheet();
    sheet.setXylabel(QStringList{"None", "Y", "None"});
    table->reset();
    QHeaderView *header = table->htview->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value(QStringLiteral("actionHistoChart"))->trigger();
    test::settle();
    vlmfig::Fig2DCore *histogram = nullptr;
    for (DocumentWindow *doc : w->windows().windows())
        if (doc->widgettype() == u"figure") histogram = dynamic_cast<vlmfig::Fig2DCore *>(doc);
    ASSERT_NE(histogram, nullptr) << (w.dialogs->boxes().empty() ? "" : w.dialogs->boxes()[0].text.toStdString());

    NonlinearFitting *fit = openFit(w, histogram);
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fitNow(*fit));
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    vlmfig::Fig2DCore *fitted = nullptr;
    for (DocumentWindow *doc : w->windows().windows())
        if (auto *f = dynamic_cast<vlmfig::Fig2DCore *>(doc); f && f != histogram) fitted = f;
    ASSERT_NE(fitted, nullptr) << (w.dialogs->boxes().empty() ? "" : w.dialogs->boxes()[0].text.toStdString());
    EXPECT_EQ(fitted->tag.value(QStringLiteral("figtype")).asString(), "Histfitline1ax");
    auto bars = std::dynamic_pointer_cast<vlmfig::VlmBarpatch>(fitted->element(QStringLiteral("ax0"), QStringLiteral("barpatch1")));
    auto line = std::dynamic_pointer_cast<vlmfig::VlmLine2d>(fitted->element(QStringLiteral("ax0"), QStringLiteral("line1")));
    ASSERT_TRUE(bars && line && line->artist());
    ASSERT_FALSE(bars->artist().empty());
    // The line is drawn after every bar.
    for (const plot::BarContainer *c : bars->artist())
        for (const plot::Rectangle *r : c->patches) EXPECT_LT(r->get_zorder(), line->artist()->get_zorder());
    fit->close();
}

// A histogram of one value hands one point on: the step models say they need two, in
// the interface's language (the Chinese interface showed the English sentence).
TEST(CurveFitRoad, AHistogramOfOneValueSaysTheStepModelsNeedTwoPoints)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir, QByteArray("x,y,z\n1,5,2\n"));
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    table->currentsheet().setXylabel(QStringList{"None", "Y", "None"});
    table->reset();
    QHeaderView *header = table->htview->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value(QStringLiteral("actionHistoChart"))->trigger();
    test::settle();
    vlmfig::Fig2DCore *histogram = nullptr;
    for (DocumentWindow *doc : w->windows().windows())
        if (doc->widgettype() == u"figure") histogram = dynamic_cast<vlmfig::Fig2DCore *>(doc);
    ASSERT_NE(histogram, nullptr) << (w.dialogs->boxes().empty() ? "" : w.dialogs->boxes()[0].text.toStdString());
    NonlinearFitting *fit = openFit(w, histogram);
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fit->fitdata);
    ASSERT_EQ(fit->fitdata->y.data, std::vector<double>{1.0});   // one bin of density 1

    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    const QString english = QStringLiteral("at least two points are needed to estimate a step");
    const QString chinese = zh.translate("CurveFitModel", "at least two points are needed to estimate a step");
    ASSERT_FALSE(chinese.isEmpty());
    ASSERT_NE(chinese, english);
    struct Case {
        const char *model;
        bool inChinese;
    };
    for (const Case &c : {Case{"StepResponse", false}, Case{"MultiState", false}, Case{"StepResponse", true}, Case{"MultiState", true}}) {
        SCOPED_TRACE(std::string(c.model) + (c.inChinese ? " in Chinese" : " in English"));
        if (c.inChinese) QCoreApplication::installTranslator(&zh);
        fit->comboBox_model->setCurrentText(QString::fromLatin1(c.model));
        ASSERT_TRUE(fitNow(*fit));
        const QString said = fit->textBrowser->toPlainText();
        QCoreApplication::removeTranslator(&zh);
        EXPECT_EQ(said, c.inChinese ? chinese : english);
        EXPECT_FALSE(fit->pbt_apply->isEnabled());
    }
    fit->close();
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The gradient methods on a line that its start values (polyfit's) already fit: NLopt's
// search ended with NLOPT_FAILURE there and the window said "Fitting did not converge!",
// Apply off. Each ends a success, with the line, and Apply hands it over.
TEST(CurveFitRoad, TheGradientMethodsFitALineFromItsOwnStart)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openTable(w, dir);
    ASSERT_NE(table, nullptr);
    NonlinearFitting *fit = openFit(w, table);
    ASSERT_NE(fit, nullptr);
    fit->comboBox_ydata->setCurrentIndex(2);   // z = 2x
    fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
    for (const char *method : {"lbfgsb", "bfgs", "cg", "tnc", "trust-constr"}) {
        SCOPED_TRACE(method);
        fit->comboBox_methods->setCurrentText(QString::fromLatin1(method));
        ASSERT_TRUE(fitNow(*fit));
        EXPECT_EQ(fit->labelmsg->text(), u"fitting success!") << fit->textBrowser->toPlainText().toStdString();
        EXPECT_TRUE(fit->pbt_apply->isEnabled());
        EXPECT_NEAR(fit->parms->value(QStringLiteral("slope")), 2.0, 1e-6);
    }
    const QStringList before = sheetNames(*table);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(sheetNames(*table).contains(before.first() + QStringLiteral("_fit0")));
    fit->close();
}

} // namespace
} // namespace velmora
