/*
 * Draws density scatters, one pair to a grid cell, and holds the role lookup, column question and
 * density preparation that go with them. _plot gathers the pairs with their colour and size
 * columns, has prepareDensities do the computing, asks for the grid, then creates the elements.
 * Large inputs go to a worker thread while a nested event loop keeps the window responsive; a
 * shared progress object carries the count one way and the cancel flag the other.
 */
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"

#include "plot/figure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QInputDialog>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <climits>
#include <cmath>
#include <exception>

namespace velmora::vlmfig {

namespace {

std::optional<int> dialogColumns(QWidget *parent, int pairs)
{
    // No lower bound: 0 gives one axes, a negative count a grid the figure refuses.
    return PlotBuilder::columnCountDialog(parent, QCoreApplication::translate("Scatteringkde", "Set columns"),
                                          QCoreApplication::translate("Scatteringkde", "Enter colum num:"), pairs);
}

} // namespace

ColumnAsk &askColumns()
{
    // Handed out by reference, so assigning to it replaces the question for later calls; an empty
    // function makes setaxesgrid take 2 columns without asking.
    static ColumnAsk ask = dialogColumns;
    return ask;
}

std::pair<int, int> setaxesgrid(QWidget *parent, int n)
{
    if (n <= 1) return {std::max(n, 1), 1};
    const std::optional<int> asked = askColumns() ? askColumns()(parent, n) : std::nullopt;
    const int cols = asked.value_or(2);
    // Handled apart because the division below cannot take 0. Otherwise rows are rounded up: 5
    // axes in 2 columns give ceil(2.5) = 3 rows.
    if (cols == 0) return {1, 1};
    // A negative count gives a negative row count, which the grid refuses.
    return {int(std::ceil(double(n) / cols)), cols};
}

std::vector<ScatterKDEDataPtr> prepareDensities(QWidget *parent, const std::vector<ScatterKDEData> &inputs)
{
    size_t points = 0;   // points whose density is to be computed
    // Two inputs of 3000 points without colours count 6000 and go to the worker; if one brings its
    // own colours the count is 3000 and the work stays on this thread.
    for (const ScatterKDEData &in : inputs)
        if (!in.color) points += in.x.size();
    auto prepareAll = [&inputs] {
        std::vector<ScatterKDEDataPtr> out;
        for (const ScatterKDEData &in : inputs) out.push_back(preparedata(in));
        return out;
    };
    if (points < kDensityDialogPoints) return prepareAll();

    struct Outcome {
        std::vector<ScatterKDEDataPtr> prepared;
        std::exception_ptr error;
    };
    KdeProgress progress;
    QFutureWatcher<Outcome> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<Outcome>::finished, &loop, &QEventLoop::quit);
    QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : parent;
    QProgressDialog dialog(QCoreApplication::translate("Scatteringkde", "Computing the point densities..."),
                           QCoreApplication::translate("Scatteringkde", "Cancel"), 0, int(std::min<size_t>(points, INT_MAX)),
                           owner);
    dialog.setWindowTitle(QCoreApplication::translate("Scatteringkde", "Density scatter"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumWidth(360);
    // On reaching its maximum the dialog would otherwise reset and hide itself while the worker
    // may still be finishing.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&progress, &loop] {
        progress.cancel = true;
        loop.quit();
    });
    // The timer fires on the GUI thread, so the worker never touches the dialog. The clamp matters
    // when points exceeds INT_MAX, the largest maximum the dialog can hold.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&progress, &dialog] {
        dialog.setValue(int(std::min<size_t>(progress.done.load(), size_t(dialog.maximum()))));
    });
    // The worker reads the inputs and progress, both alive until it has finished.
    watcher.setFuture(QtConcurrent::run([&progress, &prepareAll] {
        Outcome o;
        try {
            const KdeProgressScope scope(&progress);
            o.prepared = prepareAll();
        } catch (...) {
            // Carried in the outcome and rethrown on the GUI thread, because QtConcurrent would
            // replace an exception not derived from QException with a QUnhandledException.
            o.error = std::current_exception();
        }
        return o;
    }));
    dialog.show();
    tick.start(100);
    if (!watcher.isFinished()) loop.exec();
    tick.stop();
    dialog.hide();
    // a cancelled worker stops at its next block of points
    watcher.waitForFinished();
    // Tested before the result, so Cancel wins even over a finished computation or an error the
    // worker caught.
    if (progress.cancel) throw Cancelled();
    Outcome o = watcher.result();
    if (o.error) std::rethrow_exception(o.error);
    return std::move(o.prepared);
}

const std::vector<VlmSeriers> *roleOf(const BuilderData &data, const QString &role)
{
    const RoleData *roles = std::get_if<RoleData>(&data);
    if (!roles) return nullptr;
    // The returned pointer leads into data and is valid no longer than it. A role present with an
    // empty list gives a non-null pointer, unlike an absent role.
    for (const auto &[key, columns] : *roles)
        if (key == role) return &columns;
    return nullptr;
}

Scatteringkde::Scatteringkde(QWidget *parent) : PlotBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/scdensity_blue.svg"), QStringLiteral("Scatteringkde"), false, QStringLiteral("ScatterKDE"));
}

void Scatteringkde::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    const std::vector<VlmSeriers> *colors = roleOf(data, QStringLiteral("color"));
    const std::vector<VlmSeriers> *sizes = roleOf(data, QStringLiteral("size"));
    // Every pair is prepared (and a density that cannot be estimated refused) before
    // anything is asked or drawn.
    std::vector<ScatterKDEData> inputs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        std::optional<std::vector<double>> c, s;
        if (colors && i < colors->size()) c = columnValues((*colors)[i], QStringLiteral("color"));
        if (sizes && i < sizes->size()) s = columnValues((*sizes)[i], QStringLiteral("size"));
        inputs.push_back(ScatterKDEData{pairs[i].x, pairs[i].y, std::move(c), std::move(s)});
    }
    const std::vector<ScatterKDEDataPtr> prepared = prepareDensities(this, inputs);
    const auto [rows, cols] = setaxesgrid(this, int(pairs.size()));
    setgrid(rows, cols);
    // An answer of 0 columns leaves a 1 x 1 grid, so of 5 pairs only the first is drawn, though
    // all were prepared.
    const size_t n = std::min(pairs.size(), size_t(rows * cols));
    for (size_t i = 0; i < n; ++i) {
        plot::Axes *ax = cellax(QStringLiteral("ax%1").arg(i), int(i) / cols, int(i) % cols);
        const XYPair &p = pairs[i];
        auto el = std::make_shared<VlmScatterKDE>(QStringLiteral("sckde0"), prepared[i], ax, QStringList{p.xname, p.yname},
                                                  QStringList{p.xunit, p.yunit});
        el->create();
        creatartist(ax, el);
        setupio().addaxparm(ax);
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
