// bench_piecolours: the pie's editor (the wedge colour rows, the label fonts and
// colours) built for a pie of n wedges, filled from its record and shown offscreen,
// the time from the editor's making to its first paint. Prints the best of `runs`
// for each size.
//
//     bench_piecolours [runs] [n ...]        (default 3; 1000 5000 20000)
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmora;
using namespace velmora::figureeditwidget;

namespace {

// The label font record is built once and stored under both texts and autotexts, so only the wedge
// colour list grows with n.
Record pieRecord(int n)
{
    List colours;
    const char *cycle[] = {"#1f77b4ff", "#ff7f0eff", "#2ca02cff", "#d62728ff", "#9467bdff", "tab:brown", "C6"};
    // The seven entries repeat in order, hex strings and colour names mixed: wedge 9 takes index 9
    // % 7 = 2, "#2ca02cff".
    for (int i = 0; i < n; ++i) colours.push_back(QString::fromLatin1(cycle[i % 7]));
    const Record text{{QStringLiteral("color"), QStringLiteral("#000000ff")},
                      {QStringLiteral("fontname"), QStringLiteral("DejaVu Sans")},
                      {QStringLiteral("fontstyle"), QStringLiteral("normal")},
                      {QStringLiteral("fontweight"), QStringLiteral("normal")},
                      {QStringLiteral("fontsize"), 10}};
    return Record{{QStringLiteral("wedges"), Record{{QStringLiteral("color"), colours}}},
                  {QStringLiteral("texts"), text},
                  {QStringLiteral("autotexts"), text}};
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed; this replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the floor of 1 still lets one run fill in
    // the minima.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    // Sizes start at the second argument, so "5 2000" means five runs of 2000 wedges.
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 5000, 20000};
    for (const int n : sizes) {
        const Record record = pieRecord(n);
        double best = 1e300, bestBuild = 1e300;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            auto *editor = new PieEditor(record);
            editor->writesetting();
            // Read from the timer without restarting it, so the later reading includes this share.
            const double build = double(t.nsecsElapsed()) * 1e-9;
            editor->resize(420, 360);
            editor->show();
            // Renders the widget into a pixmap before returning, which puts the painting inside
            // the timed span.
            editor->grab();
            QApplication::processEvents();
            best = std::min(best, double(t.nsecsElapsed()) * 1e-9);
            // The two minima are kept separately and may come from different runs.
            bestBuild = std::min(bestBuild, build);
            // Compared after both readings, so its cost is not counted; a mismatch is printed but
            // leaves the exit status at 0.
            if (editor->wedgecolor->colors() != record.at(QStringLiteral("wedges")).toRecord().at(QStringLiteral("color")).toList())
                std::printf("n=%d: the rows do not read back the record's colours\n", n);
            delete editor;
        }
        std::printf("n=%-7d made and filled %.3f s, shown and painted %.3f s\n", n, bestBuild, best);
    }
    return 0;
}
