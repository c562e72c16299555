// The settings dialog of every kind of data element, driven as a user drives it: every
// field changed and the dialog cancelled leaves the element's record and picture as
// they were; every number box at either end of its range, every entry of every list and
// every check box, each applied in turn, is drawn as the editor showed it or refused
// with a warning that leaves the element's record as it was, for data with and without
// a missing value.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"

#include "velmora/ui/stylesheet/theme.h"
#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>

#include <cmath>
#include <functional>

namespace velmora::vlmfig::test {
namespace {

// Fixture for these tests: on top of DistFigure it registers the line and scatter kinds and puts
// fixed answers into the ask hooks of four element classes, so that making such an element needs
// nobody to answer. The hooks are reached without an object and so outlive a single test, which is
// why TearDown empties them again.
struct ElementDialogs : DistFigure {
    void SetUp() override
    {
        DistFigure::SetUp();
        registerlinekinds(artistobj());
        registerscatterkinds();
        // The hook hands back an optional record, and the answer here always holds one, so the
        // element is made with these settings on every run.
        VlmColormesh::askInitparm() = [] {
            return std::optional<Record>(
                Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
        };
        VlmHeatmap::askInitparm() = [] {
            return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", true}, {"fmt", ".2g"}});
        };
        VlmEvent::askOrientation() = [] { return std::optional<QString>(QStringLiteral("horizontal")); };
        VlmBoxPatch::askInitparm() = [] {
            return std::optional<Record>(Record{{"notch", false}, {"showmeans", false}, {"vert", true}});
        };
    }
    void TearDown() override
    {
        // Emptied hooks keep these answers from reaching tests of other fixtures in the same
        // process.
        VlmColormesh::askInitparm() = nullptr;
        VlmHeatmap::askInitparm() = nullptr;
        VlmEvent::askOrientation() = nullptr;
        VlmBoxPatch::askInitparm() = nullptr;
    }
};

// Calls create() while the concrete type is still known, then returns the base pointer. That
// common return type is also what lets a maker write "g ? nullptr : made(...)".
template <class E>
std::shared_ptr<VlmArtist> made(std::shared_ptr<E> e)
{
    e->create();
    return e;
}

// Five rows by six columns of 1 + r² + 0.5c, running from 1 to 19.5. With gap set, the cell in row
// 2, column 3, otherwise 6.5, is NaN; it lies inside the grid, so it has finite neighbours on all
// sides.
Matrix grid(bool gap)
{
    Matrix z(5, std::vector<double>(6));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) z[r][c] = 1 + r * r + 0.5 * c;
    if (gap) z[2][3] = NaN;
    return z;
}

// Three named columns of three values over the row values 0, 1 and 2. With gap set, the middle
// value of "p1", otherwise 5, is NaN.
MeshSheet sheet(bool gap)
{
    MeshSheet s;
    s.columns = {{0, 10, 20}, {1, gap ? NaN : 5, 6}, {2, 7, 3}};
    s.letters = QStringList{"A", "B", "C"};
    s.names = QStringList{"t", "p1", "p2"};
    s.rows.values = {0, 1, 2};
    return s;
}

// Each kind on its axes, from data with a missing value when gap is set (kinds that
// refuse such data are left out then).
using Maker = std::function<std::shared_ptr<VlmArtist>(plot::Axes *, bool gap)>;
// Pairs a label with a function that makes the element on given axes. The list holds makers and
// not elements, so calling this is cheap and can be done before there is a figure. The makers
// capture by value and so stay usable after the function returns. A maker returns null for a gap
// its kind does not take, and the caller has to check for that. The labels are compared as text in
// tests below, so changing one here means changing it there too.
std::vector<std::pair<const char *, Maker>> kinds()
{
    const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7};
    // The gap replaces the 5 at index 3 and removes nothing, so y keeps the eight values that x
    // has.
    auto y = [](bool gap) {
        std::vector<double> v{1, 3, 2, 5, 4, 6, 2, 3};
        if (gap) v[3] = NaN;
        return v;
    };
    // Two series over three text labels; the gap is the second bar of the first series.
    auto bars = [](bool gap) {
        BarData d;
        d.numeric = false;
        d.labels = {"a", "b", "c"};
        d.y = Columns{{1, gap ? NaN : 2, 3}, {3, 2, 1}};
        return d;
    };
    // The limit tests pick an entry by its position, so a new kind is covered as soon as it is
    // added here.
    return {
        {"line", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmLine2d>("line0", makeXYData(x, y(g)), a)); }},
        {"band", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmLine2dfill>("errfill0", makeXYData(x, y(g), std::vector<double>(8, 0.5)), a)); }},
        {"stem", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmStem>("stem0", makeXYData(x, y(g)), a)); }},
        {"scatter", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmScatter>("sc0", makeXYData(x, y(g)), a)); }},
        {"density scatter", [=](plot::Axes *a, bool g) { return g ? nullptr : made(std::make_shared<VlmScatterKDE>("sckde0", makeScatterKDEData(x, y(g)), a)); }},
        {"ellipse", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmEllipse>("ellipse0", makeXYData(x, y(g)), a)); }},
        {"histogram", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmHistPatch>("hist0", y(g), a, "Depth", "pA")); }},
        {"box", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmBoxPatch>("box1", Columns{y(g), x}, a, QStringList{"a", "b"})); }},
        {"violin", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmViolin>("violin0", Columns{y(g), x}, a, Record(), QStringList{"a", "b"})); }},
        {"events", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmEvent>("ev1", Columns{y(g), x}, a, QStringList{"a", "b"})); }},
        {"density curves", [=](plot::Axes *a, bool g) { return g ? nullptr : made(std::make_shared<VlmKDEPolygons>("kde1", a, Columns{y(g), x}, QStringList{"a", "b"})); }},
        {"stacked areas", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1, 2}, Columns{{1, g ? NaN : 2, 3}, {2, 1, 0}}, a, QStringList{"a", "b"})); }},
        {"pie", [=](plot::Axes *a, bool g) { return g ? nullptr : made(std::make_shared<VlmPie>("pie0", QStringList{"a", "b", "c"}, std::vector<double>{1, 2, 3}, a, Record{}, Record{{"autopct", "%1.1f%%"}})); }},
        {"bars", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmBarpatch>("barpatch1", bars(g), a, false, "vertical", QStringList{"a", "b"}, QStringList{"x", "x"})); }},
        {"colour mesh", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet(g), a)); }},
        {"heat map", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmHeatmap>(QStringLiteral("qm1"), sheet(g), a)); }},
        {"contour lines", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmContour>("qcs1", grid(g), a)); }},
        {"filled contours", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmContourShade>("qcsf1", grid(g), a)); }},
        {"image", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmImshow>("image1", grid(g), a, Record(), std::nullopt)); }},
        {"2-D histogram", [=](plot::Axes *a, bool g) { return made(std::make_shared<VlmHist2d>("histmesh0", y(g), x, a)); }},
        {"frame histogram", [=](plot::Axes *a, bool g) { return g ? nullptr : made(std::make_shared<VlmFrmeHist>("qm1", Matrix{{0, 3}, {1, 3}, {2, 1}, {3, 0}}, a)); }},
    };
}

// Renders at a fixed 50 dpi, so two pictures of an unchanged figure have the same size and can be
// compared pixel by pixel.
QImage picture(Fig2DCore &w) { return w.fig()->render_image(50); }

// Records equal as the user sees them: numbers by value, lists and tuples alike.
bool same(const Value &a, const Value &b)
{
    // NaN is unequal to itself under ==, so two NaN values are matched explicitly; without this a
    // record holding a missing value would never equal its own copy.
    if (a.isNumber() && b.isNumber()) return a.toDouble() == b.toDouble() || (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    if (a.isList() && b.isList()) {
        const List &l = a.toList(), &m = b.toList();
        // The length check also keeps m[i] within range in the loop below.
        if (l.size() != m.size()) return false;
        for (size_t i = 0; i < l.size(); ++i)
            if (!same(l[i], m[i])) return false;
        return true;
    }
    if (a.isRecord() && b.isRecord()) {
        const Record &r = a.toRecord(), &s = b.toRecord();
        // With equal sizes, finding every key of r in s proves that both have the same keys,
        // whatever their order.
        if (r.size() != s.size()) return false;
        for (const auto &[k, v] : r)
            if (!s.contains(k) || !same(v, s.at(k))) return false;
        return true;
    }
    // Reached by all other pairs, mixed ones included, such as a number against a list; Value's
    // own comparison decides.
    return a == b;
}

// The warnings the dialog shows, closed.
QString warnings(QWidget &d)
{
    QString text;
    // Looks only among the dialog's children. Boxes that are not visible are passed over, so one
    // closed earlier but not yet deleted is not reported a second time.
    for (QMessageBox *m : d.findChildren<QMessageBox *>())
        if (m->isVisible()) {
            text += m->text();
            // Closing the box here keeps its text from being counted against the next change.
            m->close();
        }
    return text;
}

// For each kind it takes the picture and the record, changes the fields through the widgets,
// presses Cancel and compares both again. Hidden fields are changed as well, since nothing here
// checks for visibility.
TEST_F(ElementDialogs, EveryFieldChangedAndCancelledLeavesTheElementAsItWas)
{
    for (const auto &[what, make] : kinds()) {
        SCOPED_TRACE(what);
        WindowGuard a(emptyFigure(QString::fromLatin1(what)));
        plot::Axes *ax = a->setupio().axes("ax0");
        std::shared_ptr<VlmArtist> el = make(ax, false);
        // The dialog is opened by the name that addartist returns.
        const QString name = a->addartist(ax, el);
        // The window's first drawing lays the figure out; the picture is the one after it.
        a->canvas()->draw();
        QCoreApplication::processEvents();
        const QImage before = picture(*a);
        const Record held = el->plotparm();
        auto *d = openByDoubleClick(*a, "ax0", name);
        ASSERT_TRUE(d);
        figureeditwidget::ArtistEditor *ed = d->setwidget;
        // One hundredth of the way up the range, so a box from 0 to 200 is set to 2; this stays
        // clear of the extreme values, which have their own test.
        for (auto *b : ed->findChildren<QDoubleSpinBox *>()) b->setValue(b->minimum() + (b->maximum() - b->minimum()) * 0.01);
        for (auto *b : ed->findChildren<QSpinBox *>()) b->setValue(b->minimum() + 1);
        // Moves to the next entry and wraps at the end: on index 2 of 3 it goes to 0. A list with
        // a single entry has nothing to change to.
        for (auto *b : ed->findChildren<QComboBox *>())
            if (b->count() > 1) b->setCurrentIndex((b->currentIndex() + 1) % b->count());
        // click() also emits clicked(), which setChecked() would not, so handlers of either signal
        // run as they do for a user.
        for (auto *b : ed->findChildren<QCheckBox *>()) b->click();
        for (auto *c : ed->findChildren<figureeditwidget::ColorLayout *>()) {
            c->lineedit->setText(QStringLiteral("#123456ff"));
            // setText() does not emit editingFinished(), so the signal is sent by hand for the
            // colour field to take up the new text.
            emit c->lineedit->editingFinished();
        }
        QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
        // Runs whatever Cancel has posted before the record and the picture are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(el->plotparm().repr(), held.repr());
        const QImage after = picture(*a);
        EXPECT_TRUE(after == before);
    }
}

// One case a kind, with and without a missing value: each runs on its own.
struct ElementDialogsAtLimits : ElementDialogs, ::testing::WithParamInterface<std::tuple<bool, size_t>> {};

// Changes one field at a time, presses Apply and lets the applied lambda judge the result. The
// parameter holds the gap flag first and the position in kinds() second.
TEST_P(ElementDialogsAtLimits, FieldsAtTheirLimitsAreDrawnAsShownOrRefusedWithTheRecordKept)
{
    const bool gap = std::get<0>(GetParam());
    // Taken as a copy on purpose: kinds() returns a temporary, and a reference into it would
    // dangle after this statement. The names bound on the next line refer to this copy.
    const auto kind = kinds().at(std::get<1>(GetParam()));
    const auto &[what, make] = kind;
    SCOPED_TRACE(std::string(what) + (gap ? ", a missing value" : ""));
    WindowGuard a(emptyFigure(QString::fromLatin1(what)));
    plot::Axes *ax = a->setupio().axes("ax0");
    std::shared_ptr<VlmArtist> el = make(ax, gap);
    if (!el) return;   // a kind that refuses a missing value
    const QString name = a->addartist(ax, el);
    auto *d = openByDoubleClick(*a, "ax0", name);
    ASSERT_TRUE(d);
    // Becomes null if the dialog is destroyed, so the checks on it below never touch a deleted
    // object.
    QPointer<QDialog> open(d);
    figureeditwidget::ArtistEditor *ed = d->setwidget;
    // The 2-D histograms take their colour limits, and the colour bar its label,
    // from the counts they draw.
    const bool limitsFollow = el->artisttype() == u"Hist2d" || el->artisttype() == u"histmesh";
    // Presses Apply and accepts one of two outcomes: with a warning, the record must equal the one
    // from before; without one, it must equal what the editor showed. A failed ASSERT here leaves
    // only the lambda, so the loops calling it carry on.
    auto applied = [&](const QString &change) {
        SCOPED_TRACE(change.toStdString());
        ASSERT_TRUE(open);
        const Record before = el->plotparm();
        // A field the editor cannot read makes the dialog say so.
        Record shown;
        bool readable = true;
        // Read before Apply is pressed, so that it holds what the user saw at that moment and not
        // what the dialog may show afterwards.
        try {
            shown = ed->readsetting();
        } catch (const Error &) {
            readable = false;
        }
        QTest::mouseClick(d->bt_apply, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QString warned = warnings(*d);
        // Drawn in the refused case too: whatever Apply did, the figure must still render without
        // throwing.
        EXPECT_NO_THROW(picture(*a));
        // Read after the drawing, so changes that rendering makes to the record are compared as
        // well.
        Record held = el->plotparm();
        // A field that cannot be read must bring a warning. The reverse is allowed: a readable
        // value may still be refused.
        EXPECT_TRUE(readable || !warned.isEmpty());
        if (!warned.isEmpty()) {
            EXPECT_TRUE(same(held, before)) << warned.toStdString();
            return;
        }
        // These keys are removed from both sides, so all other settings of the 2-D histograms are
        // still compared.
        if (limitsFollow)
            for (const char *k : {"clim", "norm", "ylabel"}) {
                held.remove(k);
                shown.remove(k);
            }
        EXPECT_TRUE(same(held, shown)) << "shown " << shown.repr().toStdString() << "\nheld  " << held.repr().toStdString();
    };
    for (auto *b : ed->findChildren<QDoubleSpinBox *>()) {
        // Asks whether the field would show within the editor, whatever the state of the window.
        // It is asked again for each field because an earlier change may have shown or hidden it.
        if (!b->isVisibleTo(ed)) continue;
        const double was = b->value();
        b->setValue(b->minimum());
        applied(b->objectName() + QStringLiteral(" at its minimum"));
        b->setValue(b->maximum());
        applied(b->objectName() + QStringLiteral(" at its maximum"));
        // Only the editor goes back here; the element gets the old value with the next Apply. Each
        // case therefore differs from the starting settings in one field.
        b->setValue(was);
    }
    for (auto *b : ed->findChildren<QSpinBox *>()) {
        if (!b->isVisibleTo(ed)) continue;
        const int was = b->value();
        b->setValue(b->minimum());
        applied(b->objectName() + QStringLiteral(" at its minimum"));
        // The upper end is capped: a box reaching 500 is set to 500, one reaching 2147483647 to
        // 100000. The trace text says maximum in both cases.
        b->setValue(std::min(b->maximum(), 100000));
        applied(b->objectName() + QStringLiteral(" at its maximum"));
        b->setValue(was);
    }
    for (auto *b : ed->findChildren<QComboBox *>()) {
        if (!b->isVisibleTo(ed)) continue;
        const int was = b->currentIndex();
        // Runs through all entries, the current one included, so applying an unchanged list is
        // tried as well.
        for (int i = 0; i < b->count(); ++i) {
            b->setCurrentIndex(i);
            applied(b->objectName() + QStringLiteral(" on ") + b->itemText(i));
        }
        b->setCurrentIndex(was);
    }
    for (auto *b : ed->findChildren<QCheckBox *>()) {
        if (!b->isVisibleTo(ed)) continue;
        b->click();
        applied(b->objectName() + QStringLiteral(" clicked"));
        // The second click tries the other state and also puts the box back, so nothing has to be
        // restored after the loop.
        b->click();
        applied(b->objectName() + QStringLiteral(" clicked back"));
    }
    for (auto *c : ed->findChildren<figureeditwidget::ColorLayout *>()) {
        if (!c->isVisibleTo(ed)) continue;
        const QString was = c->lineedit->text();
        // A mix of names, a hex colour and a plain number. The test does not say which of them
        // must be refused, as applied accepts either outcome if it is consistent.
        for (const char *typed : {"", "nocolour", "none", "#12345600", "0.5"}) {
            // Goes through real key events: the old text is selected and deleted, the new one
            // typed, and Tab moves the focus on, which makes the line edit report that editing has
            // finished.
            c->lineedit->selectAll();
            QTest::keyClick(c->lineedit, Qt::Key_Delete);
            QTest::keyClicks(c->lineedit, QString::fromLatin1(typed));
            QTest::keyClick(c->lineedit, Qt::Key_Tab);
            applied(QStringLiteral("a colour typed as '%1'").arg(QString::fromLatin1(typed)));
        }
        c->lineedit->setText(was);
    }
    // Apply leaves the dialog open, so it is closed here unless it has already gone.
    if (open) d->reject();
}

// OK and Apply pressed with nothing edited, in the element's own dialog and in the
// figure options, leave the figure as it was: its size and margins as held (the
// options once gave them back rounded to the boxes' decimals, which moved the axes and
// resized the figure) and its picture. Density curves take their transparency back
// from the first face colour's eight bits, and contour labels are laid out anew on the
// axes as drawn, so their pictures may differ by a shade or an angle.
TEST_F(ElementDialogs, OkAndApplyWithoutEditsLeaveTheFigureAsItWas)
{
    for (const auto &[what, make] : kinds()) {
        SCOPED_TRACE(what);
        // "contour" matches both "contour lines" and "filled contours", so three kinds are excused
        // from the picture comparison; their figure record is still checked.
        const bool samePicture = !QByteArray(what).contains("density curves") && !QByteArray(what).contains("contour");
        WindowGuard a(emptyFigure(QString::fromLatin1(what)));
        plot::Axes *ax = a->setupio().axes("ax0");
        std::shared_ptr<VlmArtist> el = make(ax, false);
        const QString name = a->addartist(ax, el);
        a->canvas()->draw();
        QCoreApplication::processEvents();
        const QImage before = picture(*a);
        const Record canvas = a->figureoptions().at("figureparam").toRecord();
        // Compares the figure's record before drawing again, then redraws and compares the
        // picture, so a failure tells a changed setting from a changed drawing.
        const auto unchanged = [&](const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(a->figureoptions().at("figureparam").toRecord(), canvas);
            a->canvas()->draw();
            QCoreApplication::processEvents();
            if (samePicture) {
                EXPECT_TRUE(picture(*a) == before);
            }
        };
        auto *d = openByDoubleClick(*a, "ax0", name);
        ASSERT_TRUE(d);
        QTest::mouseClick(d->bt_apply, Qt::LeftButton);
        unchanged("element dialog Apply");
        // The same dialog serves both buttons, so OK is pressed on one that has already been
        // applied once.
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        unchanged("element dialog OK");
        for (bool ok : {false, true}) {
            // processEvents() does not carry out deleteLater() calls, so they are delivered here;
            // the dialog closed in the step before is then gone when the next one opens.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            a->actioncontainer.value("actionSetup")->trigger();
            // The cast gives null if the pointer is empty or holds another kind of dialog, and the
            // assertion below catches both.
            auto *options = qobject_cast<figureeditwidget::FigureParamEditer *>(a->parmsetdialog.data());
            ASSERT_TRUE(options);
            (ok ? options->bt_ok : options->bt_apply)->click();
            unchanged(ok ? "figure options OK" : "figure options Apply");
            // Closes the dialog after Apply, so that the OK pass starts with a newly opened one.
            if (!ok) options->reject();
        }
    }
}

// A copy at another resolution leaves the figure as it was for the next picture at the
// screen's: the layout made for the copy put the margins a hair off, and the "0.0" of a
// density-curve figure's second axes went a pixel aside.
TEST_F(ElementDialogs, ACopyAtAnotherResolutionLeavesTheNextPictureAsItWas)
{
    for (const auto &[what, make] : kinds()) {
        SCOPED_TRACE(what);
        WindowGuard a(emptyFigure(QString::fromLatin1(what)));
        plot::Axes *ax = a->setupio().axes("ax0");
        a->addartist(ax, make(ax, false));
        a->canvas()->draw();
        QCoreApplication::processEvents();
        const QImage before = picture(*a);
        // Both copies are made from the same figure in turn, so the check after 300 dpi also
        // covers what the 120 dpi copy may have left behind.
        for (double dpi : {120.0, 300.0}) {
            SCOPED_TRACE(dpi);
            // The returned image is dropped; only the effect of the rendering on the figure
            // matters here.
            a->fig()->render_image(dpi);
            EXPECT_TRUE(picture(*a) == before);
        }
    }
}

// The colour-map list of a page of the figure options shows the map's name beside its
// strip, also under a theme's padding: the page kept its editor at the width of the
// form, and the list showed "je" for "jet".
TEST_F(ElementDialogs, TheColourMapNameReadsBesideItsStripInTheFigureOptions)
{
    initResources();
    for (const QString &theme : {QStringLiteral("lightblue"), QStringLiteral("dark")}) {
        vlmtheme().style = theme;
        // Set on the whole application, so each dialog opened below gets the theme's padding and
        // fonts.
        qApp->setStyleSheet(vlmtheme().readstyle());
        for (const auto &[what, make] : kinds()) {
            // These must match the labels in kinds() letter for letter: a label changed there
            // alone would drop its kind from this test without any failure.
            static const QStringList mapped{"colour mesh", "heat map", "contour lines", "filled contours", "image",
                                            "2-D histogram", "frame histogram", "density scatter"};
            if (!mapped.contains(QString::fromLatin1(what))) continue;
            WindowGuard a(emptyFigure(QString::fromLatin1(what)));
            plot::Axes *ax = a->setupio().axes("ax0");
            std::shared_ptr<VlmArtist> el = make(ax, false);
            const QString name = a->addartist(ax, el);
            a->actioncontainer.value("actionSetup")->trigger();
            auto *options = qobject_cast<figureeditwidget::FigureParamEditer *>(a->parmsetdialog.data());
            ASSERT_TRUE(options);
            options->show();
            // Searches nested entries too, since a plain match looks only at the top level of the
            // tree.
            const auto found = options->treeWidget->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_FALSE(found.isEmpty());
            options->treeWidget->setCurrentItem(found.front());
            QCoreApplication::processEvents();
            // Counts the visible lists. Several pages may hold one of this name, and the check for
            // exactly 1 after the loop keeps the test from passing when none was measured.
            int shown = 0;
            for (QComboBox *box : options->findChildren<QComboBox *>(QStringLiteral("comboBox_cmap"))) {
                if (!box->isVisible()) continue;
                ++shown;
                SCOPED_TRACE(theme.toStdString() + ", " + what);
                // QComboBox's own initStyleOption() is protected, so the option is filled by hand
                // with what the style needs to work out the text field, style sheet included.
                QStyleOptionComboBox opt;
                opt.initFrom(box);
                opt.currentText = box->currentText();
                opt.currentIcon = box->itemIcon(box->currentIndex());
                opt.iconSize = box->iconSize();
                const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
                // What is left for text after the strip and a gap of 4 pixels: a field of 130 with
                // a strip of 60 leaves 66.
                const int room = field.width() - box->iconSize().width() - 4;
                // Measured against "viridis" whichever map is selected, so a list showing a short
                // name such as "jet" must still have room for a longer one.
                EXPECT_GE(room, box->fontMetrics().horizontalAdvance(QStringLiteral("viridis"))) << box->width();
            }
            EXPECT_EQ(shown, 1) << what;
            options->reject();
        }
    }
    // Takes the style sheet off the application again, so later tests are laid out without it.
    qApp->setStyleSheet(QString());
}

// 21 kinds with and without a gap make 42 cases, four of which return early because their maker
// gives null. Range leaves out its upper end, so each index is valid for at().
INSTANTIATE_TEST_SUITE_P(EveryKind, ElementDialogsAtLimits,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(size_t(0), kinds().size())));

} // namespace
} // namespace velmora::vlmfig::test
