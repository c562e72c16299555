// Renders the clustering window on several method pages after a fit, and the
// cluster-parameter dialog, for looking at them (under xvfb-run or the offscreen
// platform):
//     cluster_preview <out-prefix> [--chinese]
#include "velmora/apps/clustering/classifierparamset.h"
#include "velmora/apps/clustering/vlmclusterentry.h"
#include "velmora/fileio/datasets/randomstate.h"

#include "plot/figurecanvas.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include <QApplication>
#include <QEventLoop>
#include <QTranslator>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    QTranslator zh;
    if (argc > 2 && QString::fromLatin1(argv[2]) == u"--chinese" && zh.load(QStringLiteral(":/lang/zh-CN.qm")))
        app.installTranslator(&zh);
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
    w->show();
    w->kmeans_ncluster->setValue(3);
    for (const QString &method : Clustering::clustermethods) {
        w->comboBox_model->setCurrentText(method);
        QEventLoop loop;
        QObject::connect(w, &Clustering::fitEnded, &loop, &QEventLoop::quit);
        w->pbt_fit->click();
        if (w->fitting()) loop.exec();
        QApplication::processEvents();
        w->figwidget->canvas()->repaint();
        QApplication::processEvents();
        w->grab().save(prefix + QStringLiteral("_") + method + QStringLiteral(".png"));
    }
    Classifierpramget dialog;
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(prefix + QStringLiteral("_classifier.png"));
    delete w;
    return 0;
}
