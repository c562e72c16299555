/*
 * Builds a shown figure window with two 3-D axes side by side and gives tests typed pointers to
 * both, with a temporary folder for files. The window is a member, so it exists before SetUp
 * registers the element kinds, and the axes pointers are read from it in member order.
 */
#pragma once
// A figure window of two 3-D axes ("ax0", "ax1") for the 3-D element tests, and the
// figure file written and read back.
#include "distfixture.h"

#include "velmora/apps/visualization/vlmfig/figureobjsets.h"

#include "plot/axes3d.h"
#include "plot/gridspec.h"

namespace velmora::vlmfig::test {

inline Fig2DCore *empty3dFigure()
{
    auto *w = new Fig2DCore;
    w->tag.insert(QStringLiteral("figtype"), QStringLiteral("Surface3D"));
    w->setWindowTitle(QStringLiteral("figure3d"));
    std::shared_ptr<plot::GridSpec> gs = w->setgrid(1, 2);
    for (int c = 0; c < 2; ++c) {
        plot::Axes *ax = w->fig()->add_subplot((*gs)(0, c), Record{{QStringLiteral("projection"), QStringLiteral("3d")}});
        w->addaxs(ax, QStringLiteral("ax%1").arg(c), QStringLiteral("3d"),
                  Record{{QStringLiteral("row"), List{0, 0}}, {QStringLiteral("col"), List{c, c}}});
    }
    w->resize(900, 500);
    w->show();
    return w;
}

struct Fig3d : ::testing::Test {
    void SetUp() override { registerElementKinds(); }
    WindowGuard w{empty3dFigure()};
    plot::Axes3D *ax0 = dynamic_cast<plot::Axes3D *>(w->setupio().axes("ax0"));
    plot::Axes3D *ax1 = dynamic_cast<plot::Axes3D *>(w->setupio().axes("ax1"));
    velmora::test::TempDir dir;

    template <class E>
    std::shared_ptr<E> reopened(std::unique_ptr<WindowGuard> &into, const QString &name, const QString &ax = "ax0")
    {
        // The reopened window is parked with the caller because the returned element is drawn in
        // it. Keep it while using the element.
        into = std::make_unique<WindowGuard>(roundTrip(*w, dir));
        return std::dynamic_pointer_cast<E>((*into)->element(ax, name));
    }
};

} // namespace velmora::vlmfig::test
