// The line kinds on long series: k line elements of n points each on one axes of a
// figure window (created and registered, then drawn once), the figure file written
// and read back into a new window, and the same for band elements with a y error and
// for stem elements.
//
//     bench_lineelements [points] [elements] [lines|bands|stems]
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace velmora;
using namespace velmora::vlmfig;

namespace {

// Calls f once on this thread and returns the wall time in milliseconds; 2,500,000 ns gives 2.5.
// Work that f leaves to the event loop is not counted.
double ms(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The name ax0 is the one run() looks the axes up by. The window is shown here, ahead of the
// clocks in run().
Fig2DCore *window()
{
    auto *w = new Fig2DCore;
    w->setWindowTitle(QStringLiteral("bench"));
    w->setgrid(1, 1);
    w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    w->resize(900, 600);
    w->show();
    return w;
}

enum class Kind { Line, Band, Stem };

// Measures one kind from start to end: create, draw, write, read back. The series are made first,
// outside the clocks, so only the work on the elements is timed.
void run(const char *what, size_t n, int k, Kind kind, const QString &dir)
{
    std::vector<XYDataPtr> data;
    for (int j = 0; j < k; ++j) {
        std::vector<double> x(n), y(n), e(n);
        for (size_t i = 0; i < n; ++i) {
            x[i] = double(i) * 1e-5;
            // The index j shifts both phase and level, so the curves differ and are stacked: curve
            // 3 stays between 2 and 4.
            y[i] = std::sin(double(i) * 1e-4 + j) + j;
            e[i] = 0.05 + 0.01 * std::cos(double(i) * 1e-3);
        }
        const bool band = kind == Kind::Band;
        // Only bands get the error array. The vectors are moved away, which is fine because each
        // pass declares new ones.
        data.push_back(band ? makeXYData(std::move(x), std::move(y), std::move(e)) : makeXYData(std::move(x), std::move(y)));
    }
    Fig2DCore *w = window();
    plot::Axes *ax = w->setupio().axes(QStringLiteral("ax0"));
    // Each element is created through its concrete type, then registered with the window as a
    // VlmArtistPtr. The limits are worked out once, after the last element, and not k times.
    const double create = ms([&] {
        for (int j = 0; j < k; ++j) {
            VlmArtistPtr el;
            if (kind == Kind::Stem) {
                auto b = std::make_shared<VlmStem>(QStringLiteral("stem%1").arg(j), data[size_t(j)], ax);
                b->create();
                el = b;
            } else if (kind == Kind::Band) {
                auto b = std::make_shared<VlmLine2dfill>(QStringLiteral("errfill%1").arg(j), data[size_t(j)], ax);
                b->create();
                el = b;
            } else {
                auto l = std::make_shared<VlmLine2d>(QStringLiteral("line%1").arg(j), data[size_t(j)], ax);
                l->create();
                el = l;
            }
            w->addartist(ax, el);
        }
        ax->relim();
        ax->autoscale_view();
    });
    // Draws directly instead of waiting for a paint event, so the figure holds no event loop
    // delay.
    const double draw = ms([&] { w->canvas()->draw(); });
    const QString path = dir + QStringLiteral("/bench.vlmfig");
    const double save = ms([&] { w->exportvlmfigAs(path); });
    // A second window, made before the clock starts, takes the figure read from the file. Opening
    // the file is part of the read time.
    Fig2DCore *back = new Fig2DCore;
    const double load = ms([&] {
        const h5::File hf = h5::File::open(path);
        back->loadfig(hf, hf.root().group(QStringLiteral("bench")));
    });
    std::printf("%-6s %d x %zu points: create+register %.0f ms, first draw %.0f ms, on screen %.0f ms; "
                "figure file write %.0f ms, read %.0f ms\n",
                what, k, n, create, draw, create + draw, save, load);
    // Both windows are told to skip the confirmation before they are closed, and the remaining
    // events are handled before the next kind starts.
    w->closewithoutconfirm = true;
    w->close();
    back->closewithoutconfirm = true;
    back->close();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const size_t n = argc > 1 ? size_t(std::atoll(argv[1])) : 1000000;
    const int k = argc > 2 ? std::atoi(argv[2]) : 8;
    // Done once before the first run, so that the line kinds are known by the time a figure file
    // is read back.
    registerlinekinds(artistobj());
    // Must outlive the runs, which all write the same file name in it. The directory and its
    // contents are removed when main() returns.
    QTemporaryDir dir;
    const QString only = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
    // Without a third argument all three kinds run, one after the other; a word other than these
    // three runs none.
    if (only.isEmpty() || only == u"lines") run("lines", n, k, Kind::Line, dir.path());
    if (only.isEmpty() || only == u"bands") run("bands", n, k, Kind::Band, dir.path());
    if (only.isEmpty() || only == u"stems") run("stems", n, k, Kind::Stem, dir.path());
    return 0;
}
