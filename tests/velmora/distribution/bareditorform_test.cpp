// The grouped-bar form, built on a plain widget: its two groups, rows, grids, headings
// and texts (no editor stands on it yet).
#include "ui_bareditor.h"

#include <gtest/gtest.h>

namespace {

QString labelText(QFormLayout *form, int row)
{
    // The cast gives null for a widget that is no label, which comes out as an empty text. The row
    // itself must have an item in the label role, since that item is used without a check.
    auto *l = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
    return l ? l->text() : QString();
}

TEST(BarEditorForm, TwoGroupsOfRowsAndTheButton)
{
    QWidget top;
    Ui_barEditorForm form;
    form.setupUi(&top);
    EXPECT_EQ(top.objectName(), "barEditorForm");
    EXPECT_EQ(top.size(), QSize(400, 648));
    EXPECT_EQ(top.maximumSize(), QSize(450, 648));
    ASSERT_EQ(form.verticalLayout->count(), 3);
    EXPECT_EQ(form.verticalLayout->itemAt(0)->widget(), form.barwidget);
    EXPECT_EQ(form.verticalLayout->itemAt(1)->widget(), form.errlinewidget);
    EXPECT_EQ(form.verticalLayout->itemAt(2)->widget(), form.pbt_applytoall);

    // The texts are compared letter for letter, including the trailing spaces of the first
    // heading.
    const QStringList bar{"BarPatch     ", "Label",    "linewidth", "linestyle",   "edgecolor",
                          "facecolor",     "Hatch",    "BarLabel",  "BarlablFont", "BarlablColor"};
    // The row count is asserted first, because the loop below asks the form for each of these
    // rows.
    ASSERT_EQ(form.formLayout_2->rowCount(), 10);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(labelText(form.formLayout_2, row), bar[row]) << row;
    // Row 0 is a heading. The others are the colour and font rows, whose field side the form
    // leaves empty, so code that needs a picker there has to add it.
    for (int row : {0, 4, 5, 8, 9}) EXPECT_FALSE(form.formLayout_2->itemAt(row, QFormLayout::FieldRole)) << row;
    EXPECT_EQ(form.formLayout_2->itemAt(1, QFormLayout::FieldRole)->widget(), form.barlabel);
    EXPECT_EQ(form.formLayout_2->itemAt(6, QFormLayout::FieldRole)->layout(), form.gridLayout);
    EXPECT_EQ(form.gridLayout_3->itemAtPosition(0, 2)->widget(), form.bltype);
    EXPECT_EQ(form.bltype->itemText(1), "center");
    EXPECT_EQ(form.blpad->maximum(), 50.0);

    const QStringList err{"ErrorLine", "linewidth", "linestyle", "color",     "errorMarker", "style",
                          "size",      "edgewidth", "edgecolor", "facecolor", "fillstyle"};
    ASSERT_EQ(form.formLayout->rowCount(), 11);
    for (int row = 0; row < 11; ++row) EXPECT_EQ(labelText(form.formLayout, row), err[row]) << row;
    // Rows 0 and 4 are headings; rows 3, 8 and 9 are the colour rows, again without a field.
    for (int row : {0, 3, 4, 8, 9}) EXPECT_FALSE(form.formLayout->itemAt(row, QFormLayout::FieldRole)) << row;
    for (QLabel *heading : {form.label, form.splinesLabel_4, form.splinesLabel_5}) EXPECT_TRUE(heading->font().bold());
    EXPECT_FALSE(form.label_3->font().bold());
    // The form leaves the marker list without entries, so code that uses it must fill it before
    // selecting one.
    EXPECT_EQ(form.comboBox_markerstyle->count(), 0);
    EXPECT_EQ(form.pbt_applytoall->text(), "Applied to all hist");
}

} // namespace
