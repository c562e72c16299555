// The table layout forms that no window uses yet: the three-pane form, the foundation
// form and the sheet toolbox form build their trees on a host; the pivot and unpivot
// forms their columns of grids.
#include "ui_datalistpane.h"
#include "ui_datastoretable.h"
#include "ui_frampivot.h"
#include "ui_framunpivot.h"
#include "ui_seekandswap.h"
#include "ui_tablefoundation.h"
#include "velmora/lang/lang_resources.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The next widget in the focus chain after w that is not one of w's own parts.
QWidget *nextBeside(QWidget *w)
{
    QWidget *n = w->nextInFocusChain();
    while (n != w && w->isAncestorOf(n)) n = n->nextInFocusChain();
    return n;
}

// A source list takes drops through its free movement, a target list through its mode;
// both move a dragged name.
void expectSourceList(const QListWidget *l)
{
    EXPECT_TRUE(l->dragEnabled());
    EXPECT_FALSE(l->dragDropOverwriteMode());
    EXPECT_EQ(l->defaultDropAction(), Qt::MoveAction);
    EXPECT_EQ(l->movement(), QListView::Free);
    EXPECT_TRUE(l->viewport()->acceptDrops());
}

void expectTargetList(const QListWidget *l)
{
    EXPECT_TRUE(l->dragEnabled());
    EXPECT_EQ(l->dragDropMode(), QAbstractItemView::DragDrop);
    EXPECT_EQ(l->defaultDropAction(), Qt::MoveAction);
}

TEST(TableForms, PivotFormHasFourCaptionedListsAndItsAggregationRow)
{
    QDialog host;
    Ui_Dialogframpivot form;
    form.setupUi(&host);
    const std::pair<QGridLayout *, std::pair<QLabel *, QListWidget *>> columns[] = {
        {form.gridLayout, {form.label, form.rawcol}},
        {form.gridLayout_2, {form.label_2, form.pivotindex}},
        {form.gridLayout_3, {form.label_3, form.pivotcol}},
        {form.gridLayout_4, {form.label_4, form.pivotvalue}},
    };
    for (int i = 0; i < 4; ++i) {
        const auto &[grid, cell] = columns[i];
        EXPECT_EQ(form.horizontalLayout->itemAt(i)->layout(), grid);
        EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), cell.first);
        EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), cell.second);
        EXPECT_EQ(cell.first->maximumHeight(), 25);
    }
    expectSourceList(form.rawcol);
    for (const QListWidget *l : {form.pivotindex, form.pivotcol, form.pivotvalue}) expectTargetList(l);
    EXPECT_EQ(form.verticalLayout->itemAt(1)->layout(), form.gridLayout_5);
    EXPECT_EQ(form.gridLayout_5->itemAtPosition(0, 0)->widget(), form.label_5);
    EXPECT_EQ(form.gridLayout_5->itemAtPosition(0, 1)->widget(), form.comboBox_aggfunc);
    EXPECT_NE(form.gridLayout_5->itemAtPosition(0, 2)->spacerItem(), nullptr);
    EXPECT_EQ(form.gridLayout_5->itemAtPosition(0, 3)->widget(), form.buttonBox);
    EXPECT_EQ(form.comboBox_aggfunc->minimumSize(), QSize(200, 25));
    EXPECT_EQ(form.comboBox_aggfunc->maximumSize(), QSize(200, 25));
    // The caption of the aggregation row is built last: Tab goes from the lists to the
    // aggregation box and on to the buttons.
    EXPECT_EQ(nextBeside(form.pivotvalue), form.comboBox_aggfunc);
    EXPECT_EQ(nextBeside(form.comboBox_aggfunc), form.buttonBox);
}

TEST(TableForms, UnpivotFormHasThreeCaptionedListsAndItsButtonRow)
{
    QDialog host;
    Ui_Dialogframunpivot form;
    form.setupUi(&host);
    EXPECT_EQ(host.size(), QSize(468, 349));
    EXPECT_EQ(form.horizontalLayout->itemAt(0)->layout(), form.gridLayout);
    EXPECT_EQ(form.gridLayout_2->itemAtPosition(1, 0)->widget(), form.idvars);
    EXPECT_EQ(form.gridLayout_3->itemAtPosition(1, 0)->widget(), form.valuevars);
    expectSourceList(form.rawcol);
    expectTargetList(form.idvars);
    expectTargetList(form.valuevars);
    EXPECT_EQ(form.verticalLayout->itemAt(1)->layout(), form.gridLayout_5);
    EXPECT_EQ(form.gridLayout_5->itemAtPosition(0, 0)->widget(), form.buttonBox);
    EXPECT_EQ(form.buttonBox->minimumHeight(), 25);
    EXPECT_EQ(form.buttonBox->maximumHeight(), 25);
}

TEST(TableForms, FindReplaceFormBuildsItsOrButtonBeforeItsAndButton)
{
    QDialog host;
    Ui_SeekAndSwap form;
    form.setupUi(&host);
    // The numeric row shows and, or, none from left to right; "or" is built first, so the
    // group lists it first and Tab reaches it before "and".
    EXPECT_EQ(form.gridLayout->itemAtPosition(0, 0)->widget(), form.radioButton_numand);
    EXPECT_EQ(form.gridLayout->itemAtPosition(0, 1)->widget(), form.radioButton_numor);
    EXPECT_EQ(form.buttonGroup_num->buttons(),
              (QList<QAbstractButton *>{form.radioButton_numor, form.radioButton_numand, form.radioButton_numnone}));
    EXPECT_EQ(nextBeside(form.radioButton_numor), form.radioButton_numand);
    EXPECT_EQ(form.buttonGroup_str->buttons(),
              (QList<QAbstractButton *>{form.radioButton_strand, form.radioButton_stror, form.radioButton_strnone}));
    // The text page builds its second condition before its first.
    EXPECT_EQ(nextBeside(form.radioButton_strnone), form.lineEdit_strcond2);
    EXPECT_EQ(nextBeside(form.lineEdit_strcond2), form.comboBox_strcond1);
    EXPECT_EQ(form.gridLayout_5->itemAtPosition(1, 0)->widget(), form.comboBox_strcond1);
    EXPECT_EQ(form.gridLayout_5->itemAtPosition(3, 1)->widget(), form.lineEdit_strcond2);
    // The top row: the range list is built before its caption.
    EXPECT_EQ(nextBeside(form.comboBox_range), form.label);
}

TEST(TableForms, ThreePaneFormHasItsMiddleScrollBar)
{
    QWidget host;
    Ui_DataStoreTable form;
    form.setupUi(&host);
    EXPECT_EQ(host.objectName(), QStringLiteral("DataStoreTable"));
    EXPECT_EQ(host.size(), QSize(800, 600));
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Form"));
    ASSERT_EQ(form.splitter->count(), 3);
    EXPECT_EQ(form.splitter->widget(1), form.verticalScrollBar);
    EXPECT_EQ(form.splitter->handleWidth(), 0);
    EXPECT_EQ(form.verticalScrollBar->maximumWidth(), 20);
    // Wheel and keys run inverted; the drawing does not.
    EXPECT_TRUE(form.verticalScrollBar->invertedControls());
    EXPECT_FALSE(form.verticalScrollBar->invertedAppearance());
    EXPECT_EQ(form.frame->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(form.horizontalLayout_3->itemAt(0)->layout(), form.horizontalLayout_2);
}

TEST(TableForms, FoundationFormHasTwoEmptyLayoutsBesideAScrollBar)
{
    QWidget host;
    Ui_TableFoundationForm form;
    form.setupUi(&host);
    EXPECT_EQ(host.layout(), form.horizontalLayout_5);
    EXPECT_EQ(form.horizontalLayout_5->itemAt(0)->layout(), form.verticalLayoutmain);
    EXPECT_EQ(form.horizontalLayout_5->itemAt(1)->widget(), form.verticalScrollBar);
    EXPECT_EQ(form.verticalScrollBar->minimumWidth(), 15);
    EXPECT_EQ(host.objectName(), QStringLiteral("TableFoundationForm"));
    EXPECT_EQ(host.size(), QSize(530, 567));
    EXPECT_EQ(host.minimumSize(), QSize(300, 400));
    EXPECT_EQ(host.windowModality(), Qt::WindowModal);
    EXPECT_EQ(host.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(host.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // The range before the value: the slider stands in the middle of 0 to 1000.
    EXPECT_EQ(form.verticalScrollBar->maximum(), 1000);
    EXPECT_EQ(form.verticalScrollBar->value(), 500);
    EXPECT_TRUE(form.verticalScrollBar->hasTracking());
    EXPECT_EQ(form.verticalLayout->count(), 0);
    EXPECT_EQ(form.verticalLayoutHS->count(), 0);
}

TEST(TableForms, SheetToolboxHasFilterAndEvalInputs)
{
    QWidget host;
    host.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    Ui_Sheettoolbox form;
    form.setupUi(&host);
    EXPECT_TRUE(host.styleSheet().isEmpty());
    EXPECT_EQ(host.size(), QSize(210, 625));
    EXPECT_EQ(form.label->text(), QStringLiteral("Filter"));
    EXPECT_EQ(form.label_3->text(), QStringLiteral("Eval"));
    EXPECT_TRUE(form.lineEdit->isClearButtonEnabled());
    EXPECT_TRUE(form.evalEdit->isClearButtonEnabled());
    EXPECT_EQ(form.formLayout_2->verticalSpacing(), 5);
    EXPECT_EQ(form.verticalLayout_2->contentsMargins(), QMargins(0, 0, 3, 0));
}

// In the Chinese interface the captions read 筛选 and 计算, while the form's title stays
// "Form" (the catalogue held 窗体 for it).
TEST(TableForms, SheetToolboxCaptionsAreTranslatedItsTitleIsNot)
{
    velmora::lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(velmora::lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&chinese);
    QWidget host;
    Ui_Sheettoolbox form;
    form.setupUi(&host);
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(form.label->text(), QString::fromUtf8("筛选"));
    EXPECT_EQ(form.label_3->text(), QString::fromUtf8("计算"));
}

} // namespace
