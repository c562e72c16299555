// Draws the spectrum window for looking at it (xvfb-run -a or the offscreen platform):
// spectrum_preview <out.png> [--chinese] [--line] [--theme <name>]
// A main window opens a spectrum item of three frames of 100 rows x 400 columns
// (Raman-like peaks on a slope) with the background region on; the picture is the main
// window, <out>-dialog.png the "Extract Spectrum" dialog, <out>-opening.png the progress
// dialog of the opening of a large item.
#include "velmora/velmoragui.h"
#include "velmora/widget/vlmspewidget/specdatakit.h"
#include "velmora/widget/vlmspewidget/specdataviewer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <cmath>

using namespace velmora;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return 2;
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    if (args.contains(QStringLiteral("--chinese"))) w._toChinese();
    // --theme <name>: the theme entry of that name is chosen, as from the menu.
    if (const qsizetype t = args.indexOf(QStringLiteral("--theme")); t >= 0 && t + 1 < args.size())
        for (QAction *entry : w.themeGroup->actions())
            if (entry->data().toString() == args[t + 1] && !entry->isChecked()) entry->trigger();

    constexpr int rows = 100, cols = 400;
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("cell.spe")}});
    std::vector<double> wl;
    for (int c = 0; c < cols; ++c) wl.push_back(780 + 0.12 * c);
    for (int f = 0; f < 3; ++f) {
        std::vector<double> v;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const double band = std::exp(-std::pow((r - 40.0) / 12, 2));
                const double peaks = 900 * std::exp(-std::pow((c - 120.0) / 4, 2)) + 500 * std::exp(-std::pow((c - 260.0 - 5 * f) / 6, 2));
                v.push_back(200 + 0.3 * c + band * peaks + 20 * std::sin(r * 0.7 + c * 1.3));
            }
        Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), cols}, {QStringLiteral("xBinning"), 1}};
        VlmROI roi(NdArray::fromVector(v, {size_t(rows), size_t(cols)}), info);
        roi.setWavelength(NdArray::fromVector(wl));
        RegionMap regions;
        regions.insert(QStringLiteral("roi0"), std::move(roi));
        item->insert(QStringLiteral("frame%1").arg(f), VlmSpeFrame(std::move(regions), QStringLiteral("frame%1").arg(f)));
    }
    w.treeWidget_PE->setCurrentItem(w.treeRoot.value(QStringLiteral("Folder1")).subtree.value(QStringLiteral("Data")));
    w.vlmmodel->addDataItem(item, QStringLiteral("cell"));
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("cell"), std::nullopt};
    w.window()->resize(1400, 900);
    w.window()->show();
    w.openItemWindow(path);
    auto *viewer = dynamic_cast<SpecDataViewer *>(w.windows().widgetOf(w.windows().window(path)));
    if (!viewer) return 1;
    w.windows().subWindowOf(viewer)->resize(1000, 720);
    if (args.contains(QStringLiteral("--line"))) viewer->imv->rbt_lineroi->setChecked(true);
    viewer->imv->roi->setState(RoiState{QPointF(0, 30), QSizeF(400, 20), viewer->imv->roi->state().angle});
    viewer->imv->cbt_rfroi->setChecked(true);
    viewer->imv->rfoffset->setValue(20);
    QTest::qWait(300);
    viewer->imv->update_crosshair(QPointF(viewer->imv->linechart->xAxis->coordToPixel(120), 50));
    QTest::qWait(300);
    w.window()->grab().save(args[0]);
    CrossSectionTool tool(viewer);
    tool.show();
    QTest::qWait(200);
    QString dialog = args[0];
    dialog.replace(QStringLiteral(".png"), QStringLiteral("-dialog.png"));
    tool.grab().save(dialog);

    // The opening of a large item (every item counts as large here): the copy waits
    // until the dialog is drawn, then the dialog is cancelled.
    SpecDataViewer opening(w.window());
    opening.longCopyBytes = 0;
    const auto run = opening.runLong;
    opening.runLong = [&](const QString &label, qint64 frames, const auto &work) {
        return run(label, frames, [&](const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) {
            while (!stop.load()) QThread::msleep(5);
            work(stop, done);
        });
    };
    QString progress = args[0];
    progress.replace(QStringLiteral(".png"), QStringLiteral("-opening.png"));
    QTimer::singleShot(300, [&] {
        if (auto *d = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget())) {
            d->grab().save(progress);
            for (QPushButton *b : d->findChildren<QPushButton *>()) b->click();
        }
    });
    try {
        opening.setmodel(item);
    } catch (const OpenCancelled &) {
    }
    return 0;
}
