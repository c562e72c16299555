// A labelled scatter of many label values: one X and one Y column of n rows (default
// 6000) split by a label column of `labels` values (default: every row its own), so
// the figure holds that many series on one axes, each registered with the window and
// shown in its element tree. Times the build (`_plot`) in a shown figure window,
// offscreen (with "hidden", in a window not shown yet, as the main window builds its
// figures), then the figure file written and read back into a new window.
//
//     bench_scatterlabel [rows] [runs] [labels] [hidden]
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include "h5/h5.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace velmora;

namespace {

VlmSeriers column(std::vector<double> v, const QString &name, const QString &role)
{
    return VlmSeriers(std::move(v), QStringList{name, role, QString(), QStringLiteral("float64")});
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 6000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int labels = argc > 3 ? std::max(1, std::atoi(argv[3])) : n;
    const bool hidden = argc > 4 && std::strcmp(argv[4], "hidden") == 0;
    std::vector<double> x(static_cast<size_t>(n)), y(x.size()), label(x.size());
    for (int i = 0; i < n; ++i) x[size_t(i)] = i, y[size_t(i)] = i % 7, label[size_t(i)] = i % labels;
    const vlmfig::RoleData data{{QStringLiteral("X"), {column(x, QStringLiteral("t"), QStringLiteral("X"))}},
                                {QStringLiteral("Y"), {column(y, QStringLiteral("a"), QStringLiteral("Y"))}},
                                {QStringLiteral("label"), {column(label, QStringLiteral("lab"), QStringLiteral("label"))}}};
    std::printf("labelled scatter of %d rows, %d label values (offscreen, figure window 800 x 600%s)\n", n,
                std::min(n, labels), hidden ? ", built before it is shown" : "");
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        auto *w = new vlmfig::ScatterNlabel;
        w->resize(800, 600);
        if (!hidden) {
            w->show();
            QApplication::processEvents();
        }
        QElapsedTimer t;
        t.start();
        w->_plot(data);
        const double s = t.nsecsElapsed() * 1e-9;
        std::printf("run %d: %zu series built and registered in %.3f s\n", r + 1,
                    size_t(w->setupio().ax_artistlist(QStringLiteral("ax0")).size()), s);
        best = std::min(best, s);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.vlmfig"));
        w->setWindowTitle(QStringLiteral("bench"));
        t.restart();
        w->exportvlmfigAs(path);
        const double save = t.nsecsElapsed() * 1e-9;
        auto *back = new vlmfig::ScatterNlabel;
        t.restart();
        {
            const h5::File hf = h5::File::open(path);
            back->loadfig(hf, hf.root().group(QStringLiteral("bench")));
        }
        const double load = t.nsecsElapsed() * 1e-9;
        std::printf("       figure file written in %.3f s, read back (%zu series) in %.3f s\n", save,
                    size_t(back->setupio().ax_artistlist(QStringLiteral("ax0")).size()), load);
        back->closewithoutconfirm = true;
        back->close();
        delete back;
        w->closewithoutconfirm = true;
        w->close();
        delete w;
    }
    std::printf("best: %.3f s\n", best);
    return 0;
}
