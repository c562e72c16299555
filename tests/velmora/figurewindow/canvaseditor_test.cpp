// The canvas editor on its form: where every widget sits and how it starts, the
// canvas record written into the widgets and read back, the records it refuses, the
// alignment lists under a translation, and a super text the figure lacks added
// through the figure window.
#include "figfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/text.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::vlmfig;
using namespace velmora::vlmfig::test;

namespace {

// Builds both the font put into gridRecord() and the one expected back from suptitlefont, so the
// two sides of that comparison have the same keys. The size parameter is a double: the literal 14
// goes into the record as 14.0.
Record font(const QString &family, const QString &style, const QString &weight, double size)
{
    return Record{{"family", family}, {"style", style}, {"weight", weight}, {"size", size}};
}

// The record of a 2 x 1 grid figure with a super title and no super labels.
Record gridRecord()
{
    // The values differ from the form's starts, so a widget that writesetting() passed over would
    // show: the title's alignments are left and bottom where the form starts with center and top,
    // and its position is 0.4, 0.95 instead of 0.50, 0.98. The key alignedy is left out, which
    // lets a test see what the form does without it. Keep both properties when a value is changed.
    return Record{{"figsize", List{16.0, 9.5}},
                  {"facecolor", "#ffeeddff"},
                  {"autolayout", false},
                  {"top", 0.9},
                  {"bottom", 0.125},
                  {"left", 0.1},
                  {"right", 0.95},
                  {"hspace", 0.2},
                  {"wspace", 0.3},
                  {"height_ratios", List{1, 2}},
                  {"width_ratios", List{1.5}},
                  {"alignedx", false},
                  {"suptitle", Record{{"label", "Runs"},
                                      {"font", font("DejaVu Serif", "italic", "bold", 14)},
                                      {"ha", "left"},
                                      {"va", "bottom"},
                                      {"pos", List{0.4, 0.95}},
                                      {"color", "#ff0000ff"}}},
                  {"colormap", "viridis"}};   // not the editor's: neither shown nor returned
}

QStringList texts(const QComboBox *box)
{
    // Items are taken in display order, so one comparison of lists covers their number, their
    // texts and their order.
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Shows every text of the program in another language.
class MarkingTranslator : public QTranslator {
public:
    // The context, the disambiguation and the plural number are ignored, so a text such as
    // "center" becomes "译center" wherever it is used. A text that comes out without the mark did
    // not pass through the translation.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("译") + QString::fromUtf8(source);
    }
    // A QTranslator that loaded no file counts as empty, and Qt sends no language change event for
    // an empty one. Answering false makes installing this translator count as a real switch.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(CanvasEditorForm, EveryWidgetSitsInItsPlaceWithItsTextAndStartingValue)
{
    // The form is examined straight after construction, before writesetting(). The record's own
    // values are therefore not in the widgets yet: comboBox_titleha is expected at "center"
    // although gridRecord() says "left".
    CanvasParamEditer e(gridRecord(), true);
    EXPECT_EQ(e.objectName(), "FigureParamForm");
    EXPECT_EQ(e.windowTitle(), "Form");
    EXPECT_EQ(e.size(), QSize(527, 541));
    EXPECT_EQ(e.maximumWidth(), 800);

    // Captions of the form's rows; the tight-layout box, the width ratios and the
    // alignment switches stand without one.
    const struct {
        int row;
        const char *caption;
    } rows[] = {{0, "SizeModel"}, {1, "Width(cm)"}, {2, "Height(cm)"}, {3, "Facecolor"},
                {4, nullptr},     {5, "subplots"},  {6, "height_ratios"}, {7, nullptr}, {9, nullptr}};
    // A null caption demands an empty label cell, and the continue keeps the cast below away from
    // the null item. Row 8 is not in the table because its label cell holds a frame instead of a
    // QLabel; it is checked on its own further down. The row number in the messages tells which
    // entry failed.
    for (const auto &r : rows) {
        QLayoutItem *label = e.formLayout->itemAt(r.row, QFormLayout::LabelRole);
        if (!r.caption) {
            EXPECT_EQ(label, nullptr) << r.row;
            continue;
        }
        ASSERT_NE(label, nullptr) << r.row;
        EXPECT_EQ(qobject_cast<QLabel *>(label->widget())->text(), r.caption) << r.row;
    }
    // The editor's pickers fill the places the form leaves free.
    EXPECT_EQ(e.formLayout->itemAt(3, QFormLayout::FieldRole)->widget(), e.figfc);
    EXPECT_EQ(e.formLayout->itemAt(8, QFormLayout::LabelRole)->widget(), e.verticalFrame);
    EXPECT_EQ(e.formLayout->itemAt(8, QFormLayout::FieldRole)->widget(), e.widget);
    const QWidget *fonts[] = {e.suptitlefont, e.supxfont, e.supyfont};
    const QWidget *colours[] = {e.suptitlecolor, e.supxcolor, e.supycolor};
    // The parent matters as well as the cell: a widget is hidden along with its parent, so pickers
    // that are children of e.widget vanish with it when the figure has no grid.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(e.gridLayout_12->itemAtPosition(0, c)->widget(), fonts[c]) << c;
        EXPECT_EQ(e.gridLayout_13->itemAtPosition(0, c)->widget(), colours[c]) << c;
        EXPECT_EQ(fonts[c]->parentWidget(), e.widget) << c;
    }
    // Reads the cell and the span of a nested layout through its index in the outer one. The
    // expected list means row 5, column 0, one row high and three columns wide, a column for each
    // of the three super texts. The starting values cannot be mistaken for that result if nothing
    // is written.
    int row = -1, col = -1, rowSpan = 0, colSpan = 0;
    e.gridLayout_8->getItemPosition(e.gridLayout_8->indexOf(e.gridLayout_12), &row, &col, &rowSpan, &colSpan);
    EXPECT_EQ(QList<int>({row, col, rowSpan, colSpan}), QList<int>({5, 0, 1, 3}));

    const struct {
        const QComboBox *box;
        QStringList items;
        const char *current;
    } combos[] = {
        {e.comboBox_sizemodel, {"Customed", "SCI one Column", "SCI 1/2 Column", "SCI 1/4 Column"}, "Customed"},
        {e.comboBox_titleha, {"center", "left", "right"}, "center"},
        {e.comboBox_xha, {"center", "left", "right"}, "center"},
        {e.comboBox_yha, {"center", "left", "right"}, "left"},
        {e.comboBox_titleva, {"top", "center", "bottom"}, "top"},
        {e.comboBox_xva, {"top", "center", "bottom"}, "bottom"},
        {e.comboBox_yva, {"top", "center", "bottom"}, "center"},
    };
    for (const auto &c : combos) {
        EXPECT_EQ(texts(c.box), c.items) << c.box->objectName().toStdString();
        EXPECT_EQ(c.box->currentText(), c.current) << c.box->objectName().toStdString();
    }
    // The super texts' positions start where the figure puts them by default.
    const struct {
        const QDoubleSpinBox *box;
        const char *text;
    } positions[] = {{e.title_x, "x0.50"}, {e.title_y, "y0.98"}, {e.xl_x, "x0.50"},
                     {e.xl_y, "y0.01"},    {e.yl_x, "x0.02"},    {e.yl_y, "y0.50"}};
    // QDoubleSpinBox::text() includes the prefix, so "x0.50" checks the letter, the two decimals
    // and the value 0.5 in one go.
    for (const auto &p : positions) {
        EXPECT_EQ(p.box->text(), p.text) << p.box->objectName().toStdString();
        EXPECT_EQ(p.box->buttonSymbols(), QAbstractSpinBox::NoButtons);
        EXPECT_EQ(p.box->maximum(), 1.0);
    }
    // Three decimals show a margin such as 0.125 exactly, but 0.14452904681331077 as 0.145. A test
    // below relies on that difference.
    for (const QDoubleSpinBox *m : {e.sub_top, e.sub_bottom, e.sub_left, e.sub_right, e.sub_hspace, e.sub_wspace}) {
        EXPECT_EQ(m->decimals(), 3);
        EXPECT_EQ(m->maximum(), 1.0);
        EXPECT_EQ(m->singleStep(), 0.01);
    }
    EXPECT_EQ(e.figwidth->maximum(), 99.99);
    EXPECT_EQ(e.figwidth->singleStep(), 1.0);
    EXPECT_FALSE(e.checkBox_2->isChecked());
    EXPECT_EQ(e.checkBox_2->text(), "Auto tight layout");
    EXPECT_TRUE(e.checkBox_x->isChecked());
    EXPECT_TRUE(e.checkBox_y->isChecked());
    EXPECT_EQ(e.checkBox_x->text(), "Align XLabel");
    EXPECT_TRUE(e.label_27->text().isEmpty());
    // A ratio table is a single row with one column per ratio, which is why the record tests
    // address its cells as (0, column).
    for (const QTableWidget *t : {e.htb, e.wtb}) {
        EXPECT_EQ(t->rowCount(), 1);
        EXPECT_TRUE(t->horizontalHeader()->isHidden());
        EXPECT_TRUE(t->verticalHeader()->isHidden());
        EXPECT_EQ(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(t->selectionMode(), QAbstractItemView::SingleSelection);
    }
}

TEST(CanvasEditorRecord, AGridRecordIsShownAndReadBackAsANewRecord)
{
    const Record given = gridRecord();
    CanvasParamEditer e(given, true);
    e.writesetting();
    EXPECT_EQ(e.figwidth->value(), 16.0);
    EXPECT_EQ(e.figfc->lineedit->text(), "#ffeeddff");
    EXPECT_EQ(e.sub_bottom->value(), 0.125);
    // isHidden() tells whether a widget was hidden explicitly, so it gives an answer although this
    // form is not shown. isVisible() would be false for each widget here. The assertion stops the
    // test before item(0, 1) is used on a table that was not filled.
    ASSERT_FALSE(e.htb->isHidden());
    EXPECT_EQ(e.htb->columnCount(), 2);
    EXPECT_EQ(e.htb->item(0, 1)->text(), "2");
    EXPECT_EQ(e.htb->item(0, 1)->data(Qt::UserRole).toDouble(), 2.0);
    EXPECT_TRUE(e.wtb->isHidden());   // a single column
    EXPECT_FALSE(e.label_19->isHidden());
    EXPECT_FALSE(e.checkBox_x->isChecked());
    EXPECT_TRUE(e.checkBox_y->isChecked());   // the record says nothing: the form's start
    EXPECT_EQ(e.suptitleedit->text(), "Runs");
    EXPECT_EQ(e.title_x->value(), 0.4);
    EXPECT_EQ(e.comboBox_titleha->currentText(), "left");
    EXPECT_EQ(e.comboBox_titleva->currentText(), "bottom");
    EXPECT_EQ(e.suptitlecolor->color(), "#ff0000ff");
    EXPECT_EQ(e.suptitlefont->font(), font("DejaVu Serif", "italic", "bold", 14));
    // The super labels the figure lacks keep the form's start.
    EXPECT_TRUE(e.supxedit->text().isEmpty());
    EXPECT_EQ(e.xl_y->value(), 0.01);
    EXPECT_EQ(e.comboBox_xva->currentText(), "bottom");

    // Changes the text of one cell, as typing into it would. The ratio read back has to follow the
    // text: {1, 2} in the given record becomes {3.0, 2.0}.
    e.htb->item(0, 0)->setText("3");
    const Record r = e.readsetting();
    // The comparison covers the order of the keys too. Against the given record, colormap is gone,
    // alignedy has come in from its check box, and no super label appears because their text
    // fields are empty.
    EXPECT_EQ(r.keys(), QStringList({"figsize", "facecolor", "autolayout", "top", "bottom", "left", "right", "hspace",
                                     "wspace", "height_ratios", "width_ratios", "alignedx", "alignedy", "suptitle"}));
    EXPECT_EQ(r.at("figsize"), Value(List{16.0, 9.5}));
    EXPECT_EQ(r.at("height_ratios"), Value(List{3.0, 2.0}));
    // The type of the ratios is pinned beside their value. Those read from table cells are doubles
    // even where the record had integers, whereas the hidden table of a single column gives the
    // integer 1, whatever the record held: here 1.5 went in.
    EXPECT_TRUE(r.at("height_ratios").toList()[1].isDouble());
    EXPECT_EQ(r.at("width_ratios"), Value(List{1}));
    EXPECT_TRUE(r.at("width_ratios").toList()[0].isInt());
    EXPECT_EQ(r.at("alignedx"), Value(false));
    EXPECT_EQ(r.at("alignedy"), Value(true));
    const Record &title = r.at("suptitle").toRecord();
    EXPECT_EQ(title.keys(), QStringList({"label", "font", "ha", "va", "pos", "color"}));
    EXPECT_EQ(title, given.at("suptitle").toRecord());
    // Reading changes nothing: the same record again, the given one untouched.
    EXPECT_EQ(e.readsetting(), r);
    EXPECT_EQ(e.settingparm(), given);

    // A super title whose text is cleared is left out.
    e.suptitleedit->clear();
    EXPECT_FALSE(e.readsetting().contains("suptitle"));
}

TEST(CanvasEditorRecord, AFigureWithoutAGridShowsAndReturnsOnlyTheNineCanvasKeys)
{
    Record given = gridRecord();
    // insert() on a key that exists replaces its value, so autolayout turns from false to true and
    // differs from the unchecked start of checkBox_2.
    given.insert("autolayout", true);
    // The false marks a figure without a grid. The record still carries a super title and ratios,
    // which shows that this argument, not the absence of the keys, keeps them out of the widgets
    // and out of the result.
    CanvasParamEditer e(given, false);
    e.writesetting();
    EXPECT_TRUE(e.widget->isHidden());
    EXPECT_TRUE(e.verticalFrame->isHidden());
    EXPECT_TRUE(e.checkBox_2->isChecked());
    EXPECT_TRUE(e.suptitleedit->text().isEmpty());   // not written for such a figure
    EXPECT_EQ(e.readsetting().keys(), QStringList({"figsize", "facecolor", "autolayout", "top", "bottom", "left",
                                                   "right", "hspace", "wspace"}));
}

// Size and margins of more decimals than the boxes show come back as held while the
// boxes show them; an edited box gives what it holds.
TEST(CanvasEditorRecord, SizeAndMarginsComeBackAsHeldUntilEdited)
{
    Record given = gridRecord();
    // A margin box holds three decimals, so reading 0.14452904681331077 back from the box alone
    // would give 0.145 and alter the figure on an apply without edits. The editor has to return
    // the number it was given as long as the box still shows it.
    given.insert("figsize", List{11.9888, 10.0076});
    given.insert("bottom", 0.14452904681331077);
    given.insert("hspace", 0.2767299435631619);
    CanvasParamEditer e(given, false);
    e.writesetting();
    Record back = e.readsetting();
    EXPECT_EQ(back.at("figsize"), (List{11.9888, 10.0076}));
    EXPECT_EQ(back.at("bottom"), Value(0.14452904681331077));
    EXPECT_EQ(back.at("hspace"), Value(0.2767299435631619));
    // One margin and one side of the size are edited. The rule works per number, not per key:
    // figsize comes back as {11.9888, 8.0}, the untouched width at full precision beside the new
    // height.
    e.sub_bottom->setValue(0.2);
    e.figheight->setValue(8);
    back = e.readsetting();
    EXPECT_EQ(back.at("figsize"), (List{11.9888, 8.0}));
    EXPECT_EQ(back.at("bottom"), Value(0.2));
    EXPECT_EQ(back.at("hspace"), Value(0.2767299435631619));
}

TEST(CanvasEditorRecord, AMissingKeyOrANonNumberIsNamed)
{
    const struct {
        const char *superKey;   // nullptr: a key of the canvas record itself
        const char *key;
    } cases[] = {{nullptr, "figsize"}, {nullptr, "facecolor"}, {nullptr, "wspace"},
                 {"suptitle", "pos"},  {"suptitle", "va"},     {"suptitle", "font"}, {"suptitle", "color"}};
    for (const auto &c : cases) {
        Record r = gridRecord();
        if (c.superKey) {
            Record sup = r.at(c.superKey).toRecord();
            // sup is a copy of the nested record, so the removal takes effect only once the copy
            // is inserted again under the same key.
            sup.remove(c.key);
            r.insert(c.superKey, sup);
        } else {
            r.remove(c.key);
        }
        // The editor is built outside the try block on purpose of the check: construction must
        // accept an incomplete record, and the KeyError has to come from writesetting().
        // ADD_FAILURE lets the remaining cases run.
        CanvasParamEditer e(r, true);
        try {
            e.writesetting();
            ADD_FAILURE() << "no error without " << c.key;
        } catch (const KeyError &err) {
            EXPECT_TRUE(err.message().contains(QLatin1String(c.key))) << err.message().toStdString();
        }
    }
    Record r = gridRecord();
    // A value of the wrong type is told apart from a missing one: TypeError instead of KeyError.
    // Text in a ratio cell that is no number is a third kind, a ValueError, and it appears on
    // reading because the cell is edited after the writing.
    r.insert("top", "high");
    CanvasParamEditer e(r, true);
    EXPECT_THROW(e.writesetting(), TypeError);

    CanvasParamEditer cells(gridRecord(), true);
    cells.writesetting();
    cells.htb->item(0, 0)->setText("wide");
    EXPECT_THROW(cells.readsetting(), ValueError);
}

TEST(CanvasEditorRecord, AlignmentsAreChosenByValueAndReadBackUntranslated)
{
    MarkingTranslator marking;
    // Installed before an editor is built, so that the lists are filled with marked texts. It must
    // be removed again at the end, or later tests in this process would see marked texts as well.
    QCoreApplication::installTranslator(&marking);
    const struct {
        const char *ha, *va;
        int haIndex, vaIndex;
    } cases[] = {{"center", "center", 0, 1}, {"left", "bottom", 1, 2}, {"right", "top", 2, 0},
                 {"middle", "baseline", 0, 0}};   // no such items: the form's start stays
    // Indices count in the lists center, left, right and top, center, bottom. "left" with "bottom"
    // gives 1 and 2. "middle" and "baseline" match nothing, so both lists stay at 0 and the record
    // read back says "center" and "top". Matching by the shown text would fail here, since each
    // item begins with the mark.
    for (const auto &c : cases) {
        Record r = gridRecord();
        Record sup = r.at("suptitle").toRecord();
        sup.insert("ha", c.ha);
        sup.insert("va", c.va);
        r.insert("suptitle", sup);
        CanvasParamEditer e(r, true);
        e.writesetting();
        EXPECT_EQ(e.comboBox_titleha->currentIndex(), c.haIndex) << c.ha;
        EXPECT_EQ(e.comboBox_titleva->currentIndex(), c.vaIndex) << c.va;
        EXPECT_TRUE(e.comboBox_titleha->currentText().startsWith(QStringLiteral("译")));
        const Record back = e.readsetting().at("suptitle").toRecord();
        EXPECT_EQ(back.at("ha").asString(), CanvasParamEditer::horizontalAlignments()[c.haIndex]);
        EXPECT_EQ(back.at("va").asString(), CanvasParamEditer::verticalAlignments()[c.vaIndex]);
    }
    QCoreApplication::removeTranslator(&marking);
}

TEST(CanvasEditorRecord, ApplyAndAcceptEmitTheRecordAndRejectOnlyCloses)
{
    CanvasParamEditer e(gridRecord(), true);
    e.writesetting();
    // Shown first, because the visibility checks below tell something only for a window that was
    // open. The signal count then goes 1 after apply, still 1 after reject and 2 after accept.
    e.show();
    QSignalSpy spy(&e, &CanvasParamEditer::parmSignal);
    e.apply();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<Record>(), e.readsetting());
    EXPECT_TRUE(e.isVisible());
    e.reject();
    EXPECT_EQ(spy.size(), 1);
    EXPECT_FALSE(e.isVisible());
    e.show();
    e.accept();
    EXPECT_EQ(spy.size(), 2);
    EXPECT_FALSE(e.isVisible());
}

// The colours of the three super texts sit in narrow columns of the dialog: each shows
// its whole text, the "#" of the start and the alpha of the end, beside its swatch, in
// the plain style and under a style sheet that pads the fields.
TEST(CanvasEditorSuperTexts, EachColourIsShownWhole)
{
    for (const QString &sheet : {QString(), QStringLiteral("QLineEdit { padding: 2px 6px; border: 1px solid gray; }")}) {
        CanvasParmSetter d(gridRecord(), true);
        d.setStyleSheet(sheet);
        d.writesetting();
        d.show();
        // Lets the pending layout and style sheet work happen, so the fields have their final
        // widths before they are measured.
        QCoreApplication::processEvents();
        for (ColorLayout *c : {d.setwidget->suptitlecolor, d.setwidget->supxcolor, d.setwidget->supycolor}) {
            c->_initsetcolor(QStringLiteral("#dddddddd"));
            QLineEdit *edit = c->lineedit;
            // Where the text is cut, the field scrolls: the cursor at the end stands
            // nearer its start than the text is wide.
            edit->setCursorPosition(int(edit->text().size()));
            // QLineEdit settles its horizontal scroll while painting. Without an immediate repaint
            // after each cursor move, the cursor rectangle could still belong to the former scroll
            // position.
            edit->repaint();
            const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
            edit->setCursorPosition(0);
            edit->repaint();
            const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
            // The distance between the two cursor positions is the visible width of the text. In a
            // field too narrow it falls short of the advance; the added 1 allows a pixel of
            // difference.
            EXPECT_GE(end - start + 1, edit->fontMetrics().horizontalAdvance(edit->text())) << qPrintable(sheet);
            // and its swatch stands beside it, not over it
            EXPECT_GT(c->button->geometry().left(), edit->geometry().right()) << qPrintable(sheet);
        }
    }
}

TEST(CanvasEditorSuperTexts, ASuperLabelTheFigureLacksIsAddedByTypingItsText)
{
    FigureGuard w(newFigure());
    ASSERT_EQ(w->fig()->get_supxlabel(), nullptr);
    w->figtree->setCurrentItem(w->figtree->topLevelItem(0));
    // The signal stands in for a double click on the figure's entry in the tree, which opens the
    // canvas dialog and leaves it in w->canvasditer.
    emit w->figtree->itemDoubleClicked(w->figtree->topLevelItem(0), 0);
    CanvasParmSetter *dialog = w->canvasditer;
    ASSERT_NE(dialog, nullptr);
    CanvasParamEditer *editor = dialog->setwidget;
    ASSERT_TRUE(editor->supxedit->isEnabled());
    QTest::keyClicks(editor->supxedit, QStringLiteral("Time (s)"));
    editor->xl_y->setValue(0.03);
    editor->comboBox_xha->setCurrentIndex(2);   // right
    editor->supxcolor->setColor(QStringLiteral("#0000ffff"));
    // Apply sends the editor's record to the figure and leaves the dialog open. The vertical
    // alignment was not touched, so the label takes the form's start, "bottom", while the right
    // alignment and the y of 0.03 come from the edits.
    dialog->bt_apply->click();

    const plot::Text *label = w->fig()->get_supxlabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "Time (s)");
    EXPECT_NEAR(label->get_position().y, 0.03, 1e-9);
    EXPECT_EQ(label->get_ha(), "right");
    EXPECT_EQ(label->get_va(), "bottom");
    EXPECT_EQ(plot::to_hex(label->get_color(), true), "#0000ffff");
    EXPECT_EQ(w->fig()->get_suptitle(), nullptr);   // its text stayed empty
    EXPECT_EQ(w->fig()->get_supylabel(), nullptr);
    dialog->bt_cancel->click();

    // The figure's record holds it now, and the editor opened again shows it.
    EXPECT_TRUE(w->setupio().getfigureparm(true).contains("supxlabel"));
    emit w->figtree->itemDoubleClicked(w->figtree->topLevelItem(0), 0);
    // The dialog is taken from the window again after the second double click instead of through
    // the earlier pointer, since that one was closed by Cancel.
    ASSERT_NE(w->canvasditer, nullptr);
    EXPECT_EQ(w->canvasditer->setwidget->supxedit->text(), "Time (s)");
    EXPECT_EQ(w->canvasditer->setwidget->comboBox_xha->currentText(), "right");
    w->canvasditer->bt_cancel->click();
}
