#pragma once
// Figure windows to put data elements on (a 1 x 2 grid, axes "ax0" and "ax1", nothing
// drawn), a figure file written and read back into a new window, and a counter of the
// redraws a figure is asked for.
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "testutil.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {

inline Fig2DCore *emptyFigure(const QString &title = QStringLiteral("figure1"))
{
    auto *w = new Fig2DCore;
    w->tag.insert(QStringLiteral("figtype"), QStringLiteral("LineChart1ax"));
    w->setWindowTitle(title);
    w->setgrid(1, 2);
    for (int c = 0; c < 2; ++c) w->addsubplot(QStringLiteral("ax%1").arg(c), 0, 1, c, c + 1);
    w->resize(900, 600);
    w->show();
    return w;
}

// The window is closed without asking when the guard goes.
struct WindowGuard {
    explicit WindowGuard(Fig2DCore *w) : w(w) {}
    ~WindowGuard()
    {
        if (w) {
            w->closewithoutconfirm = true;
            w->close();
        }
    }
    Fig2DCore *operator->() const { return w.data(); }
    Fig2DCore &operator*() const { return *w; }
    QPointer<Fig2DCore> w;
};

// Writes the window's figure file into dir and reads it into a new window; the
// elements left out are in problems.
inline Fig2DCore *roundTrip(Fig2DCore &w, const velmora::test::TempDir &dir, QStringList *problems = nullptr)
{
    const QString path = dir.file(w.windowTitle() + QStringLiteral(".vlmfig"));
    EXPECT_EQ(w.exportvlmfigAs(path), path);
    const h5::File hf = h5::File::open(path);
    const QStringList groups = hf.root().childNames(h5::NodeKind::Group);
    EXPECT_EQ(groups.size(), 1);
    auto *b = new Fig2DCore;
    const QStringList p = b->loadfig(hf, hf.root().group(groups.value(0)));
    if (problems) *problems = p;
    else EXPECT_TRUE(p.isEmpty()) << p.join(QStringLiteral("; ")).toStdString();
    b->show();
    return b;
}

// Counts the redraws a figure is asked for (draw_idle).
struct RedrawCounter {
    explicit RedrawCounter(plot::Figure &fig)
    {
        fig.set_draw_idle_callback([this] { ++count; });
    }
    int count = 0;
};

} // namespace velmora::vlmfig::test
