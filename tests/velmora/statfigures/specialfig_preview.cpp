// Renders the four pages of the axes wizard, the questions of Back on its type page and
// of Next on its first page over a painted grid, and a custom grid figure for looking at them (under xvfb-run or the offscreen platform):
//     specialfig_preview <out-prefix> [--chinese] [--theme <name>]
// With a theme the pages wear its style sheet, as they do over the main window.
#include "axeswizardfixture.h"

#include "velmora/apps/visualization/specialfig/customdrawfigure.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"

#include <QComboBox>
#include <QTranslator>

using namespace velmora;

namespace {

// Shown and given time to lay out and draw.
void settle(QWidget *w)
{
    w->show();
    (void)QTest::qWaitForWindowExposed(w);
    QTest::qWait(100);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--chinese"))) {
        if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    }
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size()) {
        vlmtheme().style = args.at(t + 1);
        app.setStyleSheet(vlmtheme().readstyle());
    }
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("specialfig");

    specialfig::AxesWizard wizard;
    test::WizardDriver drive(wizard);
    wizard.spinBox_col->setValue(3);
    settle(&wizard);
    wizard.grab().save(prefix + QStringLiteral("_page0.png"));
    drive.forwardTo(1);
    drive.paint({0, 0, 0, 2});
    drive.paint({1, 0, 1, 1});
    drive.paint({1, 2, 1, 2});
    settle(&wizard);
    wizard.grab().save(prefix + QStringLiteral("_page1.png"));
    drive.forwardTo(2);
    wizard.comboxlist[1]->setCurrentText(QStringLiteral("polar"));
    wizard.comboxlist[2]->setCurrentText(QStringLiteral("3d"));
    settle(&wizard);
    wizard.grab().save(prefix + QStringLiteral("_page2.png"));
    // The question Back asks there over the painted grid, answered No.
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                timer.stop();
                settle(box);
                box->grab().save(prefix + QStringLiteral("_backquestion.png"));
                box->button(QMessageBox::No)->click();
            }
        });
        timer.start(20);
        QTest::mouseClick(wizard.button(QWizard::BackButton), Qt::LeftButton);
    }
    drive.forwardTo(3);
    settle(&wizard);
    wizard.grab().save(prefix + QStringLiteral("_page3.png"));

    auto *figure = new specialfig::CustomPlot;
    figure->buildfig(true, wizard.axesinfo, wizard.axtype, wizard.gridspec, {20, 15});
    figure->setWindowTitle(QStringLiteral("customplot1"));
    figure->resize(1100, 800);
    settle(figure);
    figure->grab().save(prefix + QStringLiteral("_figure.png"));
    figure->closewithoutconfirm = true;
    figure->close();

    // The question Next asks on the first page over a painted grid, answered No.
    specialfig::AxesWizard again;
    test::WizardDriver driveAgain(again);
    settle(&again);
    driveAgain.forwardTo(1);
    driveAgain.paint({0, 0, 1, 1});
    QTest::mouseClick(again.button(QWizard::BackButton), Qt::LeftButton);
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                timer.stop();
                settle(box);
                box->grab().save(prefix + QStringLiteral("_nextquestion.png"));
                box->button(QMessageBox::No)->click();
            }
        });
        timer.start(20);
        QTest::mouseClick(again.button(QWizard::NextButton), Qt::LeftButton);
    }
    return 0;
}
