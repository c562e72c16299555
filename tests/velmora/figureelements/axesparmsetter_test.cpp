// The axes settings dialog: a double-click on an axes node that holds elements opens
// it over the axes' record; Apply and OK hand the edited record to the setup model,
// Cancel hands nothing; records the editor or the model refuse change nothing and are said.
#include "elementfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "core/errors.h"
#include "plot/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::AxesEdit;
using figureeditwidget::AxesParmSetter;

// Double-clicks the node of the axes and returns the axes dialog that opened, if any.
AxesParmSetter *doubleClickAxes(Fig2DCore &w, const QString &ax)
{
    w.expandall();
    QTreeWidgetItem *item = w.mapobjtoitem(ax);
    EXPECT_TRUE(item);
    if (!item) return nullptr;
    w.figtree->setCurrentItem(item);
    const QRect r = w.figtree->visualItemRect(item);
    QTest::mouseClick(w.figtree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.figtree->viewport(), Qt::LeftButton, {}, r.center());
    return w.axediter;
}

// The text of the message box that the next modal loop shows, which is then closed.
struct SaidText {
    SaidText()
    {
        QTimer::singleShot(0, [this] {
            if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = m->text();
                m->close();
            }
        });
    }
    QString text;
};

struct AxesSetter : ::testing::Test {
    void SetUp() override
    {
        registerlinekinds(artistobj());
        auto el = std::make_shared<VlmLine2d>("line0", makeXYData({0, 1, 2, 3}, {1, 3, 2, 5}), ax0);
        el->create();
        w->addartist(ax0, el);
        ax0->set_xlim(0, 3);
    }
    WindowGuard w{emptyFigure("axes")};
    plot::Axes *ax0 = w->setupio().axes("ax0");
};

TEST_F(AxesSetter, ApplyAndOkHandTheEditedRecordToTheModel)
{
    ax0->set_xlim(0, 2);   // a zoom after the record was stored: the dialog shows it
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    QPointer<AxesParmSetter> alive(d);
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(d->axobname, "ax0");
    AxesEdit *e = d->setwidget;
    EXPECT_EQ(e->objectName(), "ax0");
    EXPECT_EQ(e->xlimmin->text(), "0.0");
    EXPECT_EQ(e->xlimmax->text(), "2.0");
    EXPECT_TRUE(e->checkBox_spTop->isChecked());
    EXPECT_FALSE(e->tabWidget->isTabEnabled(3));   // no z axis
    EXPECT_TRUE(e->tabWidget->isTabEnabled(1));

    const Record stored = w->setupio().axesparm("ax0").toRecord();
    const Record read = d->readsetting();
    EXPECT_EQ(read.keys(), (QStringList{"faceparm", "xaxisparm", "yaxisparm"}));
    // Unchanged, the editor gives back the stored record but the tick-label prefix and
    // suffix, which it does not edit.
    for (const QString &k : read.keys()) {
        Record st = stored.at(k).toRecord();
        for (const char *extra : {"prefix_xtl", "suffix_xtl", "prefix_ytl", "suffix_ytl"}) st.remove(extra);
        EXPECT_EQ(read.at(k).toRecord(), st) << k.toStdString();
    }

    QSignalSpy spy(d, &AxesParmSetter::parmSignal);
    e->axtitleEdit->setText("Current");
    e->xlabeledit->setText("Time/s");
    e->xlimmax->setText("5");
    e->ytickpos->setCurrentIndex(1);   // "right"
    e->checkBox_spTop->setChecked(false);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), "ax0");
    EXPECT_EQ(ax0->get_title(), "Current");
    EXPECT_EQ(ax0->get_xlabel(), "Time/s");
    EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>{0, 5}));
    EXPECT_EQ(ax0->yaxis->get_ticks_position(), "right");
    EXPECT_FALSE(ax0->spines["top"]->get_visible());
    const Record now = w->setupio().axesparm("ax0").toRecord();
    EXPECT_EQ(now.at("faceparm").toRecord().at("title"), Value("Current"));
    EXPECT_EQ(now.at("type"), stored.at("type"));   // the kind of the axes stays
    EXPECT_TRUE(d->isVisible());

    // The swap button reverses the axis.
    e->pbt_reverseX->click();
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>{5, 0}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(AxesSetter, RefusedRecordsChangeNothingAndAreSaid)
{
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    QSignalSpy spy(d, &AxesParmSetter::parmSignal);
    const Record before = w->setupio().axesparm("ax0").toRecord();

    // A limit that is no number: the editor says so, nothing is emitted, the dialog stays.
    d->setwidget->xlimmin->setText("abc");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(d->isVisible());
    auto *box = d->findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains("'abc' is not a number")) << box->text().toStdString();
    box->close();

    // Limits a log axis cannot take: the model refuses the whole record.
    d->setwidget->xlimmin->setText("-1");
    Record parm = d->readsetting();
    Record x = parm.at("xaxisparm").toRecord();
    x.insert("xlocator", "LogLocator");
    x.insert("xlctvalue", Record{{"base", 10}, {"numticks", 5}});
    parm.insert("xaxisparm", x);
    d->setwidget->axtitleEdit->setText("never");
    SaidText said;
    emit d->parmSignal(parm, "ax0");
    EXPECT_TRUE(said.text.contains("xaxisparm['xlim']")) << said.text.toStdString();
    EXPECT_EQ(ax0->get_xscale(), "linear");
    EXPECT_EQ(ax0->get_title(), "");
    EXPECT_EQ(w->setupio().axesparm("ax0").toRecord(), before);

    // Cancel hands nothing over.
    QPointer<AxesParmSetter> alive(d);
    QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);   // only the emission above
    EXPECT_EQ(ax0->get_title(), "");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(AxesSetter, AnAxesWithoutElementsOpensTheCanvasSetter)
{
    EXPECT_FALSE(doubleClickAxes(*w, "ax1"));
    ASSERT_TRUE(w->canvasditer);
    w->canvasditer->close();
}

TEST(AxesEditor, TabsFollowThePartsOfTheRecord)
{
    const Record sub{{"title", "t"}};
    AxesEdit e(Record{{"faceparm", Value()}, {"yaxisparm", Record{}}, {"type", "default"}}, "ax3");
    EXPECT_FALSE(e.hasface);
    EXPECT_FALSE(e.hasxaxis);
    EXPECT_TRUE(e.hasyaxis);
    EXPECT_FALSE(e.tabWidget->isTabEnabled(0));
    EXPECT_TRUE(e.tabWidget->isTabEnabled(2));
    // An empty part is filled by direct look-up: the first key it lacks is named.
    try {
        e.writesetting();
        ADD_FAILURE() << "filled";
    } catch (const KeyError &err) {
        EXPECT_EQ(err.message(), "'ylabel'");
    }
    AxesEdit none(Record{});
    EXPECT_EQ(none.readsetting(), Record{});
}

} // namespace
} // namespace velmora::vlmfig::test
