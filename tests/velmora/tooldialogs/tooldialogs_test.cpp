// The small tool dialogs: the baseline-correction form and dialog, the collapsible
// section opened and closed from its header, and the section's demonstration window.
#include "../stylepickers/pickertest.h"

#include "velmora/widget/toolwidget/bslfitsetup.h"
#include "velmora/widget/toolwidget/configparam.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;

// ---- baseline correction ---------------------------------------------------------------

TEST(BaselineCorrectForm, ShowsItsFourRowsInAFixedWidth)
{
    // The dialog has no name yet, so this half shows setupUi giving it "Dialog"; the second half
    // sets a name first and finds it kept.
    QDialog top;
    bslfitset::Ui_Dialog form;
    form.setupUi(&top);
    EXPECT_EQ(top.objectName(), u"Dialog");
    EXPECT_EQ(top.windowTitle(), u"Dialog");
    EXPECT_EQ(top.minimumSize(), QSize(215, 193));
    // The width is pinned at 215, but the height keeps two pixels of play, from 193 to 195.
    EXPECT_EQ(top.maximumSize(), QSize(215, 195));
    const std::vector<std::pair<QLabel *, QString>> rows{
        {form.label, "lamp"}, {form.label_2, "p"}, {form.label_3, "niter"}, {form.label_4, "overlay"}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(form.formLayout->itemAt(r, QFormLayout::LabelRole)->widget(), rows[size_t(r)].first);
        EXPECT_EQ(rows[size_t(r)].first->text(), rows[size_t(r)].second);
    }
    EXPECT_EQ(shownText(form.comboBox), u"↑|↓");
    EXPECT_EQ(form.spinBox->maximum(), 200);
    EXPECT_EQ(form.spinBox_2->minimum(), 0);
    EXPECT_EQ(form.doubleSpinBox->decimals(), 3);
    EXPECT_DOUBLE_EQ(form.doubleSpinBox->minimum(), 0.001);
    // At the lower bound a step down is clamped, so the value stays at 0.001. The step up then
    // adds 0.009 and lands on 0.01; a step of 0.01 would give 0.011.
    form.doubleSpinBox->stepDown();
    EXPECT_DOUBLE_EQ(form.doubleSpinBox->value(), 0.001);
    form.doubleSpinBox->stepUp();
    EXPECT_DOUBLE_EQ(form.doubleSpinBox->value(), 0.01);

    // This must be in place before the second setupUi, which is where the labels get their texts.
    // The 译 in front of "overlay" shows that the label went through translation in the "Dialog"
    // context.
    const Marked marked("Dialog");
    QDialog named;
    named.setObjectName("BslfitSet");
    bslfitset::Ui_Dialog again;
    again.setupUi(&named);
    EXPECT_EQ(named.objectName(), u"BslfitSet");
    EXPECT_EQ(again.label_4->text(), u"译overlay");
}

TEST(BaselineCorrect, GivesItsFourSettingsOnOkAndNothingOtherwise)
{
    BslfitSet d;
    EXPECT_EQ(d.windowTitle(), u"Baseline correct");
    // getValue returns only after the dialog has closed, so the action that closes it has to be
    // arranged beforehand; in the other order the test would hang in getValue.
    whenModal<BslfitSet>([](BslfitSet *dlg) { press(dlg, true); });
    EXPECT_EQ(d.getValue(), (BslfitSet::Settings{12, 0.01, 10, 0}));
    whenModal<BslfitSet>([](BslfitSet *dlg) {
        dlg->comboBox->setCurrentIndex(1);
        // 300 is above the spin box's maximum and is clamped, so the first setting reads 200. The
        // last setting is the combo box index, and the two untouched fields keep 0.01 and 10.
        dlg->spinBox->setValue(300);
        press(dlg, true);
    });
    EXPECT_EQ(d.getValue(), (BslfitSet::Settings{200, 0.01, 10, 1}));
    // Escape leaves the dialog without accepting, and getValue then gives an empty result instead
    // of the 200 and 1 still set from the previous round.
    whenModal<BslfitSet>([](BslfitSet *dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    EXPECT_FALSE(d.getValue());
}

// ---- collapsible section ---------------------------------------------------------------

namespace {

// Presses and releases the header as a click does, then lets the animation end.
void clickHeader(CollapsibleBox &box)
{
    QTest::mouseClick(box.toggle_button, Qt::LeftButton);
    // The wait keeps the event loop running, without which the animation could not advance. 60 ms
    // leaves ample room for an animation whose content part lasts 10 ms.
    QTest::qWait(60);
}

} // namespace

TEST(CollapsibleSection, OpensAndClosesFromItsHeader)
{
    CollapsibleBox box("Settings");
    EXPECT_EQ(box.toggle_button->text(), u"Settings");
    EXPECT_EQ(box.toggle_button->arrowType(), Qt::RightArrow);
    EXPECT_EQ(box.content_area->maximumHeight(), 0);
    ASSERT_EQ(box.toggle_animation->animationCount(), 3);
    auto *lay = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) lay->addWidget(new QLabel(QString::number(i)));
    box.setContentLayout(lay);
    // Both heights are read while the section is still closed, as opening it changes the box's
    // limits. With a content height of 50 and a folded height of 24, say, the open box must come
    // to 74.
    const int content = lay->sizeHint().height();
    const int folded = box.sizeHint().height();
    box.show();
    EXPECT_EQ(box.content_area->maximumHeight(), 0);

    clickHeader(box);
    EXPECT_TRUE(box.toggle_button->isChecked());
    EXPECT_EQ(box.toggle_button->arrowType(), Qt::DownArrow);
    EXPECT_EQ(box.content_area->maximumHeight(), content);
    // Equal minimum and maximum fix the open box at exactly this height, so a surrounding layout
    // can neither squeeze nor stretch it.
    EXPECT_EQ(box.minimumHeight(), folded + content);
    EXPECT_EQ(box.maximumHeight(), folded + content);

    clickHeader(box);
    EXPECT_FALSE(box.toggle_button->isChecked());
    EXPECT_EQ(box.toggle_button->arrowType(), Qt::RightArrow);
    EXPECT_EQ(box.content_area->maximumHeight(), 0);
    EXPECT_EQ(box.maximumHeight(), folded);
    // The cast is unchecked and relies on the order in which the animations were added: index 2
    // has to be the property animation of the content area. The count of 3 asserted above keeps
    // the index in range.
    auto *area = static_cast<QPropertyAnimation *>(box.toggle_animation->animationAt(2));
    EXPECT_EQ(area->targetObject(), box.content_area);
    EXPECT_EQ(area->duration(), 10);
}

TEST(CollapsibleSection, DemonstrationShowsTenFoldedSectionsOfColouredLabels)
{
    // The caller owns the returned window; deleting it also deletes the dock and the sections
    // inside it.
    const std::unique_ptr<QMainWindow> w(collapsibleDemo());
    EXPECT_EQ(w->size(), QSize(640, 480));
    auto *dock = w->findChild<QDockWidget *>();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), u"Collapsible Demo");
    EXPECT_EQ(w->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    // The search goes through all levels below the dock and lists siblings in the order they were
    // added, which is why index i can be matched with header number i.
    const QList<CollapsibleBox *> boxes = dock->findChildren<CollapsibleBox *>();
    ASSERT_EQ(boxes.size(), 10);
    // The colours may differ from label to label, so only the form is checked: six lowercase hex
    // digits, and the exact spacing of "color : white".
    const QRegularExpression style("^background-color: #[0-9a-f]{6}; color : white;$");
    for (int i = 0; i < 10; ++i) {
        const CollapsibleBox *box = boxes[i];
        EXPECT_EQ(box->toggle_button->text(), QStringLiteral("Collapsible Box Header-%1").arg(i));
        EXPECT_FALSE(box->toggle_button->isChecked());
        // Searching from the content area rather than the box leaves out anything in the header,
        // and finds the labels although the section is folded.
        const QList<QLabel *> labels = box->content_area->findChildren<QLabel *>();
        ASSERT_EQ(labels.size(), 8);
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(labels[j]->text(), QString::number(j));
            EXPECT_TRUE(style.match(labels[j]->styleSheet()).hasMatch()) << labels[j]->styleSheet().toStdString();
        }
    }
}
