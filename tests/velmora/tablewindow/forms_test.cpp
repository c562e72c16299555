// The table layout forms that no window uses yet: the three-pane form, the foundation
// form and the sheet toolbox form build their trees on a host.
#include "ui_datalistpane.h"
#include "ui_datastoretable.h"
#include "ui_tablefoundation.h"

#include <QFormLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(form.verticalLayout->count(), 0);
    EXPECT_EQ(form.verticalLayoutHS->count(), 0);
}

TEST(TableForms, SheetToolboxHasFilterAndEvalInputs)
{
    QWidget host;
    Ui_Sheettoolbox form;
    form.setupUi(&host);
    EXPECT_EQ(host.size(), QSize(210, 625));
    EXPECT_EQ(form.label->text(), QStringLiteral("Filter"));
    EXPECT_EQ(form.label_3->text(), QStringLiteral("Eval"));
    EXPECT_TRUE(form.lineEdit->isClearButtonEnabled());
    EXPECT_TRUE(form.evalEdit->isClearButtonEnabled());
    EXPECT_EQ(form.formLayout_2->verticalSpacing(), 5);
    EXPECT_EQ(form.verticalLayout_2->contentsMargins(), QMargins(0, 0, 3, 0));
}

} // namespace
