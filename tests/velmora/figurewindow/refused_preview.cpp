// Renders a figure window reopened from a figure file whose note, reference line and
// span hold stored records the drawing refuses, for looking at it (under xvfb-run):
// refused_preview <out-prefix> [--chinese] [--dark] writes <prefix>_reopened.png.
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/base/figurefile.h"
#include "velmora/ui/stylesheet/theme.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>

using namespace velmora;
using namespace velmora::vlmfig;

// Works in three stages on one temporary figure file: build a window and export it, overwrite
// three stored records in the file, then load it into a second window and save a picture of that.
// Without an output prefix it returns 2 before any window is made.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The prefix has to come first, since args[0] is used for the output name whatever it holds;
    // the flags may follow in either order.
    if (args.isEmpty()) return 2;
    QTranslator zh;
    // Done before the first window exists, so text translated while a window is being built
    // already goes through the translator. If the load fails, the interface stays untranslated.
    if (args.contains(QStringLiteral("--chinese")) && zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
    if (args.contains(QStringLiteral("--dark"))) vlmtheme().style = QStringLiteral("dark");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.vlmfig"));
    {
        auto *w = new Fig2DCore;
        w->setWindowTitle(QStringLiteral("Graph1"));
        w->setgrid(1, 2);
        for (int c = 0; c < 2; ++c) {
            // Row and column spans are given as start and end: ax0 covers columns 0 to 1 and ax1
            // columns 1 to 2 of the single row.
            plot::Axes *ax = w->addsubplot(QStringLiteral("ax%1").arg(c), 0, 1, c, c + 1);
            ax->plot({0, 1, 2, 3, 4}, {0, 1, 4, 9, 16}, {}, {});
        }
        w->addtext(Record{{"model", "annotation"}, {"value", Record{{"text", "Peak"}, {"xy", List{0.25, 0.7}}, {"color", "black"}}}},
                   QStringLiteral("ax0"));
        w->addinfline(Record{{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}, {"color", "C3"}}, QStringLiteral("ax1"));
        w->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 1.5}, {"ymin", 0.0}, {"ymax", 1.0}}, QStringLiteral("ax1"));
        w->exportvlmfigAs(path);
        w->closewithoutconfirm = true;
        w->close();
    }
    {
        // The stored records made ones the drawing refuses.
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group fg = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front());
        // Edits one element's record by reading, changing and writing back. The nested records are
        // copies, so fn's change reaches the file only because parm is put back into info and info
        // is written out whole.
        auto spoil = [&](const QString &ax, const QString &el, const std::function<void(Record &)> &fn) {
            const h5::Group g = fg.group(ax).group(el);
            Record info = g.attrs().readValue(QStringLiteral("artistinfo")).toRecord();
            Record parm = info.at(QStringLiteral("plotparm")).toRecord();
            fn(parm);
            info.insert(QStringLiteral("plotparm"), parm);
            g.attrs().writeJson(QStringLiteral("artistinfo"), info);
        };
        // The element names here are literals and must match the names the window gave when the
        // elements were added above.
        spoil(QStringLiteral("ax0"), QStringLiteral("note0"), [](Record &p) {
            Record v = p.at(QStringLiteral("value")).toRecord();
            v.insert(QStringLiteral("fontdict"), Record{{QStringLiteral("size"), QStringLiteral("huge")}});
            p.insert(QStringLiteral("value"), v);
        });
        // A number gives way to a word: pos goes from 2.0 to "left", and below, xmax from 1.5 to
        // "end" while xmin stays 1.0.
        spoil(QStringLiteral("ax1"), QStringLiteral("infline1"), [](Record &p) { p.insert(QStringLiteral("pos"), QStringLiteral("left")); });
        spoil(QStringLiteral("ax1"), QStringLiteral("infspan1"), [](Record &p) { p.insert(QStringLiteral("xmax"), QStringLiteral("end")); });
    }
    const h5::File hf = h5::File::open(path);
    auto *w = new Fig2DCore;
    w->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
    w->setWindowTitle(QStringLiteral("Graph1"));
    if (args.contains(QStringLiteral("--dark"))) w->setStyleSheet(vlmtheme().readstyle());
    for (const QString &r : w->loadrefusals()) std::fprintf(stderr, "%s\n", qPrintable(r));
    w->expandall();
    w->resize(820, 560);
    w->show();
    // No event loop runs here, so the events from showing and resizing are handled by hand before
    // the window is grabbed.
    app.processEvents();
    w->canvas()->repaint();
    app.processEvents();
    w->grab().save(args[0] + QStringLiteral("_reopened.png"));
    w->closewithoutconfirm = true;
    w->close();
    app.processEvents();
    return 0;
}
