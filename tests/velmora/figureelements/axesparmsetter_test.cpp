// The axes settings dialog: a double-click on an axes node that holds elements opens
// it over the axes' record; Apply and OK hand the edited record to the setup model,
// Cancel hands nothing; records the editor or the model refuse change nothing, are said
// and keep the dialog open with its edits. Enter in a field of any setter dialog is OK;
// the wheel scrolls the axes form past its lists and number boxes.
#include "elementfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "core/errors.h"
#include "plot/axis.h"
#include "plot/figurecanvas.h"
#include "plot/text.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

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

// The texts of the warning boxes open over a dialog, which are then closed.
QStringList saidIn(QWidget *d)
{
    QStringList out;
    for (auto *box : d->findChildren<QMessageBox *>()) {
        if (!box->isVisible()) continue;
        out << box->text();
        box->close();
    }
    return out;
}

// Types text into a line edit as a user does: a click into it, everything selected.
void typeInto(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A turn of the mouse wheel over w, as the window system hands it over.
void turnWheel(QWidget *w, int steps)
{
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(w, &wheel);   // sendEvent would make it a synthetic one, which goes no further
}

// Puts a translator in place for one case (none: English) and takes it out after.
struct Language {
    QTranslator *tr;
    explicit Language(QTranslator *t) : tr(t) { if (tr) QCoreApplication::installTranslator(tr); }
    ~Language() { if (tr) QCoreApplication::removeTranslator(tr); }
    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;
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
    // suffix, which it does not edit, and the minor ticks' width, which it gives the
    // major ticks' width.
    for (const QString &k : read.keys()) {
        Record st = stored.at(k).toRecord();
        for (const char *extra : {"prefix_xtl", "suffix_xtl", "prefix_ytl", "suffix_ytl"}) st.remove(extra);
        for (const char *axis : {"xt", "yt"})
            if (st.contains(QStringLiteral("width_minor") + axis))
                st.insert(QStringLiteral("width_minor") + axis, st.at(QStringLiteral("width_major") + axis));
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

TEST_F(AxesSetter, TicksOnBothSidesStayThroughAnOkOfAnotherEdit)
{
    // Ticks on both sides, as a style with top and right ticks gives every axes: the
    // lists offer one side only, and an OK of a title edit took the top and right
    // ticks off.
    for (const char *side : {"both", "default"}) {
        SCOPED_TRACE(side);
        ax0->xaxis->set_ticks_position(side);
        ax0->yaxis->set_ticks_position(side);
        const QString shown = ax0->xaxis->get_ticks_position();
        w->setupio().addaxparm(ax0);
        AxesParmSetter *d = doubleClickAxes(*w, "ax0");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->setwidget->xtickpos->currentText(), shown);
        EXPECT_EQ(d->setwidget->ytickpos->currentText(), shown);
        typeInto(d->setwidget->axtitleEdit, side);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        EXPECT_EQ(ax0->get_title(), side);
        EXPECT_EQ(ax0->xaxis->get_ticks_position(), shown);
        EXPECT_EQ(ax0->yaxis->get_ticks_position(), shown);
        for (plot::Axis *a : {ax0->xaxis.get(), ax0->yaxis.get()}) {
            const plot::Tick *t = a->get_major_ticks().front();
            EXPECT_TRUE(t->tick1line->get_visible());
            EXPECT_TRUE(t->tick2line->get_visible());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AxesSetter, ALogAxisKeepsItsTicksThroughAnOkOfAnotherEdit)
{
    // An axes set to a log scale leaves its tick count to the axis ("auto"); the form's
    // count of 10 went out with any OK and the log ticks changed.
    auto el = std::make_shared<VlmLine2d>("wide", makeXYData({0, 1, 2, 3}, {1e-3, 1, 10, 1e4}), ax0);
    el->create();
    w->addartist(ax0, el);
    ax0->set_yscale("log");
    w->setupio().addaxparm(ax0);
    w->canvas()->draw();
    const std::vector<double> before = ax0->yaxis->get_majorticklocs();
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->setwidget->spinbox_yloglocator_numticks->text(), "auto");
    typeInto(d->setwidget->axtitleEdit, "log");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(ax0->get_title(), "log");
    w->canvas()->draw();
    EXPECT_EQ(ax0->yaxis->get_majorticklocs(), before);
    const Record y = w->setupio().axesparm("ax0").toRecord().at("yaxisparm").toRecord();
    EXPECT_EQ(y.at("ylctvalue").toRecord().at("numticks"), Value("auto"));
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
    emit d->parmSignal(parm, "ax0");
    const QStringList said = saidIn(d);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains("xaxisparm['xlim']")) << said.front().toStdString();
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

// A limit a log axis cannot take, sent with OK: said in the dialog, which stays open
// with every edit in it; put right, OK applies them all and closes.
TEST_F(AxesSetter, ARefusedOkKeepsTheDialogOpenWithItsEdits)
{
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    QPointer<AxesParmSetter> alive(d);
    const Record before = w->setupio().axesparm("ax0").toRecord();
    AxesEdit *e = d->setwidget;
    e->axtitleEdit->setText("Current");
    e->ymajorlocator->setCurrentText("LogLocator");
    e->ylimmin->setText("-1");
    e->ylimmax->setText("10");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(d->isVisible());
    const QStringList said = saidIn(d);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains("ylim")) << said.front().toStdString();
    EXPECT_EQ(e->axtitleEdit->text(), "Current");
    EXPECT_EQ(e->ymajorlocator->currentText(), "LogLocator");
    EXPECT_EQ(e->ylimmin->text(), "-1");
    EXPECT_EQ(ax0->get_title(), "");
    EXPECT_EQ(ax0->get_yscale(), "linear");
    EXPECT_EQ(w->setupio().axesparm("ax0").toRecord(), before);

    e->ylimmin->setText("0.5");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(ax0->get_title(), "Current");
    EXPECT_EQ(ax0->get_yscale(), "log");
    EXPECT_EQ(ax0->get_ylim(), (std::pair<double, double>{0.5, 10}));
}

// "FixedLocator" chosen for an axis whose ticks are automatic hands over no tick
// positions: OK and Apply say so in words and apply nothing, and the dialog stays open
// with every edit; another locator is then taken with the edits.
TEST_F(AxesSetter, FixedTicksChosenForAnAutomaticAxisAreRefusedInWords)
{
    struct Case {
        const char *axis;
        QComboBox *AxesEdit::*locator;
        bool ok;             // OK, else Apply
        bool chinese;        // said with the Chinese translation installed
        const char *starts;  // what the box begins with (%1: the axis)
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const Case &c : {Case{"x", &AxesEdit::xmajorlocator, true, false, "The %1 axis has automatic ticks"},
                          Case{"y", &AxesEdit::ymajorlocator, false, false, "The %1 axis has automatic ticks"},
                          Case{"x", &AxesEdit::xmajorlocator, true, true, "%1 轴的刻度是自动的"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.axis, c.starts).toStdString());
        const Language language(c.chinese ? &zh : nullptr);
        AxesParmSetter *d = doubleClickAxes(*w, "ax0");
        ASSERT_TRUE(d);
        QPointer<AxesParmSetter> alive(d);
        QSignalSpy spy(d, &AxesParmSetter::parmSignal);
        const Record before = w->setupio().axesparm("ax0").toRecord();
        AxesEdit *e = d->setwidget;
        const QString title = QStringLiteral("Fixed %1").arg(c.axis);
        e->axtitleEdit->setText(title);
        (e->*c.locator)->setCurrentText("FixedLocator");
        QTest::mouseClick(c.ok ? d->bt_ok : d->bt_apply, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(alive);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().startsWith(QString::fromUtf8(c.starts).arg(c.axis))) << said.front().toStdString();
        EXPECT_FALSE(said.front().contains("KeyError")) << said.front().toStdString();
        EXPECT_EQ(e->axtitleEdit->text(), title);
        EXPECT_EQ((e->*c.locator)->currentText(), "FixedLocator");
        EXPECT_NE(ax0->get_title(), title);
        EXPECT_EQ(w->setupio().axesparm("ax0").toRecord(), before);

        (e->*c.locator)->setCurrentText("AutoLocator");
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
        EXPECT_EQ(ax0->get_title(), title);
        EXPECT_EQ(w->setupio().axesparm("ax0").toRecord().at(QStringLiteral("%1axisparm").arg(c.axis)).toRecord().at(
                      QStringLiteral("%1locator").arg(c.axis)),
                  Value("AutoLocator"));
    }
}

// A major tick count of 0 where the locator needs at least one (MaxNLocator's intervals
// on the y tab, whose box goes down to 0; LogLocator's ticks) is refused in words, in
// English and Chinese, by OK, Apply and "Apply to all axes": nothing is applied and the
// dialog keeps its edits. A count of 1 is then taken, with the minor count at its 0.
TEST_F(AxesSetter, AZeroTickCountIsRefusedInWords)
{
    enum class Press { Ok, Apply, ApplyAll };
    struct Case {
        const char *axis;
        QComboBox *AxesEdit::*locator;
        const char *kind;
        QSpinBox *AxesEdit::*count;
        Press press;
        bool chinese;
        const char *starts;              // %1: the axis
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    const char *majorEn = "The %1 axis's major ticks need a count of at least 1";
    int round = 0;
    for (const Case &c : {Case{"y", &AxesEdit::ymajorlocator, "MaxNLocator", &AxesEdit::spinBox_ymaxlocator_nbins, Press::Ok, false, majorEn},
                          Case{"y", &AxesEdit::ymajorlocator, "MaxNLocator", &AxesEdit::spinBox_ymaxlocator_nbins, Press::Apply, true, "%1 轴的主刻度数至少为 1"},
                          Case{"y", &AxesEdit::ymajorlocator, "MaxNLocator", &AxesEdit::spinBox_ymaxlocator_nbins, Press::ApplyAll, false, majorEn},
                          Case{"y", &AxesEdit::ymajorlocator, "LogLocator", &AxesEdit::spinbox_yloglocator_numticks, Press::Ok, false, majorEn}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.axis, c.kind, c.starts).toStdString());
        const Language language(c.chinese ? &zh : nullptr);
        AxesParmSetter *d = doubleClickAxes(*w, "ax0");
        ASSERT_TRUE(d);
        QPointer<AxesParmSetter> alive(d);
        const Record before = w->setupio().axesparm("ax0").toRecord();
        AxesEdit *e = d->setwidget;
        const QString title = QStringLiteral("Zero %1 %2").arg(c.axis).arg(++round);
        e->axtitleEdit->setText(title);
        (e->*c.locator)->setCurrentText(c.kind);
        QSpinBox *count = e->*c.count;
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, "0");
        ASSERT_EQ(count->value(), 0);
        QPushButton *button = c.press == Press::Ok ? d->bt_ok : c.press == Press::Apply ? d->bt_apply : e->applyaxset;
        // The window's own warning waits for its answer: it is read and closed from a timer.
        QStringList said;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                said << m->text();
                m->close();
            }
        });
        closer.start(20);
        QTest::mouseClick(button, Qt::LeftButton);
        closer.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(d->isVisible());
        said << saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().startsWith(QString::fromUtf8(c.starts).arg(c.axis))) << said.front().toStdString();
        EXPECT_FALSE(said.front().contains("Error")) << said.front().toStdString();
        EXPECT_EQ(e->axtitleEdit->text(), title);
        EXPECT_EQ(count->value(), 0);
        EXPECT_NE(ax0->get_title(), title);
        EXPECT_EQ(w->setupio().axesparm("ax0").toRecord(), before);

        count->setValue(1);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive) << (alive ? saidIn(d).join("|").toStdString() : std::string());
        EXPECT_EQ(ax0->get_title(), title);
        if (alive) d->close();
    }
}

// A title or axis label in math text the parser cannot read is refused with its reason
// and the dialog keeps it: taken, it left the figure window blank at every later
// drawing, also once saved and reopened.
TEST_F(AxesSetter, ATitleOrLabelThatCannotBeDrawnIsRefused)
{
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    QPointer<AxesParmSetter> alive(d);
    const Record before = w->setupio().axesparm("ax0").toRecord();
    d->setwidget->axtitleEdit->setText("$\\frac{1$");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    QStringList said = saidIn(d);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains("cannot be drawn")) << said.front().toStdString();
    EXPECT_EQ(d->setwidget->axtitleEdit->text(), "$\\frac{1$");
    EXPECT_EQ(w->setupio().axesparm("ax0").toRecord(), before);

    d->setwidget->axtitleEdit->setText("$I_{max}$ of the trace");
    Record parm = d->readsetting();
    Record x = parm.at("xaxisparm").toRecord();
    x.insert("xlabel", "$x^$");
    parm.insert("xaxisparm", x);
    emit d->parmSignal(parm, "ax0");
    said = saidIn(d);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains("'$x^$'")) << said.front().toStdString();
    EXPECT_EQ(ax0->get_title(), "");

    QTest::mouseClick(d->bt_ok, Qt::LeftButton);   // math that parses is taken
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(ax0->get_title(), "$I_{max}$ of the trace");
    EXPECT_FALSE(w->fig()->render_image().isNull());   // the figure still draws
}

// The canvas dialog alike: a figure width of 0 is refused, the dialog keeps its edits.
TEST_F(AxesSetter, ARefusedCanvasOkKeepsTheDialogOpenWithItsEdits)
{
    EXPECT_FALSE(doubleClickAxes(*w, "ax1"));
    QPointer<figureeditwidget::CanvasParmSetter> d = w->canvasditer;
    ASSERT_TRUE(d);
    d->setwidget->suptitleedit->setText("Run 4");
    d->setwidget->figwidth->setValue(0);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    const QStringList said = saidIn(d);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().startsWith("The width and the height of the figure must each be larger than 0 cm"))
        << said.front().toStdString();
    EXPECT_EQ(d->setwidget->suptitleedit->text(), "Run 4");
    d->setwidget->figwidth->setValue(12);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d);
    EXPECT_EQ(w->setupio().figureparam().at("suptitle").toRecord().at("label"), Value("Run 4"));
}

// A symmetrical-log axis whose linear range is 0 ("SymmetricalLogLocator" chosen alone
// keeps its box at 0.00), or a log base of 1 or 0, is refused in words, in English and
// Chinese. Nothing is applied, the edits stay; the range or base put right is taken.
TEST_F(AxesSetter, ASymlogRangeOfZeroOrALogBaseOfOneIsRefusedInWords)
{
    struct Case {
        const char *kind;
        bool y;
        bool chinese;
        const char *starts;
        std::function<void(AxesEdit *)> mend;
        const char *scale;
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    const std::vector<Case> cases{
        {"SymmetricalLogLocator", true, false,
         "The y axis's \"SymmetricalLogLocator\" needs a linear range around 0 (linthresh) larger than 0, not 0.0.",
         [](AxesEdit *e) { e->spinbox_ysymloglocator_linthresh->setValue(0.5); }, "symlog"},
        {"SymmetricalLogLocator", false, true, "x 轴的“SymmetricalLogLocator”需要大于 0 的 0 附近线性范围（linthresh），而不是 0.0。",
         [](AxesEdit *e) { e->spinbox_xsymloglocator_linthresh->setValue(1); }, "symlog"},
        {"LogLocator", true, false, "The y axis's \"LogLocator\" needs a base larger than 1, not 1.", nullptr, "log"},
        {"SymmetricalLogLocator", true, true, "y 轴的“SymmetricalLogLocator”需要大于 1 的底数，而不是 0。", nullptr, "symlog"}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.starts);
        const Language language(c.chinese ? &zh : nullptr);
        AxesParmSetter *d = doubleClickAxes(*w, "ax0");
        ASSERT_TRUE(d);
        QPointer<AxesParmSetter> alive(d);
        const Record before = w->setupio().axesparm("ax0").toRecord();
        AxesEdit *e = d->setwidget;
        const QString title = QStringLiteral("Log %1").arg(++round);
        e->axtitleEdit->setText(title);
        (c.y ? e->ymajorlocator : e->xmajorlocator)->setCurrentText(c.kind);
        // The base cases: a base of 1 or 0 typed, the linear range set.
        QSpinBox *base = c.kind == QLatin1String("LogLocator") ? e->spinbox_yloglocator_base : e->spinbox_ysymloglocator_base;
        const int baseWas = base->value();
        if (!c.mend) {
            base->setValue(c.chinese ? 0 : 1);
            e->spinbox_ysymloglocator_linthresh->setValue(0.5);
        }
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().startsWith(QString::fromUtf8(c.starts))) << said.front().toStdString();
        EXPECT_FALSE(said.front().contains("Error")) << said.front().toStdString();
        EXPECT_EQ(e->axtitleEdit->text(), title);
        EXPECT_EQ((c.y ? e->ymajorlocator : e->xmajorlocator)->currentText(), c.kind);
        EXPECT_EQ(w->setupio().axesparm("ax0").toRecord(), before);
        EXPECT_NE(ax0->get_title(), title);

        if (c.mend) c.mend(e);
        else base->setValue(baseWas);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive) << (alive ? saidIn(d).join("|").toStdString() : std::string());
        EXPECT_EQ(ax0->get_title(), title);
        EXPECT_EQ(c.y ? ax0->get_yscale() : ax0->get_xscale(), c.scale);
        if (alive) d->close();
    }
}

// Margins whose edges cross (a top below the bottom, a right edge at or left of the
// left one: "top" typed as the size of the margin) are refused in words that say what
// the fields mean, in English and Chinese, by the canvas dialog and the figure options;
// nothing is applied and the edits stay. Mended edges are then taken.
TEST_F(AxesSetter, CrossedMarginsAreRefusedInWords)
{
    struct Case {
        double left, right, bottom, top;
        bool options;     // the figure options, else the canvas dialog
        bool chinese;
        const char *starts;
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const Case &c : {Case{0.1, 0.9, 0.2, 0.1, false, false, "The bottom edge of the axes (0.2) must lie below the top edge (0.1)"},
                          Case{0.5, 0.5, 0.1, 0.9, false, true, "坐标区的左边缘（0.5）必须在右边缘（0.5）的左侧"},
                          Case{0.1, 0.9, 0.9, 0.9, true, false, "The bottom edge of the axes (0.9) must lie below the top edge (0.9)"},
                          Case{0.8, 0.2, 0.1, 0.9, true, true, "坐标区的左边缘（0.8）必须在右边缘（0.2）的左侧"}}) {
        SCOPED_TRACE(c.starts);
        const Language language(c.chinese ? &zh : nullptr);
        const plot::SubplotParams drawn = w->fig()->subplotpars();
        QDialog *d = nullptr;
        QPushButton *ok = nullptr;
        QDoubleSpinBox *left, *right, *bottom, *top;
        QCheckBox *autolayout;
        if (c.options) {
            w->actioncontainer.value("actionSetup")->trigger();
            auto *o = qobject_cast<figureeditwidget::FigureParamEditer *>(w->parmsetdialog.data());
            ASSERT_TRUE(o);
            d = o, ok = o->bt_ok, left = o->sub_left, right = o->sub_right, bottom = o->sub_bottom, top = o->sub_top;
            autolayout = o->checkBox;
        } else {
            w->opencanvassetter();
            auto *s = w->canvasditer.data();
            ASSERT_TRUE(s);
            d = s, ok = s->bt_ok, left = s->setwidget->sub_left, right = s->setwidget->sub_right;
            bottom = s->setwidget->sub_bottom, top = s->setwidget->sub_top, autolayout = s->setwidget->checkBox_2;
        }
        QPointer<QDialog> alive(d);
        const Record before = w->setupio().figureparam();   // stored as the dialog opens
        autolayout->setChecked(false);
        left->setValue(c.left), right->setValue(c.right), bottom->setValue(c.bottom), top->setValue(c.top);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().startsWith(QString::fromUtf8(c.starts))) << said.front().toStdString();
        EXPECT_FALSE(said.front().contains("Error")) << said.front().toStdString();
        EXPECT_TRUE(w->setupio().figureparam() == before);
        EXPECT_EQ(w->fig()->subplotpars().top, drawn.top);
        EXPECT_EQ(w->fig()->subplotpars().right, drawn.right);
        EXPECT_EQ(top->value(), c.top);
        EXPECT_EQ(left->value(), c.left);

        left->setValue(0.2), right->setValue(0.8), bottom->setValue(0.25), top->setValue(0.75);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!alive || !d->isVisible());
        EXPECT_EQ(w->fig()->subplotpars().top, 0.75);
        EXPECT_EQ(w->fig()->subplotpars().left, 0.2);
    }

    // Laid out automatically, the figure takes no margins: crossed ones are no reason to
    // refuse the record.
    w->opencanvassetter();
    QPointer<figureeditwidget::CanvasParmSetter> s = w->canvasditer;
    ASSERT_TRUE(s);
    s->setwidget->checkBox_2->setChecked(true);
    s->setwidget->sub_bottom->setValue(0.6);
    s->setwidget->sub_top->setValue(0.4);
    QTest::mouseClick(s->bt_ok, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s);
    EXPECT_TRUE(w->fig()->get_tight_layout());

    // A column's width ratio of 0, typed into its cell, is refused in words as well, by
    // the canvas dialog and, in Chinese, by the figure options.
    for (const bool options : {false, true}) {
        SCOPED_TRACE(options ? "options" : "canvas");
        const Language language(options ? &zh : nullptr);
        QDialog *d = nullptr;
        QPushButton *ok = nullptr;
        QTableWidget *widths = nullptr;
        if (options) {
            w->actioncontainer.value("actionSetup")->trigger();
            auto *o = qobject_cast<figureeditwidget::FigureParamEditer *>(w->parmsetdialog.data());
            ASSERT_TRUE(o);
            d = o, ok = o->bt_ok, widths = o->wtb;
        } else {
            w->opencanvassetter();
            ASSERT_TRUE(w->canvasditer);
            d = w->canvasditer, ok = w->canvasditer->bt_ok, widths = w->canvasditer->setwidget->wtb;
        }
        ASSERT_FALSE(widths->isHidden());
        const Record before = w->setupio().figureparam();
        widths->item(0, 1)->setText("0");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<QDialog> alive(d);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().startsWith(options ? QString::fromUtf8("网格各列的宽度比例都必须大于 0，而不是 0.0。")
                                                    : QStringLiteral("The width ratios of the grid's columns must each be larger than 0, not 0.")))
            << said.front().toStdString();
        EXPECT_TRUE(w->setupio().figureparam() == before);
        widths->item(0, 1)->setText("2");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!alive || !d->isVisible());
        EXPECT_EQ(w->setupio().figureparam().at("width_ratios").toList().at(1).toDouble(), 2);
    }
}

// A figure width or height of 0 (the size boxes go down to 0.00) is refused in words,
// in English and Chinese, by the canvas dialog and the figure options; nothing is
// applied, the edits stay, and a mended size is then taken.
TEST_F(AxesSetter, AFigureSizeOfZeroIsRefusedInWords)
{
    struct Case {
        double width, height;
        bool options;   // the figure options, else the canvas dialog
        bool chinese;
        const char *said;
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const Case &c : {Case{0, 10, false, false, "The width and the height of the figure must each be larger than 0 cm, not 0.0 cm by 10.0 cm. Nothing was applied."},
                          Case{12.5, 0, false, true, "图形的宽度和高度都必须大于 0 cm，而不是 12.5 cm × 0.0 cm。未应用任何设置。"},
                          Case{0, 0, true, false, "The width and the height of the figure must each be larger than 0 cm, not 0.0 cm by 0.0 cm. Nothing was applied."},
                          Case{8, 0, true, true, "图形的宽度和高度都必须大于 0 cm，而不是 8.0 cm × 0.0 cm。未应用任何设置。"}}) {
        SCOPED_TRACE(c.said);
        const Language language(c.chinese ? &zh : nullptr);
        QDialog *d = nullptr;
        QPushButton *ok = nullptr, *apply = nullptr;
        QDoubleSpinBox *width, *height;
        if (c.options) {
            w->actioncontainer.value("actionSetup")->trigger();
            auto *o = qobject_cast<figureeditwidget::FigureParamEditer *>(w->parmsetdialog.data());
            ASSERT_TRUE(o);
            d = o, ok = o->bt_ok, apply = o->bt_apply, width = o->figwidth, height = o->figheight;
        } else {
            w->opencanvassetter();
            auto *s = w->canvasditer.data();
            ASSERT_TRUE(s);
            d = s, ok = s->bt_ok, apply = s->bt_apply, width = s->setwidget->figwidth, height = s->setwidget->figheight;
        }
        QPointer<QDialog> alive(d);
        const Record before = w->setupio().figureparam();
        const double inches = w->fig()->get_size_inches().first;
        width->setValue(c.width), height->setValue(c.height);
        for (QPushButton *button : {apply, ok}) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(alive);
            EXPECT_TRUE(d->isVisible());
            const QStringList said = saidIn(d);
            ASSERT_EQ(said.size(), 1);
            EXPECT_EQ(said.front(), QString::fromUtf8(c.said)) << said.front().toStdString();
            EXPECT_TRUE(w->setupio().figureparam() == before);
            EXPECT_EQ(w->fig()->get_size_inches().first, inches);
            EXPECT_EQ(width->value(), c.width);
            EXPECT_EQ(height->value(), c.height);
        }
        width->setValue(12.7), height->setValue(10.16);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!alive || !d->isVisible());
        EXPECT_NEAR(w->fig()->get_size_inches().first, 5, 1e-9);
        EXPECT_NEAR(w->fig()->get_size_inches().second, 4, 1e-9);
    }
}

// A face colour typed as no colour (or the field emptied) is refused in words, in
// English and Chinese, by the canvas dialog and the figure options; nothing is applied
// and the text stays. A grey level, as matplotlib takes it, is then applied.
TEST_F(AxesSetter, AFaceColourThatIsNoColourIsRefusedInWords)
{
    struct Case {
        const char *typed;
        bool options;   // the figure options, else the canvas dialog
        bool chinese;
        const char *said;
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const Case &c : {Case{"notacolour", false, false, "The face colour 'notacolour' is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."},
                          Case{"", false, true, "背景色 '' 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。"},
                          Case{"#12345", true, false, "The face colour '#12345' is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."},
                          Case{"白色", true, true, "背景色 '白色' 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。"}}) {
        SCOPED_TRACE(c.said);
        const Language language(c.chinese ? &zh : nullptr);
        QDialog *d = nullptr;
        QPushButton *ok = nullptr;
        QLineEdit *colour = nullptr;
        if (c.options) {
            w->actioncontainer.value("actionSetup")->trigger();
            auto *o = qobject_cast<figureeditwidget::FigureParamEditer *>(w->parmsetdialog.data());
            ASSERT_TRUE(o);
            d = o, ok = o->bt_ok, colour = o->figfc->lineedit;
        } else {
            w->opencanvassetter();
            auto *s = w->canvasditer.data();
            ASSERT_TRUE(s);
            d = s, ok = s->bt_ok, colour = s->setwidget->figfc->lineedit;
        }
        QPointer<QDialog> alive(d);
        const Record before = w->setupio().figureparam();
        colour->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.front(), QString::fromUtf8(c.said)) << said.front().toStdString();
        EXPECT_TRUE(w->setupio().figureparam() == before);
        EXPECT_EQ(colour->text(), QString::fromUtf8(c.typed));
        colour->setText("0.5");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!alive || !d->isVisible());
        const plot::Rgba fc = w->fig()->get_facecolor();
        EXPECT_EQ(std::vector<double>({fc.r, fc.g, fc.b, fc.a}), std::vector<double>({0.5, 0.5, 0.5, 1}));
    }
}

// The colour of a super title or label typed as no colour is refused in words as well,
// in English and Chinese; nothing is applied and the texts stay.
TEST_F(AxesSetter, ASuperTextColourThatIsNoColourIsRefusedInWords)
{
    struct Case {
        int column;   // super title, super x label, super y label
        bool chinese;
        const char *said;
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (const Case &c : {Case{0, false, "The colour 'blu' of the super title is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."},
                          Case{1, true, "总 X 标签的颜色 'blu' 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。"},
                          Case{2, false, "The colour 'blu' of the super y label is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied."}}) {
        SCOPED_TRACE(c.said);
        const Language language(c.chinese ? &zh : nullptr);
        w->opencanvassetter();
        QPointer<figureeditwidget::CanvasParmSetter> d = w->canvasditer;
        ASSERT_TRUE(d);
        figureeditwidget::CanvasParamEditer *e = d->setwidget;
        QLineEdit *text = c.column == 0 ? e->suptitleedit : c.column == 1 ? e->supxedit : e->supyedit;
        QLineEdit *colour = (c.column == 0 ? e->suptitlecolor : c.column == 1 ? e->supxcolor : e->supycolor)->lineedit;
        const Record before = w->setupio().figureparam();
        text->setText("Run 4");
        colour->setText("blu");
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.front(), QString::fromUtf8(c.said)) << said.front().toStdString();
        EXPECT_TRUE(w->setupio().figureparam() == before);
        EXPECT_EQ(colour->text(), "blu");
        colour->setText("0.25");
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!d || !d->isVisible());
        const char *key = c.column == 0 ? "suptitle" : c.column == 1 ? "supxlabel" : "supylabel";
        EXPECT_EQ(w->setupio().figureparam().at(key).toRecord().at("color"), Value("0.25"));
    }
}

// A colour of the axes dialog typed as no colour (title, face, spine, axis label, tick)
// is refused in words, in English and Chinese; nothing is applied and the text stays.
// A grey level is then applied.
TEST_F(AxesSetter, AnAxesColourThatIsNoColourIsRefusedInWords)
{
    struct Case {
        const char *row;
        std::function<figureeditwidget::ColorLayout *(AxesEdit *)> colour;
        bool chinese;
        const char *said;
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    const char *english = "The colour 'blu' is not a colour: give a name (\"white\"), a hex code (\"#ffffff\") or a grey level from 0 to 1 (\"0.5\"). Nothing was applied.";
    const char *chinese = "颜色 'blu' 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。";
    const std::vector<Case> cases{{"title", [](AxesEdit *e) { return e->titlecolor; }, false, english},
                                  {"face", [](AxesEdit *e) { return e->axfc; }, true, chinese},
                                  {"spine", [](AxesEdit *e) { return e->splinecolor; }, false, english},
                                  {"x label", [](AxesEdit *e) { return e->xlcolor; }, true, chinese},
                                  {"x ticks", [](AxesEdit *e) { return e->xtcolor; }, false, english}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const Language language(c.chinese ? &zh : nullptr);
        QPointer<AxesParmSetter> d = doubleClickAxes(*w, "ax0");
        ASSERT_TRUE(d);
        QLineEdit *colour = c.colour(d->setwidget)->lineedit;
        const Value before = w->setupio().axesparm("ax0");
        colour->setText("blu");
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
        const QStringList said = saidIn(d);
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.front(), QString::fromUtf8(c.said)) << said.front().toStdString();
        EXPECT_TRUE(w->setupio().axesparm("ax0") == before);
        EXPECT_EQ(colour->text(), "blu");
        colour->setText("0.5");
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!d || !d->isVisible());
        EXPECT_FALSE(w->setupio().axesparm("ax0") == before);
        if (d) d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Enter in a field of any setter dialog applies what was typed and closes the dialog,
// as OK does; it never cancels.
TEST_F(AxesSetter, EnterInAFieldAppliesTheEditsAndClosesTheDialog)
{
    struct Case {
        const char *what;
        std::function<QDialog *()> open;
        std::function<QLineEdit *(QDialog *)> field;
        std::function<QString()> applied;
    };
    const std::vector<Case> cases{
        {"element",
         [&]() -> QDialog * {
             w->expandall();
             QTreeWidgetItem *item = w->mapobjtoitem("ax0", "line0");
             w->figtree->setCurrentItem(item);
             const QRect r = w->figtree->visualItemRect(item);
             QTest::mouseClick(w->figtree->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(w->figtree->viewport(), Qt::LeftButton, {}, r.center());
             return w->findChild<figureeditwidget::ArtistParmSetter *>();
         },
         [](QDialog *d) -> QLineEdit * {
             auto *ed = qobject_cast<figureeditwidget::LineEditor *>(static_cast<figureeditwidget::ArtistParmSetter *>(d)->setwidget);
             return ed ? ed->rows->linelabeledit : nullptr;
         },
         [&] { return std::dynamic_pointer_cast<VlmLine2d>(w->element("ax0", "line0"))->artist()->get_label(); }},
        {"axes", [&]() -> QDialog * { return doubleClickAxes(*w, "ax0"); },
         [](QDialog *d) -> QLineEdit * { return static_cast<AxesParmSetter *>(d)->setwidget->xlabeledit; },
         [&] { return ax0->get_xlabel(); }},
        {"canvas",
         [&]() -> QDialog * {
             doubleClickAxes(*w, "ax1");
             return w->canvasditer;
         },
         [](QDialog *d) -> QLineEdit * { return static_cast<figureeditwidget::CanvasParmSetter *>(d)->setwidget->suptitleedit; },
         [&]() -> QString {
             const Value sup = w->setupio().figureparam().value("suptitle");
             return sup.isRecord() ? sup.toRecord().at("label").toString() : QString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QDialog> d = c.open();
        ASSERT_TRUE(d);
        QLineEdit *field = c.field(d);
        ASSERT_TRUE(field);
        typeInto(field, "typed");
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(d);
        EXPECT_EQ(c.applied(), "typed");
        if (d) d->close();
    }
}

// Scrolling the axes form with the wheel moves the page and leaves the lists and number
// boxes it passes as they were; one clicked into takes the wheel.
TEST_F(AxesSetter, TheWheelScrollsTheFormPastItsListsAndNumberBoxes)
{
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    AxesEdit *e = d->setwidget;
    e->tabWidget->setCurrentIndex(2);
    QApplication::processEvents();
    QScrollBar *bar = e->scrollArea_3->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    const QString major = e->ymajorlocator->currentText();
    const double length = e->yticklength->value();
    turnWheel(e->ymajorlocator, 1);
    EXPECT_EQ(e->ymajorlocator->currentText(), major);
    EXPECT_GT(bar->value(), 0);
    const int scrolled = bar->value();
    turnWheel(e->yticklength, 1);
    EXPECT_EQ(e->yticklength->value(), length);
    EXPECT_GT(bar->value(), scrolled);
    EXPECT_FALSE(e->ymajorlocator->hasFocus());

    QTest::mouseClick(e->ylabeledit, Qt::LeftButton);   // the window gets the keyboard
    e->ymajorlocator->setFocus();
    turnWheel(e->ymajorlocator, 1);
    EXPECT_NE(e->ymajorlocator->currentText(), major);
    d->close();
}

// The canvas setter's lists and number boxes are passed over by the wheel as well; the
// axes and canvas setters keep the frame form's title, as nobody sets one.
TEST_F(AxesSetter, TheCanvasSetterTooTakesNoWheelUnclickedAndBothKeepTheFormTitle)
{
    AxesParmSetter *axes = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(axes);
    EXPECT_EQ(axes->windowTitle(), "Form");
    axes->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(doubleClickAxes(*w, "ax1"));   // no elements: the canvas setter
    figureeditwidget::CanvasParmSetter *d = w->canvasditer;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Form");
    figureeditwidget::CanvasParamEditer *e = d->setwidget;
    const int model = e->comboBox_sizemodel->currentIndex();
    const double top = e->sub_top->value(), width = e->figwidth->value();
    turnWheel(e->comboBox_sizemodel, -1);
    turnWheel(e->sub_top, 1);
    turnWheel(e->figwidth, 1);
    EXPECT_EQ(e->comboBox_sizemodel->currentIndex(), model);
    EXPECT_EQ(e->sub_top->value(), top);
    EXPECT_EQ(e->figwidth->value(), width);

    d->activateWindow();   // the dialog gets the keyboard
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    e->sub_top->setFocus();
    turnWheel(e->sub_top, -1);
    EXPECT_NE(e->sub_top->value(), top);
    d->close();
}

// Limits whose shortest text is long are shown whole: the fields take the room their
// text needs, and the dialog widens to give it.
TEST_F(AxesSetter, LongLimitsAreShownWhole)
{
    ax0->set_ylim(-0.15000000000000002, 3.1500000000000004);
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    AxesEdit *e = d->setwidget;
    e->tabWidget->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(e->ylimmin->text(), "-0.15000000000000002");
    EXPECT_EQ(e->ylimmax->text(), "3.1500000000000004");
    for (QLineEdit *field : {e->ylimmin, e->ylimmax}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_GT(field->width(), field->fontMetrics().horizontalAdvance(field->text()));
        EXPECT_TRUE(e->scrollArea_3->viewport()->rect().contains(field->mapTo(e->scrollArea_3->viewport(), field->rect().topRight())));
    }
    EXPECT_FALSE(e->scrollArea_3->horizontalScrollBar()->isVisible());
    d->close();
}

// A symlog threshold finer than the box's two decimals shows as 0.00; left as shown it
// is handed back as it was, so an OK of another edit is not refused for it, and a
// threshold the user sets is taken as set.
TEST_F(AxesSetter, AFineSymlogThresholdSurvivesAnOkOfOtherEdits)
{
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    d->close();
    Record parm = w->setupio().axesparm("ax0").toRecord();
    Record y = parm.at("yaxisparm").toRecord();
    y.insert("ylocator", "SymmetricalLogLocator");
    y.insert("ylctvalue", Record{{"numticks", 5}, {"base", 10}, {"linthresh", 0.001}});
    y.insert("yfmt", "LogFormatterSciNotation");
    y.insert("yfmtvalue", Record{{"base", 10}});
    parm.insert("yaxisparm", y);
    w->setupio().axsetter(parm, "ax0");
    ASSERT_EQ(ax0->get_yscale(), "symlog");
    const auto linthresh = [&] {
        return w->setupio().axesparm("ax0").toRecord().at("yaxisparm").toRecord().at("ylctvalue").toRecord().at("linthresh");
    };

    d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    AxesEdit *e = d->setwidget;
    EXPECT_EQ(e->spinbox_ysymloglocator_linthresh->text(), "0.00");
    e->axtitleEdit->setText("Current");
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(saidIn(d), QStringList{});
    EXPECT_EQ(ax0->get_title(), "Current");
    EXPECT_EQ(linthresh(), Value(0.001));

    e->spinbox_ysymloglocator_linthresh->setValue(0.25);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(saidIn(d), QStringList{});
    EXPECT_EQ(linthresh(), Value(0.25));
    d->close();
}

// A percent formatter that leaves its decimals to itself ("2.0%" over a narrow range)
// keeps them through an OK of another edit: the box's 2 went out and every label
// turned "2.00%".
TEST_F(AxesSetter, PercentLabelsKeepTheirDecimalsThroughAnOkOfAnotherEdit)
{
    w->setupio().addaxparm(ax0);
    Record parm = w->setupio().axesparm("ax0").toRecord();
    Record y = parm.at("yaxisparm").toRecord();
    y.insert("yfmt", "PercentFormatter");
    y.insert("yfmtvalue", Record{{"xmax", 100}, {"decimals", Value()}});
    y.insert("ylim", List{0.0, 10.0});
    parm.insert("yaxisparm", y);
    w->setupio().axsetter(parm, "ax0");
    const auto labels = [&] {
        w->canvas()->draw();
        QStringList out;
        for (plot::Text *t : ax0->yaxis->get_majorticklabels())
            if (t->get_visible()) out << t->get_text();
        return out;
    };
    const QStringList before = labels();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(before.contains("2.0%")) << before.join(' ').toStdString();

    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    typeInto(d->setwidget->axtitleEdit, "share");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(ax0->get_title(), "share");
    EXPECT_EQ(labels().join(' ').toStdString(), before.join(' ').toStdString());
    const Record fmtv = w->setupio().axesparm("ax0").toRecord().at("yaxisparm").toRecord().at("yfmtvalue").toRecord();
    EXPECT_TRUE(fmtv.at("decimals").isNull()) << fmtv.at("decimals").repr().toStdString();
}

// The tick labels a figure hides on an inner axes of a shared axis are no field of the
// editor: they stay hidden through an OK of the axes settings and through "Apply to all
// axes", and the record keeps saying so.
TEST_F(AxesSetter, HiddenTickLabelsStayHiddenThroughTheAxesSettings)
{
    AxesParmSetter *d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    d->close();
    Record parm = w->setupio().axesparm("ax0").toRecord();
    Record x = parm.at("xaxisparm").toRecord();
    x.insert("xtl_show", List{false, false});
    parm.insert("xaxisparm", x);
    w->setupio().axsetter(parm, "ax0");
    const auto shownLabels = [&] {
        w->canvas()->draw();
        int n = 0;
        for (plot::Text *t : ax0->xaxis->get_majorticklabels()) n += t->get_visible() ? 1 : 0;
        return n;
    };
    const auto stored = [&] { return w->setupio().axesparm("ax0").toRecord().at("xaxisparm").toRecord().value("xtl_show"); };
    ASSERT_EQ(shownLabels(), 0);

    d = doubleClickAxes(*w, "ax0");
    ASSERT_TRUE(d);
    d->setwidget->axtitleEdit->setText("Current");
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(ax0->get_title(), "Current");
    EXPECT_EQ(shownLabels(), 0);
    EXPECT_EQ(stored(), Value(List{false, false}));

    d->setwidget->axtitleEdit->setText("All");
    QTest::mouseClick(d->setwidget->applyaxset, Qt::LeftButton);
    EXPECT_EQ(ax0->get_title(), "All");
    EXPECT_EQ(shownLabels(), 0);
    EXPECT_EQ(stored(), Value(List{false, false}));
    d->close();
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
