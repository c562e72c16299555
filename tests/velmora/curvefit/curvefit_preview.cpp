// Renders the curve-fit window for looking at it (under xvfb-run -a or the offscreen
// platform): curvefit_preview <out-prefix> [--chinese] [--theme <name>] [--dark]
// <prefix>-fit.png is the window after a Gaussian fit of a table's columns, <prefix>-running.png
// while that fit runs, <prefix>-unapplied.png the question of closing it with that fit not applied;
// <prefix>-copyfailed.png the box a failed "Copy as Bitmap" shows;
// <prefix>-custom.png the expression page with its parameter dialog over it;
// <prefix>-nan.png a fit refused at start values where the model is not defined;
// <prefix>-nopoints.png a fit asked of a column without numbers; <prefix>-constant.png
// a fit of a constant y (R² undefined); <prefix>-chisqr.png leastsq on data near 1e300
// (a chi-square of inf); <prefix>-step.png least_squares on data near 1e150 (a step
// that is not finite); <prefix>-tiny.png an exponential near 1e-300 (an R² of -inf);
// <prefix>-fewpoints.png a Gaussian through two points (no uncertainties);
// <prefix>-opened.png a window opened on a sheet whose second column holds no number;
// <prefix>-text.png one whose second column holds texts; <prefix>-stale.png a Fit refused
// since another column has come to the letter chosen; <prefix>-onecolumn.png the box of a
// window that cannot open on a sheet of one column. --dark gives the window the dark theme's style sheet, as the
// main window passes it on.
#include "core/errors.h"
#include "velmora/apps/curveFitting/curvefitentry.h"
#include "velmora/apps/curveFitting/lmfparamtable.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cmath>
#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: curvefit_preview out-prefix [--chinese] [--theme NAME]\n");
        return 2;
    }
    lang_resources::qInitResources();
    QTranslator chinese;
    if (args.contains(QStringLiteral("--chinese"))) {
        if (!chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation))) return 3;
        QApplication::installTranslator(&chinese);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    }
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size()) {
        vlmtheme().style = args[t + 1];
        app.setStyleSheet(vlmtheme().readstyle());
    }
    std::vector<double> x, y;
    for (int i = 0; i < 121; ++i) {
        x.push_back(-5 + i / 12.0);
        y.push_back(3 * std::exp(-std::pow(x.back() - 0.5, 2) / 1.28) + 0.3 * std::exp(-std::pow(x.back() + 2.5, 2) / 0.5) +
                    0.03 * std::sin(9.7 * i));
    }
    const std::vector<double> none(x.size(), std::nan("")), two(x.size(), 2.0);
    std::vector<double> huge = y, large = y, tiny(x.size());
    for (double &v : huge) v *= 1e300;
    for (double &v : large) v *= 1e150;
    for (size_t i = 0; i < x.size(); ++i) tiny[i] = 1e-300 * (4 * std::exp(-x[i] / 1.3) + 0.02 * std::sin(2.3 * double(i)));
    frame::FrameInput::Mapping cols{{frame::Scalar(QStringLiteral("time")), frame::ColumnInput(x)},
                                    {frame::Scalar(QStringLiteral("current")), frame::ColumnInput(y)},
                                    {frame::Scalar(QStringLiteral("empty")), frame::ColumnInput(none)},
                                    {frame::Scalar(QStringLiteral("constant")), frame::ColumnInput(two)},
                                    {frame::Scalar(QStringLiteral("huge")), frame::ColumnInput(huge)},
                                    {frame::Scalar(QStringLiteral("large")), frame::ColumnInput(large)},
                                    {frame::Scalar(QStringLiteral("tiny")), frame::ColumnInput(tiny)}};
    const VlmArray sheet{frame::FrameInput(frame::DataFrame::construct(frame::FrameInput(cols)))};
    Record info{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), QStringLiteral("Table")},
                {QStringLiteral("itemname"), QStringLiteral("Table1")}, {QStringLiteral("sheetname"), QStringLiteral("Sheet1")}};
    Record tag{{QStringLiteral("widgettype"), QStringLiteral("Table")}, {QStringLiteral("fitenabled"), true}};
    auto *fit = new NonlinearFitting(nullptr, sheet, info, tag);
    if (args.contains(QStringLiteral("--dark"))) {
        vlmtheme().style = QStringLiteral("dark");
        fit->setStyleSheet(vlmtheme().readstyle());
    }
    fit->show();
    fit->comboBox_degree->setCurrentIndex(1);
    QEventLoop loop;
    QObject::connect(fit, &NonlinearFitting::fitFinished, &loop, &QEventLoop::quit);
    fit->runfit();
    fit->grab().save(args[0] + QStringLiteral("-running.png"));
    loop.exec();
    app.processEvents();
    fit->grab().save(args[0] + QStringLiteral("-fit.png"));

    // Closing with that fit not applied: the question, answered No (the window stays);
    // every later close goes through.
    const bool dark = args.contains(QStringLiteral("--dark"));
    fit->ask = [&](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        if (dark) box.setStyleSheet(vlmtheme().readstyle());
        box.show();
        app.processEvents();
        box.grab().save(args[0] + QStringLiteral("-unapplied.png"));
        return false;
    };
    fit->close();
    fit->ask = [](QWidget *, const QString &, const QString &) { return true; };

    // A bitmap copy of a figure too wide for one image fails and says so.
    const auto [width, height] = fit->figure->get_size_inches();
    fit->figure->set_size_inches(1e6, 0.5);
    fit->figcustomMenu(false);
    QTimer::singleShot(300, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->grab().save(args[0] + QStringLiteral("-copyfailed.png"));
            box->accept();
        }
    });
    fit->menucopytTofig->trigger();
    fit->figure->set_size_inches(width, height);

    fit->pbt3->click();
    fit->lineEdit_func->setText(QStringLiteral("a*exp(-(x-c)**2/(2*s**2))+b"));
    QTimer::singleShot(300, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (dlg) {
            dlg->grab().save(args[0] + QStringLiteral("-dialog.png"));
            fit->grab().save(args[0] + QStringLiteral("-custom.png"));
            dlg->close();
        }
    });
    fit->cuntomedparm();

    // a log(x - b) from b = 0.5 over x from -5: refused at its start values.
    fit->lineEdit_func->setText(QStringLiteral("a*log(x-b)"));
    auto answer = [] {
        QTimer::singleShot(100, [] {
            auto *dlg = qobject_cast<LMFitParmsWidget *>(QApplication::activeModalWidget());
            if (!dlg) return;
            dlg->model->setData(dlg->model->index(0, 1), QStringLiteral("1"), Qt::EditRole);
            dlg->model->setData(dlg->model->index(1, 1), QStringLiteral("0.5"), Qt::EditRole);
            dlg->buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    answer();
    fit->buildmodel();
    answer();
    fit->runfit();
    if (fit->fitting()) loop.exec();
    app.processEvents();
    fit->grab().save(args[0] + QStringLiteral("-nan.png"));

    // A column without numbers.
    fit->pbt1->click();
    fit->comboBox_ydata->setCurrentIndex(2);
    fit->runfit();
    app.processEvents();
    fit->grab().save(args[0] + QStringLiteral("-nopoints.png"));

    // A constant y: a fit whose R² is undefined.
    fit->comboBox_ydata->setCurrentIndex(3);
    fit->runfit();
    if (fit->fitting()) loop.exec();
    app.processEvents();
    fit->grab().save(args[0] + QStringLiteral("-constant.png"));

    // Data near 1e300 by leastsq: a chi-square of inf.
    fit->comboBox_ydata->setCurrentIndex(4);
    fit->comboBox_degree->setCurrentIndex(0);
    fit->comboBox_methods->setCurrentText(QStringLiteral("leastsq"));
    fit->runfit();
    if (fit->fitting()) loop.exec();
    app.processEvents();
    fit->grab().save(args[0] + QStringLiteral("-chisqr.png"));

    // least_squares: an exponential near 1e150, whose next step overflows, and one near
    // 1e-300, whose R² is -inf.
    fit->comboBox_methods->setCurrentText(QStringLiteral("least_squares"));
    fit->comboBox_model->setCurrentText(QStringLiteral("Exponential"));
    for (const auto &[column, name] : {std::pair{5, "-step.png"}, std::pair{6, "-tiny.png"}}) {
        fit->comboBox_ydata->setCurrentIndex(column);
        fit->runfit();
        if (fit->fitting()) loop.exec();
        app.processEvents();
        fit->grab().save(args[0] + QString::fromLatin1(name));
    }

    // A Gaussian through the two points of a fit range: no uncertainties.
    fit->comboBox_ydata->setCurrentIndex(1);
    fit->comboBox_model->setCurrentText(QStringLiteral("Gaussian"));
    fit->checkBox_setrange->setChecked(true);
    fit->rangeFrom->setValue(0.0);
    fit->RangeTo->setValue(0.1);
    fit->runfit();
    if (fit->fitting()) loop.exec();
    app.processEvents();
    fit->grab().save(args[0] + QStringLiteral("-fewpoints.png"));
    fit->close();

    // A sheet whose second column holds no number: the window opens and says why.
    frame::FrameInput::Mapping cols2{{frame::Scalar(QStringLiteral("time")), frame::ColumnInput(x)},
                                     {frame::Scalar(QStringLiteral("empty")), frame::ColumnInput(none)},
                                     {frame::Scalar(QStringLiteral("current")), frame::ColumnInput(y)}};
    const VlmArray sheet2{frame::FrameInput(frame::DataFrame::construct(frame::FrameInput(cols2)))};
    auto *opened = new NonlinearFitting(nullptr, sheet2, info, tag);
    if (args.contains(QStringLiteral("--dark"))) opened->setStyleSheet(vlmtheme().readstyle());
    opened->show();
    app.processEvents();
    opened->grab().save(args[0] + QStringLiteral("-opened.png"));
    opened->close();

    // A sheet whose second column holds texts: the window opens and says why.
    QStringList words;
    for (size_t i = 0; i < x.size(); ++i) words << QStringLiteral("abc");
    frame::FrameInput::Mapping cols3{{frame::Scalar(QStringLiteral("time")), frame::ColumnInput(x)},
                                     {frame::Scalar(QStringLiteral("word")), frame::ColumnInput(words)},
                                     {frame::Scalar(QStringLiteral("current")), frame::ColumnInput(y)}};
    const VlmArray sheet3{frame::FrameInput(frame::DataFrame::construct(frame::FrameInput(cols3)))};
    auto *texts = new NonlinearFitting(nullptr, sheet3, info, tag);
    if (args.contains(QStringLiteral("--dark"))) texts->setStyleSheet(vlmtheme().readstyle());
    texts->show();
    app.processEvents();
    texts->grab().save(args[0] + QStringLiteral("-text.png"));
    texts->close();

    // Columns inserted in the table since they were chosen: Fit names the column that
    // came to the letter instead of fitting it.
    VlmArray sheet4{frame::FrameInput(frame::DataFrame::construct(frame::FrameInput(cols)))};
    auto *stale = new NonlinearFitting(nullptr, sheet4, info, tag);
    if (args.contains(QStringLiteral("--dark"))) stale->setStyleSheet(vlmtheme().readstyle());
    stale->show();
    QStringList moved = sheet4.names();
    moved.prepend(QStringLiteral("newCol1"));
    moved.removeLast();
    sheet4.setNames(moved);
    stale->runfit();
    app.processEvents();
    stale->grab().save(args[0] + QStringLiteral("-stale.png"));
    stale->close();

    // A sheet of one column: no window, and the main window's box says why.
    frame::FrameInput::Mapping cols5{{frame::Scalar(QStringLiteral("time")), frame::ColumnInput(x)}};
    const VlmArray sheet5{frame::FrameInput(frame::DataFrame::construct(frame::FrameInput(cols5)))};
    try {
        auto *none5 = new NonlinearFitting(nullptr, sheet5, info, tag);
        none5->close();
    } catch (const std::exception &e) {
        QMessageBox box(QMessageBox::Information, QCoreApplication::translate("Velmora", "Alert"),
                        QCoreApplication::translate("Velmora", "The curve-fit window could not open: %1")
                            .arg(errorMessage(e)),
                        QMessageBox::Ok);
        if (args.contains(QStringLiteral("--dark"))) box.setStyleSheet(vlmtheme().readstyle());
        box.show();
        app.processEvents();
        box.grab().save(args[0] + QStringLiteral("-onecolumn.png"));
    }
    return 0;
}
