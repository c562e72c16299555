// The Designer forms of the style pickers and plot set-up dialogs: the names, texts,
// ranges, starting values and places their users rely on, and the translation context
// each asks its texts under.
#include "pickertest.h"

#include "velmora/apps/visualization/figureeditwidget/ui/customui/custompicture.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/boxchartinit.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawcolorform.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawnormedit.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawpsd.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/figureeditor.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/heatmapdlg.h"
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/listedcolour.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

using Builder = std::function<std::unique_ptr<QWidget>(const QString &presetName)>;

// Form is a class with setupUi and Top the widget class it is laid out on. The returned function
// captures nothing, so it can sit in the static case table, and it makes a new top widget on every
// call, so one test cannot leave a changed widget to the next.
template <class Form, class Top>
Builder builder()
{
    return [](const QString &name) -> std::unique_ptr<QWidget> {
        auto top = std::make_unique<Top>();
        // The name is set before setupUi runs, because the tests ask two things of a form: that it
        // names a top whose name is empty, and that it leaves alone a name that is already there.
        top->setObjectName(name);
        // The form object ends with this call while the widgets live on under the top widget.
        // Tests that use a builder therefore look parts up by object name, and tests that need the
        // form's own pointers call setupUi themselves.
        Form form;
        form.setupUi(top.get());
        // The pointer converts to one for the base class. Deleting the dialog or wizard through it
        // later is well defined because the QWidget destructor is virtual.
        return top;
    };
}

// One row of the table that the first two tests walk: how to build a form and what it must show
// afterwards.
struct FormCase {
    const char *form;
    const char *context;   // the translation context, also the name of an unnamed top widget
    Builder build;
    std::vector<std::pair<const char *, QString>> texts;   // object name ("" the top widget), text shown
};

// The table is built on the first call and handed out by reference, so the loops over it, and the
// name and text pairs bound inside them, refer to data that lasts until the program ends.
const std::vector<FormCase> &formCases()
{
    // Texts are compared character by character, so spelling, letter case and trailing blanks
    // count: "Selected Color  " ends in two spaces and "Asexgrid " in one. The entries of a list
    // are written as one string joined by bars, as in "none|default|mean|linear", which fixes
    // their order and number too.
    static const std::vector<FormCase> cases{
        {"drawnormedit", "Dialog", builder<drawnormedit::Ui_Dialog, QDialog>(),
         {{"", "Cmap Normalization"}, {"label", "NormType"}, {"label_4", "vcenter"}, {"label_3", "Vmax"},
          {"label_5", "halfrange"}, {"label_6", "gamma"}, {"label_8", "ncolors"}, {"label_2", "Vmin"},
          {"label_7", "boundaries"}, {"comboBox_normype", ""}, {"normrange", ""}}},
        {"listedcolour", "ListedColour", builder<Ui_ListedColour, QDialog>(),
         {{"", "Dialog"}, {"label_3", "Segment"}, {"label_2", "List Num"}, {"label", "Colormap"},
          {"label_4", "Alpha"}, {"label_alpha", "TextLabel"}, {"radioButton", "From Start"},
          {"radioButton_2", "Evenly"}, {"radioButton_3", "From End"}, {"comboBox_cmap", ""}, {"lineEdit", ""}}},
        {"heatmapdlg", "heatmapDlglog", builder<Ui_heatmapDlglog, QDialog>(),
         {{"", "Dialog"}, {"label_2", "XticksLabel"}, {"comboBox", "Header|Name|First Row|None"},
          {"label_3", "YticksLabel"}, {"comboBox_2", "RowIndex|First Column"}, {"checkBox", "Show annotation"},
          {"label", "fmt"}, {"lineEdit", ".2g"}, {"checkBox_2", "transpose"}}},
        {"drawpsd", "Dialog", builder<drawpsd::Ui_Dialog, QDialog>(),
         {{"", "Dialog"}, {"label", "Sample Frequency"}, {"lineEdit_fs", "256"}, {"label_2", "Window"},
          {"label_3", "nfft"}, {"lineEdit_nfft", "256"}, {"label_4", "detrend"},
          {"comboBox_detrend", "none|default|mean|linear"}, {"label_5", "sides"},
          {"comboBox_side", "default|onesided|twosided"}, {"comboBox_window", ""}}},
        {"boxchartinit", "BoxChartInitForm", builder<Ui_BoxChartInitForm, QDialog>(),
         {{"", "Form"}, {"label_3", "orientation"}, {"radioButton_2", "horizontal"}, {"radioButton", "vertical"},
          {"checkBox", "notch"}, {"checkBox_2", "showmeans"}}},
        {"figureeditor", "FigEditerForm", builder<Ui_FigEditerForm, QWidget>(),
         {{"", "Form"}, {"label", "SizeModel"},
          {"comboBox_sizemodel", "Customed|SCI one Column|SCI 1/2 Column|SCI 1/4 Column"},
          {"label_2", "Width(cm)"}, {"label_3", "Height(cm)"}, {"label_4", "Facecolor"}, {"label_5", "suptitle"},
          {"label_6", "color"}, {"label_7", "font"}, {"label_8", "supxlabel"}, {"label_9", "color"},
          {"label_10", "font"}, {"label_11", "supylabel"}, {"label_25", "color"}, {"label_12", "font"},
          {"bt_apply", "Apply"}, {"bt_cancel", "Cancel"}, {"bt_ok", "OK"}}},
        {"drawcolorform", "DrawColorForm", builder<Ui_DrawColorForm, QWidget>(),
         {{"", "Color Selector"}, {"label_4", "Base Color"}, {"label", "Selected Color  "}, {"pbt_rcolor", ""},
          {"label_6", "Tableau Color"}, {"label_2", "Alpha  "}, {"label_5", "100"}, {"label_3", "CSS Color"},
          {"lineEdit", ""}}},
        {"custompicture", "Wizard", builder<Ui_Wizard, QWizard>(),
         {{"", "Wizard"}, {"wizardPage1", "Asexgrid "}, {"label", ""}, {"label_4", "Figure Size"},
          {"label_5", "Width/cm"}, {"label_6", "Height/cm"}, {"label_7", "Axes Grids"}, {"label_8", "Rows"},
          {"label_9", "Cols"}, {"wizardPage2", "Add Axes"}, {"pbt_reset", "Reset"}, {"pbt_set", "Add Axes"},
          {"wizardPage3", "Set Axes Type"}, {"wizardPage4", "Preview"}}},
    };
    return cases;
}

// Finds the object a table row speaks of, or null when no descendant has that name. The result is
// a plain QObject, so a row is not bound to one widget class.
QObject *part(QWidget *top, const char *name)
{
    // The top widget needs its own branch because findChild searches the descendants and does not
    // return the object it is called on.
    if (!*name) return top;
    return top->findChild<QObject *>(QString::fromLatin1(name));
}

// Looks a part up by name and class together: an object of the right name but another class counts
// as missing, so each call also checks the type the test goes on to use.
template <class T>
T *child(QWidget *top, const char *name)
{
    T *w = top->findChild<T *>(QString::fromLatin1(name));
    // A fatal ASSERT_ macro needs a function that returns void, so a missing part is recorded here
    // with its name and the null pointer goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST(PickerForms, ShowTheTextsOfTheirTablesAndNameAnUnnamedTop)
{
    for (const FormCase &c : formCases()) {
        SCOPED_TRACE(c.form);
        // With no name given beforehand, the form has to supply one, and the next line expects it
        // to equal the translation context, for example "ListedColour".
        const auto top = c.build(QString());
        EXPECT_EQ(top->objectName(), QString::fromLatin1(c.context));
        for (const auto &[name, text] : c.texts) {
            QObject *o = part(top.get(), name);
            // This ends the whole test, not just the current form, so that a null object is not
            // passed on to shownText. The trace then tells which form lacked the part.
            ASSERT_NE(o, nullptr) << name;
            EXPECT_EQ(shownText(o), text) << name;
        }
    }
}

// Naming the top widget and choosing the translation context are separate matters: a window
// already called "SomeWindow" keeps that name, and its texts must still be found under the form's
// context.
TEST(PickerForms, KeepANameGivenBeforeAndStillTranslateUnderTheirOwnContext)
{
    for (const FormCase &c : formCases()) {
        SCOPED_TRACE(c.form);
        // The marker has to be in place before the form is built, since setupUi sets the texts.
        // Being declared first, it also outlives the widget, which is destroyed before it at the
        // end of each pass.
        const Marked marked{QString::fromLatin1(c.context)};
        const auto top = c.build(QStringLiteral("SomeWindow"));
        EXPECT_EQ(top->objectName(), u"SomeWindow");
        for (const auto &[name, text] : c.texts) {
            // A row that expects no text has nothing that could carry the mark.
            if (text.isEmpty()) continue;
            const QString shown = shownText(part(top.get(), name));
            // The check looks at the beginning of the string, so for a list written with bars it
            // proves the mark on the first entry.
            EXPECT_TRUE(shown.startsWith(u"译")) << name << ": " << shown.toStdString();
        }
    }
}

TEST(PickerForms, NormalisationFormHoldsItsRangesInAFixedWindow)
{
    const auto top = builder<drawnormedit::Ui_Dialog, QDialog>()(QString());
    // Size, minimum and maximum are all the same, which is what keeps the user from resizing the
    // window.
    EXPECT_EQ(top->size(), QSize(500, 265));
    EXPECT_EQ(top->minimumSize(), QSize(500, 265));
    EXPECT_EQ(top->maximumSize(), QSize(500, 265));
    // The number boxes show their values whole (no fixed count of decimals), wide
    // enough for the text of any limit.
    struct Range { const char *name; double lo, hi, value; };
    // The limits differ from box to box and are not symmetric, so each is listed by itself: vmin
    // runs from -1e18 to 1e32, for instance, and vmax from -1e33 to 1e27. The last number is the
    // value the form starts with.
    for (const Range &r : {Range{"vmin", -1e18, 1e32, 0}, Range{"vmax", -1e33, 1e27, 1},
                           Range{"gamma", -9e27, 1e31, 1}, Range{"vcenter", -1e35, 1e35, 0},
                           Range{"halfrange", -1e26, 1e33, 4}}) {
        // The box is looked up under its Qt base class and its own class is tested on the next
        // line. A plain QDoubleSpinBox of the right name would thus fail with a message about its
        // class and still have its range checked.
        auto *box = child<QDoubleSpinBox>(top.get(), r.name);
        EXPECT_TRUE(qobject_cast<velmora::figureeditwidget::NumberSpinBox *>(box)) << r.name;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which matters for limits such as
        // 1e35 that a double cannot hold exactly.
        EXPECT_DOUBLE_EQ(box->minimum(), r.lo) << r.name;
        EXPECT_DOUBLE_EQ(box->maximum(), r.hi) << r.name;
        EXPECT_DOUBLE_EQ(box->value(), r.value) << r.name;
        EXPECT_EQ(box->minimumSize(), QSize(170, 25)) << r.name;
        EXPECT_EQ(box->maximumSize(), QSize(170, 25)) << r.name;
    }
    auto *ncolors = child<QSpinBox>(top.get(), "ncolors");
    EXPECT_EQ(ncolors->minimum(), 1);
    EXPECT_EQ(ncolors->maximum(), 256);
    // A QSpinBox stops at 99 unless told otherwise and setValue clamps to the range, so a starting
    // value of 256 needs the maximum to be raised before the value is set.
    EXPECT_EQ(ncolors->value(), 256);
    EXPECT_EQ(child<QComboBox>(top.get(), "comboBox_normype")->count(), 0);
    // Focus follows the order of creation, not the grid.
    QWidget *next = child<QWidget>(top.get(), "comboBox_normype")->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    // The loop above skips labels and other widgets that the Tab key does not reach. It tests the
    // TabFocus bit instead of comparing for equality, because StrongFocus and WheelFocus contain
    // that bit. The focus chain is a ring, so the walk comes to an end at the latest when it is
    // back at the combo box.
    EXPECT_EQ(next, child<QWidget>(top.get(), "gamma"));
}

TEST(PickerForms, ListedColourFormOffersFullRangesAndOneModeAtATime)
{
    const auto top = builder<Ui_ListedColour, QDialog>()(QString());
    EXPECT_EQ(top->size(), QSize(400, 190));
    auto *lut = child<QSpinBox>(top.get(), "spinBox_lut");
    EXPECT_EQ(lut->maximum(), 256);
    // As with ncolors above, the value 256 survives only if the range is widened first. The slider
    // below is the same case, since a QSlider ends at 99 by default and has to show 100.
    EXPECT_EQ(lut->value(), 256);
    EXPECT_EQ(lut->buttonSymbols(), QAbstractSpinBox::PlusMinus);
    EXPECT_EQ(lut->minimumSize(), QSize(45, 25));
    EXPECT_EQ(lut->maximumSize(), QSize(45, 25));
    auto *slider = child<QSlider>(top.get(), "slider_alpha");
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 100);
    auto *edit = child<QLineEdit>(top.get(), "lineEdit");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->maximumSize(), QSize(50, 25));
    auto *group = child<QButtonGroup>(top.get(), "buttonGroup");
    // All three radio buttons must belong to the group, because its exclusiveness is what switches
    // the others off.
    ASSERT_EQ(group->buttons().size(), 3);
    EXPECT_TRUE(group->exclusive());
    EXPECT_EQ(group->checkedButton(), child<QAbstractButton>(top.get(), "radioButton_2"));
    // click() acts as a user's click does, so the group reacts to it: choosing "From End" has to
    // clear "Evenly", the mode the form starts in.
    child<QAbstractButton>(top.get(), "radioButton_3")->click();
    EXPECT_FALSE(child<QAbstractButton>(top.get(), "radioButton_2")->isChecked());
    // The form creates this layout but puts nothing into it.
    EXPECT_EQ(child<QVBoxLayout>(top.get(), "verticalLayout_2")->count(), 0);
}

TEST(PickerForms, HeatmapFormLeavesRowsOneThreeAndSevenEmpty)
{
    const auto top = builder<Ui_heatmapDlglog, QDialog>()(QString());
    EXPECT_EQ(top->size(), QSize(267, 185));
    auto *form = child<QFormLayout>(top.get(), "formLayout");
    // QFormLayout counts rows up to the last one in use, so the empty rows are included: the
    // button box in row 8 makes nine rows.
    EXPECT_EQ(form->rowCount(), 9);
    // Both cells of these rows are empty. Code that places widgets by row number depends on the
    // gaps, and closing them would shift every later row.
    for (int row : {1, 3, 7}) {
        EXPECT_EQ(form->itemAt(row, QFormLayout::LabelRole), nullptr) << row;
        EXPECT_EQ(form->itemAt(row, QFormLayout::FieldRole), nullptr) << row;
    }
    // The transpose box sits in the label column of row 4, while the annotation box and the
    // buttons each span both columns of their rows.
    EXPECT_EQ(form->itemAt(4, QFormLayout::LabelRole)->widget(), child<QWidget>(top.get(), "checkBox_2"));
    EXPECT_EQ(form->itemAt(5, QFormLayout::SpanningRole)->widget(), child<QWidget>(top.get(), "checkBox"));
    EXPECT_EQ(form->itemAt(8, QFormLayout::SpanningRole)->widget(), child<QWidget>(top.get(), "buttonBox"));
}

TEST(PickerForms, PsdFormHoldsItsHeight)
{
    const auto top = builder<drawpsd::Ui_Dialog, QDialog>()(QString());
    EXPECT_EQ(top->size(), QSize(400, 240));
    EXPECT_EQ(top->minimumHeight(), 240);
    EXPECT_EQ(top->maximumHeight(), 240);
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the dialog can still be widened although its
    // height is fixed at 240.
    EXPECT_EQ(top->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(child<QComboBox>(top.get(), "comboBox_window")->count(), 0);
    // A combo box makes the first entry added to it current, so "none" is what the form starts
    // with.
    EXPECT_EQ(child<QComboBox>(top.get(), "comboBox_detrend")->currentIndex(), 0);
}

TEST(PickerForms, BoxChartFormConnectsNothing)
{
    const auto top = builder<Ui_BoxChartInitForm, QDialog>()(QString());
    // The cast is valid because the builder was given QDialog as its top class and merely returns
    // it as a QWidget.
    auto *dialog = static_cast<QDialog *>(top.get());
    EXPECT_EQ(top->size(), QSize(400, 120));
    // Height may shrink to 0 but not pass 120, and width stays between 400 and 450, so the
    // starting size of 400 by 120 is at the lower end of one range and the upper end of the other.
    EXPECT_EQ(top->minimumSize(), QSize(400, 0));
    EXPECT_EQ(top->maximumSize(), QSize(450, 120));
    EXPECT_TRUE(child<QRadioButton>(top.get(), "radioButton")->isChecked());
    // The top left cell of the grid holds no item at all.
    EXPECT_EQ(child<QGridLayout>(top.get(), "gridLayout")->itemAtPosition(0, 0), nullptr);
    dialog->show();
    // In other dialogs this button press closes the window. This form connects no button to accept
    // or reject, so whoever uses it has to make those connections.
    press(dialog, true);
    EXPECT_TRUE(dialog->isVisible());
    // A result of 0 is also QDialog::Rejected, so it does not by itself show that the dialog was
    // left open; the visibility check before it does that.
    EXPECT_EQ(dialog->result(), 0);
}

TEST(PickerForms, FigureEditorFormHasThreePagesAndAButtonRowWithAGap)
{
    const auto top = builder<Ui_FigEditerForm, QWidget>()(QString());
    EXPECT_EQ(top->minimumWidth(), 480);
    EXPECT_EQ(top->maximumSize(), QSize(500, 800));
    auto *tabs = child<QTabWidget>(top.get(), "tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Titles and object names differ in letter case, "Axes" against "axes", so the two lists are
    // checked separately.
    const QStringList titles{"Figax", "Axes", "Curves"}, pages{"figax", "axes", "curves"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->tabText(i), titles[i]);
        EXPECT_EQ(tabs->widget(i)->objectName(), pages[i]);
    }
    for (const char *inner : {"axestab", "curvetab"}) {
        EXPECT_EQ(child<QTabWidget>(top.get(), inner)->count(), 0);
        // A QTabWidget without pages reports -1 as its current index.
        EXPECT_EQ(child<QTabWidget>(top.get(), inner)->currentIndex(), -1);
    }
    auto *ok = child<QPushButton>(top.get(), "bt_ok");
    // A push button gets autoDefault by itself when it stands in a QDialog. The top here is a
    // plain QWidget, so the form has to switch it on.
    EXPECT_TRUE(ok->autoDefault());
    EXPECT_FALSE(ok->isDefault());
    auto *row = child<QGridLayout>(top.get(), "gridLayout_3");
    EXPECT_EQ(row->itemAtPosition(0, 0)->widget(), ok);
    EXPECT_EQ(row->itemAtPosition(0, 1)->widget(), child<QWidget>(top.get(), "bt_cancel"));
    // The gap between Cancel and Apply is an unused column, not a spacer item, which is why the
    // cell is null.
    EXPECT_EQ(row->itemAtPosition(0, 2), nullptr);
    EXPECT_EQ(row->itemAtPosition(0, 3)->widget(), child<QWidget>(top.get(), "bt_apply"));
    auto *form = child<QFormLayout>(top.get(), "formLayout");
    // The form keeps this field cell and the label cells of rows 5, 7 and 9 unoccupied.
    EXPECT_EQ(form->itemAt(3, QFormLayout::FieldRole), nullptr);
    for (int r : {5, 7, 9}) EXPECT_EQ(form->itemAt(r, QFormLayout::LabelRole), nullptr) << r;
    EXPECT_EQ(child<QWidget>(top.get(), "figwidth")->minimumSize(), QSize(100, 25));
    EXPECT_EQ(child<QWidget>(top.get(), "figheight")->minimumSize(), QSize(0, 25));
    EXPECT_EQ(child<QWidget>(top.get(), "curvetab")->maximumWidth(), 480);
}

TEST(PickerForms, ColourSelectorLabelFollowsTheSliderUntilTheTextsAreSetAgain)
{
    // This form is set up by hand because the test needs its member pointers, both to move the
    // slider and to call retranslateUi later.
    auto top = std::make_unique<QWidget>();
    Ui_DrawColorForm form;
    form.setupUi(top.get());
    EXPECT_EQ(top->minimumWidth(), 400);
    EXPECT_EQ(top->maximumSize(), QSize(400, 440));
    auto *lay = child<QVBoxLayout>(top.get(), "verticalLayout");
    ASSERT_EQ(lay->count(), 7);
    // Positions 2 and 3 hold nested rows, not widgets, so they are recognised by the layout's
    // object name. The numbers of those names run against their order: horizontalLayout_5 comes
    // first.
    EXPECT_EQ(lay->itemAt(2)->layout()->objectName(), u"horizontalLayout_5");
    EXPECT_EQ(lay->itemAt(3)->layout()->objectName(), u"horizontalLayout_4");
    EXPECT_EQ(lay->itemAt(4)->widget(), form.label_3);
    for (QTableWidget *t : {form.bctw, form.tctw, form.csstw}) {
        EXPECT_EQ(t->rowCount(), 0);
        EXPECT_FALSE(t->showGrid());
        EXPECT_TRUE(t->horizontalHeader()->isHidden() && t->verticalHeader()->isHidden());
    }
    EXPECT_EQ(form.horizontalSlider->value(), 0);
    EXPECT_EQ(form.horizontalSlider->singleStep(), 10);
    // At the start the label reads 100 while the slider stands at 0: the label's first text comes
    // from the form's translated texts, not from the slider.
    EXPECT_EQ(form.label_5->text(), u"100");
    // setValue emits valueChanged only when the value really changes. The slider starts at 0, so 0
    // comes last, after 100, where it is a change again and the label has to follow.
    for (int v : {35, 100, 0}) {
        form.horizontalSlider->setValue(v);
        EXPECT_EQ(form.label_5->text(), QString::number(v));
    }
    form.horizontalSlider->setValue(35);
    // Setting the texts again puts the fixed "100" back although the slider still stands at 35.
    // Code that retranslates an open window must write the slider's value into the label
    // afterwards.
    form.retranslateUi(top.get());
    EXPECT_EQ(form.label_5->text(), u"100");
    EXPECT_TRUE(form.pbt_rcolor->isFlat());
}

TEST(PickerForms, LayoutWizardHasFourPagesWithTheirFieldsAndAnEmptyTable)
{
    QWizard wizard;
    Ui_Wizard form;
    form.setupUi(&wizard);
    EXPECT_EQ(wizard.size(), QSize(471, 406));
    EXPECT_FALSE(wizard.isSizeGripEnabled());
    EXPECT_FALSE(wizard.isModal());
    EXPECT_EQ(wizard.wizardStyle(), QWizard::ModernStyle);
    // The pages are numbered from 0 in the order they are added, so page(3) is the fourth one,
    // wizardPage4.
    EXPECT_EQ(wizard.pageIds(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(wizard.page(0), form.wizardPage1);
    EXPECT_EQ(wizard.page(3), form.wizardPage4);
    EXPECT_DOUBLE_EQ(form.figwidth->value(), 20.0);
    EXPECT_DOUBLE_EQ(form.figheight->value(), 15.0);
    EXPECT_DOUBLE_EQ(form.figwidth->minimum(), 1.0);
    EXPECT_DOUBLE_EQ(form.figwidth->maximum(), 99.99);
    EXPECT_EQ(form.spinBox_row->value(), 2);
    EXPECT_EQ(form.spinBox_col->minimum(), 1);
    EXPECT_EQ(form.spinBox_col->maximum(), 99);
    // The element type is spelled out so that pointers to different box classes all convert to
    // QWidget.
    for (QWidget *w : std::initializer_list<QWidget *>{form.figwidth, form.figheight, form.spinBox_row, form.spinBox_col}) {
        EXPECT_EQ(w->minimumHeight(), 30);
        EXPECT_EQ(w->maximumHeight(), 30);
    }
    EXPECT_TRUE(form.label_4->font().bold());
    EXPECT_TRUE(form.label_7->font().bold());
    // The two section headings are bold, and the plain captions under them must not pick that up.
    EXPECT_FALSE(form.label_5->font().bold());
    EXPECT_EQ(form.tableWidget->rowCount(), 2);
    EXPECT_EQ(form.tableWidget->columnCount(), 2);
    EXPECT_TRUE(form.tableWidget->horizontalHeader()->isHidden() && form.tableWidget->verticalHeader()->isHidden());
    // The headers are hidden but their items exist and carry text, so the items are read directly.
    EXPECT_EQ(form.tableWidget->horizontalHeaderItem(1)->text(), u"新建列");
    EXPECT_EQ(form.tableWidget->verticalHeaderItem(0)->text(), u"新建行");
    EXPECT_EQ(form.formLayout->rowCount(), 0);
    EXPECT_EQ(form.verticalLayout_3->count(), 0);
    EXPECT_EQ(form.wizardPage1->subTitle(), QString());
    // The button row reads gap, Add Axes, gap, Reset, gap.
    EXPECT_EQ(form.gridLayout_3->itemAtPosition(0, 1)->widget(), form.pbt_set);
    EXPECT_EQ(form.gridLayout_3->itemAtPosition(0, 3)->widget(), form.pbt_reset);
    // spacerItem() gives null for an item that holds a widget, so this tells a real stretch apart
    // from a button in the wrong column. An empty cell would have no item to ask.
    for (int c : {0, 2, 4}) EXPECT_NE(form.gridLayout_3->itemAtPosition(0, c)->spacerItem(), nullptr) << c;
}
