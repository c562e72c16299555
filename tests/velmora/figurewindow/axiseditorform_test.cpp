// The axes editor form against its tables: every text and list item, the pages and
// their order, the cells it leaves for the editor's rows, the ranges and starting
// values of its boxes, and the translation context of its texts.
// The form comes with the editor that stands on it.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Inherits both QWidget and the generated form class, so the tests reach the controls as plain
// members such as f.tabWidget while the same object is the parent widget that setupUi() fills.
struct Form : QWidget, Ui_AxesEditorForm {
    explicit Form(const QString &name = QString())
    {
        // The name has to be set before setupUi(), which gives its default name only to a widget
        // whose name is still empty. Form() therefore ends up as "AxesEditorForm", while
        // Form("ax0") keeps "ax0".
        setObjectName(name);
        setupUi(this);
    }
};

// Reduces a control to one comparable string by trying the casts in turn. Push buttons and check
// boxes both pass through QAbstractButton. A type outside the four casts gives an empty string,
// the same result as a combo box without items.
QString shown(const QObject *o)
{
    if (auto *w = qobject_cast<const QLabel *>(o)) return w->text();
    if (auto *w = qobject_cast<const QAbstractButton *>(o)) return w->text();
    if (auto *w = qobject_cast<const QLineEdit *>(o)) return w->text();
    if (auto *w = qobject_cast<const QComboBox *>(o)) {
        QStringList items;
        for (int i = 0; i < w->count(); ++i) items << w->itemText(i);
        // Joining with a bar makes the number and order of the items part of the comparison: a box
        // holding left, center and right reads "left|center|right", and swapping two items fails
        // the test.
        return items.join(u'|');
    }
    return QString();
}

// The x, y and z names of one control of the axis pages.
struct Axis3 {
    // These are object names, looked up at run time with findChild(), so they must match the
    // strings set in the form and not just the member names.
    const char *x, *y, *z;
};
// The text each axis page shows on it ("%1" the axis letter in capitals, "%2" in lower case).
struct AxisText {
    Axis3 names;
    // A null yz means that y and z show the same text as x. A null x means that the x control is
    // skipped. An empty string differs from null: it is still checked and demands that the control
    // shows nothing.
    const char *x, *yz;
};

// Built once on the first call and then shared by reference. The rows hold bare pointers, which
// stay valid because they point at string literals; a row must not be given the data of a
// temporary string.
const std::vector<AxisText> &axisTexts()
{
    static const std::vector<AxisText> t{
        {{"label_72", "label_70", "label_86"}, "%1label:", nullptr},
        {{"xlabelloc", "ylabelloc", "zlabelloc"}, "left|center|right", "top|center|bottom"},
        {{"label_73", "label_71", "label_87"}, "Font", nullptr},
        {{"label_135", "label_133", "label_138"}, "Color", nullptr},
        {{"label_137", "label_134", "label_139"}, "Pad", nullptr},
        {{"label_26", "label_25", "label_48"}, "%1lim:", nullptr},
        {{"pbt_reverseX", "pbt_reverseY", "pbt_reverseZ"}, "↔", "↕"},
        {{"label_39", "label_32", "label_49"}, "From", nullptr},
        {{"label_41", "label_33", "label_88"}, "To", nullptr},
        {{"label_51", "label_34", "label_89"}, "Tick style：", nullptr},
        {{"label_12", "label_11", "label_91"}, "Position", nullptr},
        {{"xtickpos", "ytickpos", "ztickpos"}, "bottom|top", "top|bottom"},
        {{"splinesLabel_11", "splinesLabel_10", "splinesLabel_12"}, "Style", nullptr},
        {{"xtickstyle", "ytickstyle", "ztickstyle"}, "in|out|inout", nullptr},
        {{"label_52", "label_35", "label_90"}, "Color", nullptr},
        {{"splinesLabel_15", "splinesLabel_13", "splinesLabel_17"}, "Width", nullptr},
        {{"splinesLabel_16", "splinesLabel_14", "splinesLabel_18"}, "Length", nullptr},
        {{"label_56", "label_42", "label_92"}, "Pad", nullptr},
        {{"label_53", "label_36", "label_93"}, "%2MajorLocator:", nullptr},
        {{"label_24", "label_69", "label_94"}, "numticks", nullptr},
        {{"label_22", "label_74", "label_95"}, "Multiple base", nullptr},
        {{"label_23", "label_75", "label_96"}, "nbins", nullptr},
        {{"checkBox_xmaxlocator_int", "checkBox_ymaxlocator_int", "checkBox_zmaxlocator_int"}, "integer ticks？", nullptr},
        {{"label_65", "label_76", "label_97"}, "Base", nullptr},
        {{"label_13", "label_84", "label_98"}, "numticks", nullptr},
        {{"label_66", "label_77", "label_99"}, "Base", nullptr},
        {{"label_67", "label_78", "label_100"}, "linthresh", nullptr},
        {{"label_19", "label_85", "label_101"}, "numticks", nullptr},
        {{"label_68", "label_79", "label_102"}, "nbins", nullptr},
        {{"label_57", "label_43", "label_103"}, "%2MinorLocator:", nullptr},
        {{"label_60", "label_46", "label_104"}, "Num", nullptr},
        {{"label_61", "label_47", "label_105"}, "Base", nullptr},
        {{"label_58", "label_44", "label_106"}, "%1ticks fmt:", nullptr},
        {{"label_80", "label_81", "label_107"}, "fmt", nullptr},
        {{"label_62", "label_82", "label_108"}, "Unit", nullptr},
        {{"label_63", "label_83", "label_109"}, "seq", nullptr},
        {{"label_9", "label_40", "label_110"}, "vmax", nullptr},
        {{"label_37", "label_54", "label_111"}, "decimals", nullptr},
        {{"label_16", "label_55", "label_112"}, "Func", nullptr},
        {{"label_17", "label_20", "label_113"}, "prefix", nullptr},
        {{"label_18", "label_21", "label_114"}, "suffix", nullptr},
        {{"label_59", "label_45", "label_115"}, "labelFont", nullptr},
        {{"label_149", "label_148", "label_150"}, "labelColor", nullptr},
        {{"label_64", "label_50", "label_116"}, "LabelRotation", nullptr},
        // no text: the separator fields and the two check boxes of the prefix rows
        {{"xtlseq", "yxtlseq", "zxtlseq"}, "", nullptr},
        {{"label_17", "checkBox", "checkBox_2"}, nullptr, ""},
        // filled by the editor, empty in the form
        {{"xmajorlocator", "ymajorlocator", "zmajorlocator"}, "", nullptr},
        {{"xminorlocator", "yminorlocator", "zminorlocator"}, "", nullptr},
        {{"xtformatter", "ytformatter", "ztformatter"}, "", nullptr},
        {{"comboBox_xfunc", "comboBox_yfunc", "comboBox_zfunc"}, "", nullptr},
    };
    return t;
}

// Texts of controls outside the per-axis table, compared literally with no placeholder replaced.
// The rich text of label_14 is matched tag for tag, since QLabel::text() returns the markup as it
// was set and not the rendered words.
const std::vector<std::pair<const char *, QString>> &faceTexts()
{
    static const std::vector<std::pair<const char *, QString>> t{
        {"label_1", "Title:"}, {"label", "Font"}, {"label_2", "Color"}, {"label_38", "FaceColor"},
        {"label_14", R"(<html><head/><body><p><span style=" font-weight:600;">axis aspect</span></p></body></html>)"},
        {"aspecttype", "on|off|equal|scaled|tight|auto|image|square|customed"},
        {"label_3", "Splines:"}, {"bottompostype", "outward|data|axes"}, {"leftpostype", "outward|data|axes"},
        {"toppostype", "outward|data|axes"}, {"rightpostype", "outward|data|axes"},
        {"checkBox_spBottom", "↓"}, {"checkBox_spRight", "→"}, {"checkBox_spleft", "←"}, {"checkBox_spTop", "↑"},
        {"label_4", "LineWidth"}, {"label_5", "LineColor"}, {"label_6", "Legend:"}, {"legendshow", "Show"},
        {"label_30", "Frameon"}, {"frameonShow", "Show"}, {"label_31", "Font"}, {"label_136", "Color"},
        {"label_8", "Grid:"}, {"gridshow", "Show"}, {"label_27", "LineWidth"}, {"label_28", "LineStyle"},
        {"label_29", "LineColor"}, {"gridls", ""},
        {"comboBox_legendloc", "best|upper right|upper left|lower left|lower right|right|center left|center right|"
                               "lower center|upper center|center|customed"},
        {"label_15", "ncol"}, {"label_7", "Loc"}, {"label_10", "Font setting"}, {"applyFontset", "Apply"},
        {"applyaxset", "Apply to all axes"}};
    return t;
}

// The order is the expected tab order, and each entry serves twice: as the tab title, and as the
// stem of the page's object name once the axis suffix is added.
const QStringList kLocators{"AutoLocator", "LinearLocator", "MultipleLocator", "MaxNLocator", "LogLocator",
                            "SymmetricalLogLocator", "NullLocator", "StrCategoryLocator", "FixedLocator"};
const QStringList kFormatters{"ScalarFormatter", "NullFormatter", "StrMethodFormatter", "EngFormatter",
                              "PercentFormatter", "StrCategoryFormatter", "LogFormatter", "FuncFormatter"};

} // namespace

TEST(AxesEditorForm, FrameTabsAndApplyButton)
{
    Form f;
    EXPECT_EQ(f.objectName(), "AxesEditorForm");
    EXPECT_EQ(Form("ax0").objectName(), "ax0");
    EXPECT_EQ(f.windowTitle(), "Form");
    // The starting height equals the maximum height of 650, so from here the form can grow in
    // width, up to 800, but not in height.
    EXPECT_EQ(f.size(), QSize(460, 650));
    EXPECT_EQ(f.minimumSize(), QSize(460, 500));
    EXPECT_EQ(f.maximumSize(), QSize(800, 650));
    const QStringList pages{"frame", "xaxis", "yaxis", "zaxis", "Common"};
    const QStringList titles{"Frame", "Xaxis", "Yaxis", "zaxis", "Common"};
    // Has to be an ASSERT: QTabWidget::widget() returns null for an index past the end, and the
    // loop below dereferences the result for five indexes.
    ASSERT_EQ(f.tabWidget->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.tabWidget->widget(i)->objectName(), pages[i]);
        EXPECT_EQ(f.tabWidget->tabText(i), titles[i]);
    }
    EXPECT_EQ(f.tabWidget->currentIndex(), 0);
    EXPECT_EQ(f.verticalLayout->indexOf(f.applyaxset), 1);
    EXPECT_EQ(f.applyaxset->maximumHeight(), 25);
    EXPECT_EQ(f.applyFontset->size(), QSize(60, 25));
    EXPECT_EQ(f.gridLayout->itemAtPosition(0, 0)->widget(), f.label_10);
    EXPECT_EQ(f.gridLayout->itemAtPosition(1, 1)->widget(), f.applyFontset);
    EXPECT_EQ(f.gridLayout->itemAtPosition(1, 0), nullptr);   // the editor's common font row
}

TEST(AxesEditorForm, ShowsTheTextsOfItsTables)
{
    Form f;
    for (const auto &[name, text] : faceTexts()) {
        // The search goes through all levels of children, so a control is found whatever page or
        // nested tab widget it sits on.
        QObject *o = f.findChild<QObject *>(QString::fromLatin1(name));
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(shown(o), text) << name;
    }
    for (const AxisText &t : axisTexts()) {
        const char *names[] = {t.names.x, t.names.y, t.names.z};
        for (int a = 0; a < 3; ++a) {
            // For the reverse buttons this picks "↔" on x and "↕" on y and z. For the row of
            // label_17, checkBox and checkBox_2 it gives null on x, which the next line skips, and
            // an empty text on the other two.
            const char *text = a == 0 || !t.yz ? t.x : t.yz;
            if (!text) continue;
            QObject *o = f.findChild<QObject *>(QString::fromLatin1(names[a]));
            ASSERT_NE(o, nullptr) << names[a];
            // Plain replacement leaves texts without a marker untouched, so one path serves all
            // rows. With a = 2, "%1lim:" becomes "Zlim:" and "%2MajorLocator:" becomes
            // "zMajorLocator:"; "Font" stays as it is.
            const QString expected = QString::fromUtf8(text)
                                         .replace(QLatin1String("%1"), QChar(u"XYZ"[a]))
                                         .replace(QLatin1String("%2"), QChar(u"xyz"[a]));
            EXPECT_EQ(shown(o), expected) << names[a];
        }
    }
    // The label places start on "center"; the ytl separator keeps its odd name.
    for (QComboBox *c : {f.xlabelloc, f.ylabelloc, f.zlabelloc}) EXPECT_EQ(c->currentIndex(), 1);
    // The y separator is looked up as "yxtlseq" in the table above, so renaming it in the form
    // fails both there and here.
    EXPECT_EQ(f.findChild<QLineEdit *>("ytlseq"), nullptr);
    // QFont::family() returns the family that was asked for, not the one the system substitutes,
    // so this holds on machines where the font is not installed.
    EXPECT_EQ(f.label_1->font().family(), "Microsoft YaHei UI");
    EXPECT_TRUE(f.label_1->font().bold());
    EXPECT_FALSE(f.label_51->font().bold());
    EXPECT_EQ(f.label_14->font().pointSize(), 9);
}

TEST(AxesEditorForm, LocatorAndFormatterPagesInTheirOrder)
{
    Form f;
    // The suffixes keep the page names of the three axes apart, and they do not follow one
    // pattern: the third locator stack uses "_y_2", the third formatter stack "_z". The page
    // LinearLocator of tabWidget_6 is thus "LinearLocator_y_2".
    const std::vector<std::tuple<QTabWidget *, QStringList, QString>> stacks{
        {f.tabWidget_2, kLocators, ""},   {f.tabWidget_3, kLocators, "_y"},   {f.tabWidget_6, kLocators, "_y_2"},
        {f.tabWidget_4, kFormatters, ""}, {f.tabWidget_5, kFormatters, "_y"}, {f.tabWidget_7, kFormatters, "_z"}};
    for (const auto &[stack, pages, suffix] : stacks) {
        SCOPED_TRACE(stack->objectName().toStdString());
        // Stops the test on a wrong count, nine pages for locators and eight for formatters,
        // before the loop dereferences a page that is not there. The trace above adds the name of
        // the stack to the failure.
        ASSERT_EQ(stack->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(stack->widget(i)->objectName(), pages[i] + suffix);
            EXPECT_EQ(stack->tabText(i), pages[i]);
        }
        EXPECT_EQ(stack->currentIndex(), 0);
        // Equal minimum and maximum fix the height at 55, so a stack takes the same height
        // whichever page is in front.
        EXPECT_EQ(stack->minimumHeight(), 55);
        EXPECT_EQ(stack->maximumHeight(), 55);
    }
    // Parameter fields sit on the page of their locator or formatter; empty pages are empty.
    EXPECT_EQ(f.spinBox_zlinelocator_numticks->parentWidget()->objectName(), "LinearLocator_y_2");
    EXPECT_EQ(f.spinbox_ysymloglocator_linthresh->parentWidget()->objectName(), "SymmetricalLogLocator_y");
    EXPECT_EQ(f.zxtlseq->parentWidget()->objectName(), "EngFormatter_z");
    EXPECT_EQ(f.lineEdit_xfuncparm->parentWidget()->objectName(), "FuncFormatter");
    // children() also lists layouts, so a page passes only if it has neither controls nor a layout
    // of its own.
    for (const char *empty : {"AutoLocator", "NullLocator_y", "StrCategoryLocator_y_2", "LogFormatter_z", "ScalarFormatter"})
        EXPECT_TRUE(f.findChild<QWidget *>(empty)->children().isEmpty()) << empty;
}

TEST(AxesEditorForm, LeavesTheEditorsCellsEmpty)
{
    Form f;
    for (int row : {1, 2, 3, 8, 14, 15, 20}) {
        // itemAt() returns null both for an empty cell and for a row that does not exist. Finding
        // the label first proves that the row is there, so the null field below really means a
        // free cell. QFormLayout does not insert a widget into an occupied cell, so a field placed
        // here by the form would block a later setWidget() on it.
        EXPECT_NE(f.formLayout_3->itemAt(row, QFormLayout::LabelRole), nullptr) << row;
        EXPECT_EQ(f.formLayout_3->itemAt(row, QFormLayout::FieldRole), nullptr) << row;
    }
    // Rows count from 0, so row 20 in the list above is the last one. Inserting or removing a row
    // shifts the numbers used in this test.
    EXPECT_EQ(f.formLayout_3->rowCount(), 21);
    EXPECT_EQ(f.formLayout_3->itemAt(12, QFormLayout::LabelRole), nullptr);
    // The field holds a nested layout and not a single widget, so the item is asked for layout();
    // widget() would be null here.
    EXPECT_EQ(f.formLayout_3->itemAt(11, QFormLayout::FieldRole)->layout(), f.gridLayout_18);
    for (QFormLayout *form : {f.formLayout_5, f.formLayout_4, f.formLayout_6}) {
        for (int row : {2, 3, 19, 20}) EXPECT_EQ(form->itemAt(row, QFormLayout::FieldRole), nullptr) << row;
        // Only the prefix is compared because one check serves three forms with their own nested
        // grids.
        EXPECT_EQ(form->itemAt(13, QFormLayout::FieldRole)->layout()->objectName().startsWith("gridLayout_1"), true);
        EXPECT_EQ(form->itemAt(14, QFormLayout::LabelRole), nullptr);
    }
    for (QGridLayout *grid : {f.gridLayout_8, f.gridLayout_7, f.gridLayout_11}) EXPECT_EQ(grid->itemAtPosition(1, 1), nullptr);
    // The spines grid: left and right in row 0, bottom and top in row 1.
    const std::vector<std::tuple<int, int, QWidget *>> spines{
        {0, 0, f.checkBox_spleft},   {0, 1, f.leftpostype},   {0, 2, f.leftpossite},   {0, 3, f.checkBox_spRight},
        {0, 4, f.rightpostype},      {0, 5, f.rightpossite},  {1, 0, f.checkBox_spBottom}, {1, 1, f.bottompostype},
        {1, 2, f.bottompossite},     {1, 3, f.checkBox_spTop}, {1, 4, f.toppostype},     {1, 5, f.toppossite}};
    for (const auto &[r, c, w] : spines) EXPECT_EQ(f.gridLayout_4->itemAtPosition(r, c)->widget(), w) << r << c;
    // Right-to-left layout puts the tick box to the right of the arrow, on the side of the
    // position type in column 1.
    EXPECT_EQ(f.checkBox_spleft->layoutDirection(), Qt::RightToLeft);
}

TEST(AxesEditorForm, RangesAndStartingValues)
{
    Form f;
    struct Spin {
        QSpinBox *box;
        int lo, hi, value;
    };
    // The ranges are not the same on all axes: numticks of the linear locator runs from 2 on x but
    // from 0 on y. A spin box cannot hold a value below its minimum, so the x box starts at 2
    // where the y box starts at 0.
    const std::vector<Spin> spins{
        {f.spinBox_xlinelocator_numticks, 2, 99, 2},    {f.spinBox_ylinelocator_numticks, 0, 99, 0},
        {f.spinBox_xmaxlocator_nbins, 3, 99, 3},        {f.spinBox_zmaxlocator_nbins, 0, 99, 0},
        {f.spinbox_xsymloglocator_numticks, 2, 10, 5},  {f.spinbox_ysymloglocator_numticks, 2, 99, 5},
        {f.spinBox_xfixlocator_nbins, 0, 99, 5},        {f.spinBox_zfixlocator_nbins, 0, 99, 0},
        {f.spinbox_xloglocator_base, 0, 99, 10},        {f.spinbox_zloglocator_numticks, 0, 99, 10},
        {f.xmlNum, 0, 99, 0},                           {f.zmlBase, 0, 99, 10},
        {f.xtlxmax, 0, 100, 100},                       {f.ytldecimals, 0, 10, 2},
        {f.ztldeg, -360, 360, 0},                       {f.lgncol, 1, 100, 1}};
    for (const Spin &s : spins) {
        SCOPED_TRACE(s.box->objectName().toStdString());
        EXPECT_EQ(s.box->minimum(), s.lo);
        EXPECT_EQ(s.box->maximum(), s.hi);
        EXPECT_EQ(s.box->value(), s.value);
    }
    struct DSpin {
        QDoubleSpinBox *box;
        double lo, hi, value;
        int decimals;
    };
    // Decimals belong to the range check, since QDoubleSpinBox rounds its limits and value to
    // them. The spine positions differ too: leftpossite takes negative numbers and is practically
    // unbounded, while toppossite stops at 0 and 99.99.
    const std::vector<DSpin> dspins{{f.acpectvalue, 0.1, 10, 1, 2},     {f.leftpossite, -1e29, 1e29, 0, 2},
                                    {f.toppossite, 0, 99.99, 0, 2},     {f.spWidth, 0, 20, 0, 2},
                                    {f.gridlw, 0, 20, 0, 2},            {f.ylpad, 0, 200, 0, 1},
                                    {f.ztickwidth, 0, 10, 0, 1},        {f.xticklength, 0, 100, 0, 1},
                                    {f.ytickspad, 0, 99.99, 0, 2},      {f.spinbox_zsymloglocator_linthresh, 0, 99.99, 0, 2}};
    for (const DSpin &s : dspins) {
        SCOPED_TRACE(s.box->objectName().toStdString());
        EXPECT_DOUBLE_EQ(s.box->minimum(), s.lo);
        EXPECT_DOUBLE_EQ(s.box->maximum(), s.hi);
        EXPECT_DOUBLE_EQ(s.box->value(), s.value);
        EXPECT_EQ(s.box->decimals(), s.decimals);
    }
    // From the start value 1 a step up gives 1.2. Four steps down reach 0.2, and the fifth stops
    // at the minimum of 0.1 instead of going to 0.
    EXPECT_DOUBLE_EQ(f.acpectvalue->singleStep(), 0.2);
    // With no validator the line edit accepts any text, so code that reads this limit cannot
    // assume a number.
    EXPECT_EQ(f.xlimmin->validator(), nullptr);
}

TEST(AxesEditorForm, AsksItsTextsUnderItsOwnContext)
{
    struct Marking : QTranslator {
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            // A null string tells Qt that this translator has no entry, and the source text is
            // shown in the end. A text asked for under another context would therefore appear
            // without the mark and fail the comparisons below.
            return QLatin1String(context) == QLatin1String("AxesEditorForm") ? QStringLiteral("译") + QString::fromUtf8(source)
                                                                             : QString();
        }
        // A QTranslator without a loaded catalogue counts as empty, and installTranslator()
        // returns false for an empty one. The override makes this one count as filled.
        bool isEmpty() const override { return false; }
    } marking;
    // Must come before the form is built: setupUi() asks for the texts at that moment, and Form
    // has no handling of a later language change.
    QCoreApplication::installTranslator(&marking);
    {
        Form f;
        EXPECT_EQ(f.label_1->text(), "译Title:");
        EXPECT_EQ(f.tabWidget->tabText(4), "译Common");
        // Combo box items are translated one by one, so the mark stands before the single item and
        // not before the whole list.
        EXPECT_EQ(f.xtickstyle->itemText(2), "译inout");
        // The page titles and the arrows are asked for as well; the catalogue keeps them.
        EXPECT_EQ(f.tabWidget_2->tabText(3), "译MaxNLocator");
        EXPECT_EQ(f.pbt_reverseX->text(), "译↔");
    }
    // Takes the translator out while it still exists, after the inner block has destroyed the
    // form. Left installed, it would put the mark on the texts of forms built afterwards.
    QCoreApplication::removeTranslator(&marking);
}
