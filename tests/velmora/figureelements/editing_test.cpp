// Editing the line kinds: a double-click on an element's node opens its settings
// dialog over its record; Apply, OK and Cancel reach the element as each kind wants;
// the editors show a record and read it back; embedded editors; unknown kinds.
#include "elementfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/stemconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "core/errors.h"
#include "plot/figurecanvas.h"
#include "plot/lines.h"
#include "plot/transforms.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::ArtistParmSetter;

// Four points each, index for index. Passing kErr as the third column gives the band kind a fill
// that exists; leaving it out gives a series whose record says "exist" false.
const std::vector<double> kX{0, 1, 2, 3}, kY{1, 3, 2, 5}, kErr{0.5, 1, 0, 2};

// Double-clicks the element's node and returns the dialog that opened.
ArtistParmSetter *openByDoubleClick(Fig2DCore &w, const QString &ax, const QString &name)
{
    // visualItemRect gives an empty rectangle for an item under a collapsed parent, so the tree is
    // expanded before the click position is worked out.
    w.expandall();
    QTreeWidgetItem *item = w.mapobjtoitem(ax, name);
    EXPECT_TRUE(item);
    // EXPECT with an early return stands in for ASSERT, which GoogleTest allows only in functions
    // returning void. Callers check the returned pointer themselves.
    if (!item) return nullptr;
    w.figtree->setCurrentItem(item);
    const QRect r = w.figtree->visualItemRect(item);
    // A Qt item view accepts a double-click only on the item that was pressed before it, so a
    // plain click goes first. Both go to the viewport, whose coordinates visualItemRect uses.
    QTest::mouseClick(w.figtree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.figtree->viewport(), Qt::LeftButton, {}, r.center());
    // Takes the first dialog found anywhere below the window. A closed dialog still waiting for
    // its deferred deletion would be found too, so tests flush those deletions before opening the
    // next one.
    auto *d = w.findChild<ArtistParmSetter *>();
    EXPECT_TRUE(d);
    return d;
}

// GoogleTest builds a new fixture for each test, so figure and elements are not shared between
// tests. Members are initialised in the order written: w must stay above ax0 and ax1, which are
// fetched through it. SetUp then registers the line kinds before the test body runs, again for
// each test.
struct Editing : ::testing::Test {
    void SetUp() override { registerlinekinds(artistobj()); }
    WindowGuard w{emptyFigure("edit")};
    plot::Axes *ax0 = w->setupio().axes("ax0");
    plot::Axes *ax1 = w->setupio().axes("ax1");
};

TEST_F(Editing, TheLineDialogAppliesChangesOnlyAndClosesOnOk)
{
    auto el = std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), ax0);
    el->create();
    w->addartist(ax0, el);
    ArtistParmSetter *d = openByDoubleClick(*w, "ax0", "line0");
    ASSERT_TRUE(d);
    // A QPointer turns null when its object is destroyed, which lets the end of the test tell a
    // deleted dialog from one that is merely hidden.
    QPointer<ArtistParmSetter> alive(d);
    EXPECT_EQ(d->windowTitle(), "line0 Parameter Setting");
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(el->parmsetdialog(), d);
    auto *editor = qobject_cast<figureeditwidget::LineEditor *>(d->setwidget);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->rows->linelabeledit->text(), "line0");
    EXPECT_DOUBLE_EQ(editor->rows->linewidth->value(), 1.5);
    EXPECT_EQ(editor->rows->comboBox_linestyle->currentText(), "Solid");
    EXPECT_EQ(editor->rows->comboBox_markerstyle->currentText(), "nothing");

    // Counting starts once the element is added and the dialog is open, so what is counted comes
    // from the buttons pressed below.
    RedrawCounter redraws(*w->fig());
    editor->rows->linewidth->setValue(4);
    editor->rows->comboBox_linestyle->setCurrentIndex(1);   // dashed
    // Two fields were changed but one Apply gives one redraw: the record goes to the element as a
    // whole, not field by field.
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(redraws.count, 1);
    EXPECT_DOUBLE_EQ(el->artist()->get_linewidth(), 4);
    EXPECT_EQ(el->artist()->get_linestyle(), "--");
    EXPECT_TRUE(d->isVisible());
    // OK with what is now current changes and redraws nothing, and closes.
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(redraws.count, 1);
    // No event loop runs in the test body, so a deferred deletion must be delivered by hand before
    // the pointers can be seen to clear.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(el->parmsetdialog());
}

// A label in math text that the math parser cannot read would fail every drawing of a
// figure with a legend: the line and stem dialogs refuse it with the parser's reason,
// keep it on screen and the figure draws on; good math text is taken.
TEST_F(Editing, ALabelInMathTextThatCannotBeDrawnIsRefused)
{
    // One element of each kind on its own axes, each with a legend, so the label is text the
    // figure really has to draw when render_image is called.
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), ax0);
    line->create();
    w->addartist(ax0, line);
    auto stem = std::make_shared<VlmStem>("stem0", makeXYData(kX, kY), ax1);
    stem->create();
    w->addartist(ax1, stem);
    ax0->legend();
    ax1->legend();
    // Pairs each element with a way to reach its label field, because the line editor keeps it
    // inside rows and the stem editor holds it directly.
    const std::pair<VlmArtist *, std::function<QLineEdit *(QWidget *)>> cases[] = {
        {line.get(), [](QWidget *e) { return qobject_cast<figureeditwidget::LineEditor *>(e)->rows->linelabeledit; }},
        {stem.get(), [](QWidget *e) { return qobject_cast<figureeditwidget::StemEditor *>(e)->linelabeledit; }}};
    for (const auto &[el, field] : cases) {
        SCOPED_TRACE(el->name().toStdString());
        ArtistParmSetter *d = openByDoubleClick(*w, el == line.get() ? "ax0" : "ax1", el->name());
        ASSERT_TRUE(d);
        QLineEdit *label = field(d->setwidget);
        // Comparing the whole record later shows that a refused OK applied nothing at all, not
        // just that the label was held back.
        const Record before = el->plotparm();
        // An unclosed group, an unknown command after ordinary text, and a superscript with
        // nothing to raise: three different ways for the parser to fail.
        for (const char *bad : {"$\\frac{1$", "pore $\\badcmd$", "$x^$"}) {
            SCOPED_TRACE(bad);
            label->setText(bad);
            QTest::mouseClick(d->bt_ok, Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            QStringList said;
            // The click has returned with the box still open, so it can be read here. Each box is
            // deleted at once; otherwise the next bad label would find two and the count of one
            // would fail. findChildren returned its own list, so deleting a child does not disturb
            // the loop.
            for (auto *box : d->findChildren<QMessageBox *>()) {
                said << box->text();
                box->accept();
                delete box;
            }
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.front().contains("cannot be drawn")) << said.front().toStdString();
            EXPECT_EQ(label->text(), bad);
            EXPECT_EQ(el->plotparm(), before);
            EXPECT_NO_THROW(w->fig()->render_image(40));
        }
        label->setText("$I_{\\mathrm{pore}}$");
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        // The closed dialog still exists at this point, since its deletion is only posted. It must
        // be looked at before the flush below, after which d dangles.
        EXPECT_FALSE(d->isVisible());
        EXPECT_NO_THROW(w->fig()->render_image(40));
        // Without this the second round could find the line's closed dialog instead of the stem's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(line->artist()->get_label(), "$I_{\\mathrm{pore}}$");
    EXPECT_EQ(stem->plotparm().at("label"), Value("$I_{\\mathrm{pore}}$"));
}

// One counter runs through both halves: OK on the untouched band brings it to 1, two idle Applies
// on the stem leave it there, a changed baseline width makes it 2, and Cancel adds nothing.
TEST_F(Editing, TheBandDialogAppliesEveryRecordAndTheStemDialogOnlyChanges)
{
    auto band = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY, kErr), ax0);
    band->create();
    w->addartist(ax0, band);
    auto stem = std::make_shared<VlmStem>("stem0", makeXYData(kX, kY), ax1);
    stem->create();
    w->addartist(ax1, stem);
    RedrawCounter redraws(*w->fig());

    ArtistParmSetter *d = openByDoubleClick(*w, "ax0", "errfill0");
    ASSERT_TRUE(qobject_cast<figureeditwidget::LineshadeEditor *>(d->setwidget));
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);   // unchanged, still applied
    EXPECT_EQ(redraws.count, 1);
    // Removes the band's dialog so that the next lookup finds the stem's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    d = openByDoubleClick(*w, "ax1", "stem0");
    ASSERT_TRUE(d);
    auto *editor = qobject_cast<figureeditwidget::StemEditor *>(d->setwidget);
    ASSERT_TRUE(editor);
    // Pressed twice so that an Apply which itself altered the held record would show up as a
    // redraw on the second press.
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(redraws.count, 1);   // the record read back equals the held one
    editor->baselinewidth->setValue(3);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(redraws.count, 2);
    // The 5 is only in the editor when Cancel is pressed, so the baseline keeps the 3 that Apply
    // gave it.
    editor->baselinewidth->setValue(5);
    QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(stem->artist()->baseline->get_linewidth(), 3);   // Apply's change stays
    EXPECT_EQ(redraws.count, 2);
}

TEST_F(Editing, ARecordTheEditorCannotShowIsSaidAndOpensNoDialog)
{
    auto el = std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), ax0);
    el->create();
    w->addartist(ax0, el);
    Record r = el->plotparm();
    r.insert("linestyle", "solid");   // the line takes it; the editor's list has no such code
    ASSERT_TRUE(el->parmsetter(r));
    // The steps of openByDoubleClick are written out here because that helper expects a dialog,
    // and this double-click must open none.
    w->expandall();
    QTreeWidgetItem *item = w->mapobjtoitem(QStringLiteral("ax0"), QStringLiteral("line0"));
    w->figtree->setCurrentItem(item);
    const QRect rect = w->figtree->visualItemRect(item);
    QTest::mouseClick(w->figtree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->figtree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(w->findChild<ArtistParmSetter *>());
    // The message is looked for below the window, as there is no dialog to own it. It must name
    // both the element and the value that could not be shown.
    auto *box = w->findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains("line0")) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("solid")) << box->text().toStdString();
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A dialog that cannot be made leaves the reference to the one opened before.
    ASSERT_TRUE(el->parmsetter(el->paramfetchter()));
    // Opens the dialog directly, without the tree. It succeeds because the record just set no
    // longer carries the "solid" code.
    ASSERT_TRUE(el->setterwidget(&*w));
    QPointer<ArtistParmSetter> first = el->parmsetdialog();
    ASSERT_TRUE(first);
    // The unshowable record is put back while the first dialog is still open. The next
    // setterwidget call cannot build an editor, yet its result is still true and parmsetdialog
    // still gives the first dialog.
    ASSERT_TRUE(el->parmsetter(r));
    EXPECT_TRUE(el->setterwidget(&*w));
    EXPECT_EQ(el->parmsetdialog(), first.data());
    if (auto *again = w->findChild<QMessageBox *>()) again->close();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A band record without its fill part (a series without error) still opens.
    auto plain = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY), ax1);
    plain->create();
    w->addartist(ax1, plain);
    // Only the "lineparm" part is passed on, so the held record has no "fillparm" when the dialog
    // opens.
    ASSERT_TRUE(plain->parmsetter(Record{{"lineparm", plain->plotparm().at("lineparm")}}));
    ArtistParmSetter *d = openByDoubleClick(*w, "ax1", "errfill0");
    ASSERT_TRUE(d);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    // OK applies a band's record even when nothing was edited, and the record read from the editor
    // has a fill part, so the missing key is back.
    EXPECT_TRUE(plain->plotparm().contains("fillparm"));
}

TEST_F(Editing, EachEditorGivesBackTheRecordItShows)
{
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), ax0);
    line->create();
    auto band = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY, kErr), ax0);
    band->create();
    auto plain = std::make_shared<VlmLine2dfill>("errfill1", makeXYData(kX, kY), ax0);
    plain->create();
    auto stem = std::make_shared<VlmStem>("stem0", makeXYData(kX, kY), ax1);
    stem->create();
    // The band kind appears twice, with and without error data, since its fill part is read back
    // differently in the two cases.
    const std::pair<QString, VlmArtist *> cases[] = {
        {"Line2d", line.get()}, {"Line2d_fill", band.get()}, {"Line2d_fill", plain.get()}, {"stem", stem.get()}};
    for (const auto &[kind, el] : cases) {
        SCOPED_TRACE(el->name().toStdString());
        std::unique_ptr<figureeditwidget::ArtistEditor> ed(figureeditwidget::artristparamEditer().make(kind, el->plotparm()));
        // writesetting fills the widgets from the record and readsetting builds a record from the
        // widgets, so the order matters: reading first would not test what is shown.
        ed->writesetting();
        const Record back = ed->readsetting();
        EXPECT_EQ(back, el->plotparm()) << back.repr().toStdString() << "\nvs\n" << el->plotparm().repr().toStdString();
        EXPECT_TRUE(back.keys() == el->plotparm().keys());
    }

    // Integer and text marker codes are different markers and keep their kind.
    figureeditwidget::LineEditor ed(line->plotparm());
    // The number 8 must show as "caretleftbase" and the text "8" as "octagon", and each must come
    // back with its own type. One editor serves both rounds: setSettingparm swaps the record, and
    // writesetting then shows it.
    for (const Value &code : {Value(8), Value("8")}) {
        Record r = line->plotparm();
        r.insert("markerstyle", code);
        ed.setSettingparm(r);
        ed.writesetting();
        EXPECT_EQ(ed.rows->comboBox_markerstyle->currentText(), code.isText() ? "octagon" : "caretleftbase");
        EXPECT_EQ(ed.readsetting().at("markerstyle"), code);
    }
    Record bad = line->plotparm();
    bad.insert("linestyle", "solid");
    // Setting the record raises nothing; the unknown code is noticed only when writesetting looks
    // for it in the list.
    ed.setSettingparm(bad);
    EXPECT_THROW(ed.writesetting(), ValueError);
}

// Without error data the band's colour follows the line and its own picker is ignored; with error
// data the picker decides both face colour and alpha.
TEST_F(Editing, TheBandEditorKeepsTheBandFlag)
{
    auto plain = std::make_shared<VlmLine2dfill>("errfill1", makeXYData(kX, kY), ax0);
    plain->create();
    figureeditwidget::LineshadeEditor noBand(plain->plotparm());
    noBand.writesetting();
    EXPECT_FALSE(noBand.pgfc->isEnabled());
    // A disabled picker can still be set from code. The green put here must not reach the record:
    // the face takes the line's #123456ff, and alpha stays 0.2 although that colour ends in ff.
    noBand.pgfc->setColor("#00ff00ff");
    noBand.rows->linecolor->setColor("#123456ff");
    EXPECT_TRUE(noBand.readsetting().at("fillparm").toRecord().identical(
        Record{{"exist", false}, {"pgparm", Record{{"alpha", 0.2}, {"fc", "#123456ff"}}}}));

    auto band = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY, kErr), ax0);
    band->create();
    figureeditwidget::LineshadeEditor withBand(band->plotparm());
    withBand.writesetting();
    EXPECT_TRUE(withBand.pgfc->isEnabled());
    // The last two hex digits are the opacity: 80 is 128 of 255, so alpha reads back as about
    // 0.502 while the colour text keeps all eight digits.
    withBand.pgfc->setColor("#ff000080");
    const Record pg = withBand.readsetting().at("fillparm").toRecord().at("pgparm").toRecord();
    EXPECT_EQ(pg.at("fc"), Value("#ff000080"));
    EXPECT_NEAR(pg.at("alpha").toDouble(), 128.0 / 255.0, 1e-12);
}

// getuiparmsetter makes a new editor on each call, and editer() refers to the latest one. The
// first belongs to host and goes with it; the second has no parent, so the test deletes it, and
// the element's reference must then clear.
TEST_F(Editing, EmbeddedEditorsAndKindsWithoutEditor)
{
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), ax0);
    line->create();
    QWidget host;
    QWidget *a = line->getuiparmsetter(&host);
    QWidget *b = line->getuiparmsetter();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parent(), &host);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(line->editer(), b);
    EXPECT_EQ(qobject_cast<figureeditwidget::LineEditor *>(a)->rows->linelabeledit->text(), "line0");
    delete b;
    EXPECT_FALSE(line->editer());

    // Kinds are matched exactly, including case: "Line2d" has an editor, "line2d" does not, and
    // the constructor throws instead of making an empty dialog.
    EXPECT_THROW(ArtistParmSetter(line->plotparm(), "wireframe3d"), KeyError);
    EXPECT_THROW(ArtistParmSetter(line->plotparm(), "line2d"), KeyError);
}

TEST_F(Editing, AColourThatIsNoneIsRefusedByTheColourControl)
{
    figureeditwidget::ColorLayout c;
    c.setColor("#1f77b4ff");
    c.lineedit->setText("no colour");
    // setText does not emit editingFinished as a user's Enter would, so the signal is sent by hand
    // to make the control check the text.
    emit c.lineedit->editingFinished();
    EXPECT_EQ(c.color(), "#1f77b4ff");
    c.lineedit->setText("red");
    emit c.lineedit->editingFinished();
    // A colour name is accepted and kept as typed, not turned into hex digits.
    EXPECT_EQ(c.color(), "red");
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// The canvas position of a data point of an axes.
QPoint atData(Fig2DCore &w, plot::Axes *ax, double x, double y)
{
    // transData takes data coordinates to the figure's display coordinates, and the canvas then
    // maps those to widget pixels. The result depends on the current limits, so set those before
    // calling.
    const plot::Point p = ax->transData()->transform(plot::Point{x, y});
    return w.canvas()->to_widget(QPointF(p.x, p.y)).toPoint();
}

TEST_F(Editing, DataElementsAreNotPickedAndGoFromTheTreeAfterAsking)
{
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData({0, 10}, {0, 10}), ax0);
    line->create();
    w->addartist(ax0, line);
    auto stem = std::make_shared<VlmStem>("stem0", makeXYData({1, 2, 3}, {4, 5, 6}), ax1);
    stem->create();
    w->addartist(ax1, stem);
    // Fixed limits and a draw come before the clicks so that they land on the data: (5, 5) lies on
    // the line from (0, 0) to (10, 10), and (2, 5) is the tip of the middle stem.
    ax0->set_xlim(0, 10);
    ax0->set_ylim(0, 10);
    ax1->set_xlim(0, 4);
    ax1->set_ylim(0, 7);
    w->canvas()->draw();

    // A click on a line or a stem picks nothing, and Delete leaves it; the tree's
    // "delete artist" removes it once the question is answered Yes.
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, atData(*w, ax0, 5, 5));
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"line0"});
    QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, atData(*w, ax1, 2, 5));
    QTest::keyClick(w->canvas(), Qt::Key_Delete);
    EXPECT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"stem0"});
    for (const auto &[axes, name] : {std::pair{"ax0", "line0"}, std::pair{"ax1", "stem0"}}) {
        w->figtree->setCurrentItem(w->mapobjtoitem(QString::fromLatin1(axes), QString::fromLatin1(name)));
        // deleteSelectedElement waits in a modal question, so the answer has to be queued before
        // the call. The timer fires inside the question's own event loop and presses Yes there.
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) box->button(QMessageBox::Yes)->click();
        });
        w->deleteSelectedElement();
        EXPECT_TRUE(w->setupio().ax_artistlist(QString::fromLatin1(axes)).isEmpty()) << name;
    }
    EXPECT_TRUE(ax0->get_lines().empty());
    // A stem is drawn with line objects too, so an empty list shows that its parts left the axes
    // along with its name.
    EXPECT_TRUE(ax1->get_lines().empty());
}


// Marks every text with the context it was looked up in.
class ContextMarker : public QTranslator {
public:
    // QTranslator calls itself empty when it has loaded no data. This one makes its texts in
    // translate(), so it must say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // For example, "Form" looked up in "LineEditorForm" becomes "[LineEditorForm]Form". The
        // two-argument arg() fills both places in one pass, so a percent sign in the text is not
        // expanded again.
        return QStringLiteral("[%1]%2").arg(QString::fromLatin1(context), QString::fromUtf8(source));
    }
};

TEST_F(Editing, EachEditorFormHasItsContextRowsAndColourPickers)
{
    auto line = std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), ax0);
    line->create();
    auto band = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY, kErr), ax0);
    band->create();
    auto stem = std::make_shared<VlmStem>("stem0", makeXYData(kX, kY), ax1);
    stem->create();
    ContextMarker marker;
    // Installed before any editor is made, because the forms look up their texts while they are
    // being built.
    QCoreApplication::installTranslator(&marker);
    // Row numbers count from zero, as QFormLayout does, so a form of 14 rows has rows 0 to 13. A
    // row added to or moved in a form shifts the later numbers here.
    struct Case {
        const char *kind;
        VlmArtist *el;
        QString context, button;
        std::vector<int> colourRows;   // field rows holding a colour picker
        std::vector<int> emptyRows;    // heading rows whose field stays empty
        int rows, maxHeight;
    };
    const Case cases[] = {
        {"Line2d", line.get(), "LineEditorForm", "Applied to all Lines", {5, 10, 11}, {1, 6}, 14, 469},
        {"Line2d_fill", band.get(), "LineshadeEditorForm", "Applied to all Lines", {5, 10, 11}, {1, 6}, 15, 469},
        {"stem", stem.get(), "stemEditorForm", "Applied to all stem", {5, 6, 11, 15}, {1, 8, 12}, 17, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<figureeditwidget::ArtistEditor> ed(figureeditwidget::artristparamEditer().make(c.kind, c.el->plotparm()));
        EXPECT_EQ(ed->objectName(), c.context);
        EXPECT_EQ(ed->windowTitle(), "[" + c.context + "]Form");
        EXPECT_EQ(ed->findChild<QLabel *>("label")->text(), "[" + c.context + "]Label");
        EXPECT_EQ(ed->findChild<QPushButton *>("pbt_applytoall")->text(), "[" + c.context + "]" + c.button);
        EXPECT_EQ(ed->minimumWidth(), 400);
        EXPECT_EQ(ed->maximumSize(), QSize(450, c.maxHeight));
        auto *form = ed->findChild<QFormLayout *>("formLayout");
        ASSERT_TRUE(form);
        EXPECT_EQ(form->rowCount(), c.rows);
        for (int row : c.colourRows) {
            QLayoutItem *it = form->itemAt(row, QFormLayout::FieldRole);
            EXPECT_TRUE(it && qobject_cast<figureeditwidget::ColorLayout *>(it->widget())) << "row " << row;
        }
        for (int row : c.emptyRows) {
            // itemAt gives null for an empty cell, which is how a heading without a field is
            // recognised.
            EXPECT_FALSE(form->itemAt(row, QFormLayout::FieldRole)) << "row " << row;
            auto *heading = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            ASSERT_TRUE(heading);
            EXPECT_TRUE(heading->font().bold());
        }
        // The combo boxes are filled by the editor, and the record reads back unchanged.
        EXPECT_GT(ed->findChild<QComboBox *>("comboBox_markerstyle")->count(), 0);
        EXPECT_GT(ed->findChild<QComboBox *>("comboBox_fs")->count(), 0);
        // The marker is still installed, so the codes must come back right even where the texts on
        // screen have been altered.
        ed->writesetting();
        EXPECT_EQ(ed->readsetting(), c.el->plotparm());
    }
    // Taken out before the last editor is built, which is checked only for where its widgets sit.
    QCoreApplication::removeTranslator(&marker);
    // The band's face colour sits beside its own "facecolor" in the Polygon row.
    figureeditwidget::LineshadeEditor shade(band->plotparm());
    EXPECT_EQ(shade.gridLayout->itemAtPosition(0, 1)->widget(), shade.pgfc);
    EXPECT_EQ(shade.formLayout->itemAt(13, QFormLayout::LabelRole)->widget(), shade.splinesLabel_6);
}

} // namespace
} // namespace velmora::vlmfig::test
