// Renders the clustering window on several method pages after a fit, and the
// cluster-parameter dialog, for looking at them (under xvfb-run or the offscreen
// platform), and <out-prefix>_missing.png a k-means fit of points of which two rows are
// left out for a missing value, <out-prefix>_shared.png the box of a Fit refused where
// columns sharing a name moved, and <out-prefix>_unrecorded.png and _unapplied.png the
// questions of closing the window with that fit not recorded, then recorded and not
// applied:
//     cluster_preview <out-prefix> [--chinese] [--dark]
#include "velmora/apps/clustering/classifierparamset.h"
#include "velmora/apps/clustering/vlmclusterentry.h"
#include "velmora/fileio/datasets/randomstate.h"
#include "velmora/ui/stylesheet/theme.h"

#include "plot/figurecanvas.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTranslator>

#include <cmath>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const QStringList args = app.arguments().mid(2);
    QTranslator zh;
    if (args.contains(QStringLiteral("--chinese")) && zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
    const bool dark = args.contains(QStringLiteral("--dark"));
    if (dark) vlmtheme().style = QStringLiteral("dark");
    LegacyRandom random(5);
    std::vector<double> x, y;
    for (int i = 0; i < 300; ++i) {
        const int g = i % 3;
        x.push_back(g * 4.0 + random.gauss());
        y.push_back((g == 1 ? 60.0 : 20.0) + 8 * random.gauss());
    }
    VlmArray sheet(frame::DataFrame::fromColumns({{"A", x}, {"B", y}}));
    sheet.setNames(QStringList{"dwell", "depth"});
    sheet.setUnits(QStringList{"ms", "pA"});
    auto *w = new Clustering(nullptr, sheet,
                             Record{{"rootitem", "Folder1"}, {"childitem", "Table"}, {"itemname", "events"}});
    if (dark) w->setStyleSheet(vlmtheme().readstyle());
    w->show();
    w->kmeans_ncluster->setValue(3);
    auto fitAndSave = [](Clustering *c, const QString &file) {
        QEventLoop loop;
        QObject::connect(c, &Clustering::fitEnded, &loop, &QEventLoop::quit);
        c->pbt_fit->click();
        if (c->fitting()) loop.exec();
        QApplication::processEvents();
        c->figwidget->canvas()->repaint();
        QApplication::processEvents();
        c->grab().save(file);
    };
    for (const QString &method : Clustering::clustermethods) {
        w->comboBox_model->setCurrentText(method);
        fitAndSave(w, prefix + QStringLiteral("_") + method + QStringLiteral(".png"));
    }
    y[7] = y[100] = std::nan("");
    VlmArray holes(frame::DataFrame::fromColumns({{"A", x}, {"B", y}}));
    holes.setNames(QStringList{"dwell", "depth"});
    holes.setUnits(QStringList{"ms", "pA"});
    auto *missing = new Clustering(nullptr, holes,
                                   Record{{"rootitem", "Folder1"}, {"childitem", "Table"}, {"itemname", "events"}});
    if (dark) missing->setStyleSheet(vlmtheme().readstyle());
    missing->show();
    missing->kmeans_ncluster->setValue(3);
    fitAndSave(missing, prefix + QStringLiteral("_missing.png"));
    // Closing with that fit not recorded, then recorded and not applied: the
    // questions, answered No.
    QString shot = prefix + QStringLiteral("_unrecorded.png");
    missing->ask = [&](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        if (dark) box.setStyleSheet(vlmtheme().readstyle());
        box.show();
        QApplication::processEvents();
        box.grab().save(shot);
        return false;
    };
    missing->close();
    missing->pbt_record->click();
    shot = prefix + QStringLiteral("_unapplied.png");
    missing->close();
    delete missing;
    // Columns sharing a name and a column inserted before the chosen one: the box of the
    // Fit refused.
    VlmArray shared(frame::DataFrame::fromColumns({{"A", x}, {"B", y}}));
    shared.setNames(QStringList{"dwell", "dwell"});
    auto *moved = new Clustering(nullptr, shared,
                                 Record{{"rootitem", "Folder1"}, {"childitem", "Table"}, {"itemname", "events"}});
    if (dark) moved->setStyleSheet(vlmtheme().readstyle());
    moved->show();
    moved->warn = [&](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        if (dark) box.setStyleSheet(vlmtheme().readstyle());
        box.show();
        QApplication::processEvents();
        box.grab().save(prefix + QStringLiteral("_shared.png"));
    };
    VlmArray inserted(frame::DataFrame::fromColumns({{"A", x}, {"B", x}, {"C", y}}));
    inserted.setNames(QStringList{"dwell", "dwell", "dwell"});
    moved->data.setData(inserted.data());
    moved->data.setHtinfo(inserted.htinfo());
    moved->pbt_fit->click();
    delete moved;
    Classifierpramget dialog;
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(prefix + QStringLiteral("_classifier.png"));
    delete w;
    return 0;
}
