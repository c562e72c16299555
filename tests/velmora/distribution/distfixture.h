#pragma once
// What the distribution tests share: a figure window of two axes ("ax0", "ax1"), an
// element put on it, the figure file written and read back, the log lines a test
// provokes, and a double-click on an element's node that opens its settings dialog.
#include "elementfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

namespace velmora::vlmfig::test {

const double NaN = std::nan("");

// Catches the log lines written while it lives.
struct LogLines {
    LogLines() : previous(qInstallMessageHandler(&LogLines::handler)) { current() = this; }
    ~LogLines()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    bool contains(const QString &text) const
    {
        for (const QString &l : lines)
            if (l.contains(text)) return true;
        return false;
    }
    QStringList lines;

private:
    static LogLines *&current()
    {
        static LogLines *c = nullptr;
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (current()) current()->lines << msg;
    }
    QtMessageHandler previous;
};

struct DistFigure : ::testing::Test {
    void SetUp() override { registerDataElements(); }
    WindowGuard w{emptyFigure("dist")};
    plot::Axes *ax0 = w->setupio().axes("ax0");
    plot::Axes *ax1 = w->setupio().axes("ax1");
    velmora::test::TempDir dir;

    // The element of the name on ax0 of a window read back from w's figure file.
    template <class E>
    std::shared_ptr<E> reopened(std::unique_ptr<WindowGuard> &into, const QString &name, const QString &ax = "ax0")
    {
        into = std::make_unique<WindowGuard>(roundTrip(*w, dir));
        return std::dynamic_pointer_cast<E>((*into)->element(ax, name));
    }
};

// Double-clicks the element's node in the window's tree; the dialog that opened.
inline figureeditwidget::ArtistParmSetter *openByDoubleClick(Fig2DCore &w, const QString &ax, const QString &name)
{
    // Dialogs closed earlier are deleted later; let them go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.expandall();
    QTreeWidgetItem *item = w.mapobjtoitem(ax, name);
    EXPECT_TRUE(item);
    if (!item) return nullptr;
    w.figtree->setCurrentItem(item);
    const QRect r = w.figtree->visualItemRect(item);
    QTest::mouseClick(w.figtree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.figtree->viewport(), Qt::LeftButton, {}, r.center());
    const auto open = w.findChildren<figureeditwidget::ArtistParmSetter *>();
    EXPECT_FALSE(open.isEmpty());
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace velmora::vlmfig::test

// Readable failures of texts and records.
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
inline void PrintTo(const QStringList &s, std::ostream *os) { *os << s.join(u'|').toStdString(); }
namespace velmora {
inline void PrintTo(const Record &r, std::ostream *os) { *os << r.repr().toStdString(); }
inline void PrintTo(const Value &v, std::ostream *os) { *os << v.repr().toStdString(); }
inline void PrintTo(const List &l, std::ostream *os) { *os << Value(l).repr().toStdString(); }
} // namespace velmora
