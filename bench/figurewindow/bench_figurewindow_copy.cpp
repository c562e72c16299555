// Copies and saves a figure window of one line at 600 dpi as its menus do: "copy as
// bitmap" (the image alone), "copy figure" (SVG text and the image) and saving as PNG and
// TIFF, each timed on the window's thread, with the size of the image made.
//
//     bench_figurewindow_copy [points] [width px] [height px] [markers]
//
// With "markers" the points are drawn as round markers with no line.
#include "randomwalk.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "plot/axes.h"
#include "plot/figure.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace velmora;

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int height = argc > 3 ? std::atoi(argv[3]) : 700;
    const bool markers = argc > 4 && QByteArray(argv[4]) == "markers";

    auto *w = new vlmfig::Fig2DCore;
    w->setgrid(1, 1);
    plot::Axes *ax = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    const auto [x, y] = bench::randomWalk(points);
    if (markers)
        ax->plot(x, y, {}, Record{{QStringLiteral("linestyle"), QStringLiteral("none")}, {QStringLiteral("marker"), QStringLiteral("o")}});
    else
        ax->plot(x, y, {}, {});
    w->resize(width, height);
    w->show();
    QApplication::processEvents();

    std::printf("figure window of one line of %d points%s, %d x %d px\n", points, markers ? " as markers" : "", width, height);
    const auto timed = [](const char *what, const std::function<void()> &work) {
        QElapsedTimer t;
        t.start();
        work();
        std::printf("  %-28s %8.0f ms\n", what, t.nsecsElapsed() / 1e6);
    };
    timed("copy as bitmap (600 dpi)", [&] { w->copyasbitmap(); });
    const QImage copied = QApplication::clipboard()->image();
    std::printf("  the image copied: %d x %d px\n", copied.width(), copied.height());
    timed("copy figure (SVG + 600 dpi)", [&] { w->copyfigure(); });
    QTemporaryDir dir;
    for (const char *suffix : {"png", "tif"}) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("figure.") + QLatin1String(suffix));
        timed(qPrintable(QStringLiteral("save .%1 at 600 dpi").arg(QLatin1String(suffix))), [&] { w->savefig(path, 600, false); });
        std::printf("  the file: %.1f MB\n", QFileInfo(path).size() / 1e6);
    }
    w->closewithoutconfirm = true;
    w->close();
    QApplication::processEvents();
    return 0;
}
