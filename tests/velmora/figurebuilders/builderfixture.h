#pragma once
// Columns, role records and the figure-file round trip of the builder tests.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::vlmfig::test {

inline VlmSeriers col(std::vector<double> v, const QString &name, const QString &unit = QString(),
                      const QString &role = QStringLiteral("Y"))
{
    return VlmSeriers(std::move(v), QStringList{name, role, unit, QStringLiteral("float64")});
}

// Closes the builder without asking when it goes.
template <class B>
struct Built {
    Built() : w(new B) { w->resize(800, 600); }
    ~Built()
    {
        if (w) {
            w->closewithoutconfirm = true;
            w->close();
        }
    }
    B *operator->() const { return w.data(); }
    B &operator*() const { return *w; }
    QPointer<B> w;
};

// The element registered under name on the axes axobname, as its class.
template <class E>
std::shared_ptr<E> elementAs(Fig2DCore &w, const QString &axobname, const QString &name)
{
    return std::dynamic_pointer_cast<E>(w.element(axobname, name));
}

inline QStringList axesNames(const Fig2DCore &w)
{
    QStringList out;
    for (const auto &[name, ax] : w.setupio().axs()) out << name;
    return out;
}

// Writes w as a figure file and reads it into a fresh builder of the same class;
// checks that nothing was left out and that axes, places, twins and element lists agree.
template <class B>
void reopen(B &w, Built<B> &into)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figure.vlmfig"));
    w.setWindowTitle(QStringLiteral("figure1"));
    w.exportvlmfig(path);
    const h5::File hf = h5::File::open(path);
    const QStringList groups = hf.root().childNames(h5::NodeKind::Group);
    ASSERT_EQ(groups.size(), 1);
    into->tag.insert(QStringLiteral("figtype"), w.tag.value(QStringLiteral("figtype")));
    const QStringList problems = into->loadfig(hf, hf.root().group(groups.at(0)));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    ASSERT_EQ(axesNames(w), axesNames(*into));
    for (size_t i = 0; i < w.setupio().axs().size(); ++i) {
        const auto &[name, ax] = w.setupio().axs()[i];
        plot::Axes *bax = into->setupio().axs()[i].second;
        EXPECT_EQ(w.setupio().gsindexing(ax), into->setupio().gsindexing(bax)) << name.toStdString();
        EXPECT_EQ(w.setupio().twinedax(ax), into->setupio().twinedax(bax)) << name.toStdString();
        EXPECT_EQ(w.setupio().ax_artistlist(name), into->setupio().ax_artistlist(name)) << name.toStdString();
        for (const QString &el : w.setupio().ax_artistlist(name))
            EXPECT_EQ(w.element(name, el)->plotparm(), into->element(name, el)->plotparm()) << el.toStdString();
    }
}

} // namespace velmora::vlmfig::test
