#pragma once
// A figure window of a 1 x 2 grid (axes "ax0" and "ax1", a line on each) shown
// offscreen, and helpers that drive its canvas with the mouse at display points.
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItem>

#include <memory>

namespace velmora::vlmfig::test {

inline Fig2DCore *newFigure(const QString &title = QStringLiteral("figure1"))
{
    auto *w = new Fig2DCore;
    w->tag.insert(QStringLiteral("figtype"), QStringLiteral("Line"));
    w->setWindowTitle(title);
    w->setgrid(1, 2);
    for (int c = 0; c < 2; ++c) {
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax%1").arg(c), 0, 1, c, c + 1);
        ax->plot({0, 1, 2, 3}, {0, 1, 4, 9}, {}, {});
    }
    w->resize(900, 600);
    w->show();
    return w;
}

// The window is closed without asking when the guard goes.
struct FigureGuard {
    explicit FigureGuard(Fig2DCore *w) : w(w) {}
    ~FigureGuard()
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

// The widget position of a display point (pixels, origin bottom left).
inline QPoint at(Fig2DCore &w, double x, double y) { return w.canvas()->to_widget(QPointF(x, y)).toPoint(); }

inline QPoint atFraction(Fig2DCore &w, double fx, double fy)
{
    const plot::Bbox b = w.fig()->bbox();
    return at(w, fx * b.width(), fy * b.height());
}

inline QPoint atData(Fig2DCore &w, plot::Axes *ax, double x, double y)
{
    const plot::Point p = ax->transData()->transform(plot::Point{x, y});
    return at(w, p.x, p.y);
}

// Press, move in steps and release the left button.
inline void drag(QWidget *canvas, QPoint from, QPoint to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

// The pointer moved to p over the canvas (the axes under it becomes the current one).
inline void pointTo(Fig2DCore &w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, p, w.canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w.canvas(), &move);
}

// A double-click on the empty canvas, which opens the text dialog there; returns once
// the dialog was answered (answer it beforehand, answerNextDialog). With an axes name
// the pointer goes to that axes' empty top left corner first: an annotation goes to
// the axes under the pointer.
inline void doubleClickEmptyCanvas(Fig2DCore &w, const QString &axes = QString())
{
    QPoint p = atFraction(w, 0.5, 0.03);
    if (!axes.isEmpty()) {
        const plot::Point c = w.setupio().axes(axes)->transAxes()->transform(plot::Point{0.04, 0.96});
        p = at(w, c.x, c.y);
    }
    pointTo(w, p);
    QTest::mouseDClick(w.canvas(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}

inline QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList out;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *it, int depth) {
        out << QString(depth * 2, u' ') + it->text(0);
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return out;
}

inline Record noteRecord(double fx, double fy, const QString &text = QStringLiteral("Note"))
{
    return Record{{QStringLiteral("model"), QStringLiteral("annotation")},
                  {QStringLiteral("value"),
                   Record{{QStringLiteral("text"), text},
                          {QStringLiteral("xy"), List{fx, fy}},
                          {QStringLiteral("fontdict"), Record{{QStringLiteral("size"), 14}}},
                          {QStringLiteral("color"), QStringLiteral("black")}}}};
}

} // namespace velmora::vlmfig::test
