// The spectral-density set-up form: its widgets, sizes, items and texts, and its two
// buttons, on a dialog that carries it.
#include "velmora/ui/frequencyapps/vlmpsd.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Inherits the form, so the tests reach its widgets as members of the dialog itself.
class SpectralDensityDialog : public QDialog, public vlmpsd::Ui_Dialog {
public:
    SpectralDensityDialog() { setupUi(this); }
};

QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

TEST(SpectralDensityForm, WidgetsRowsAndTexts)
{
    SpectralDensityDialog d;
    EXPECT_EQ(d.objectName(), "Dialog");
    EXPECT_EQ(d.windowTitle(), "Dialog");
    // Minimum and maximum height are both 240, so only the width can change.
    EXPECT_EQ(d.size(), QSize(400, 240));
    EXPECT_EQ(d.minimumSize(), QSize(0, 240));
    EXPECT_EQ(d.maximumSize(), QSize(QWIDGETSIZE_MAX, 240));
    // Each row's caption and field, the detrend row's caption placed after its field.
    const std::vector<std::pair<QLabel *, QWidget *>> rows{{d.label, d.lineEdit_fs},      {d.label_2, d.comboBox_window},
                                                            {d.label_3, d.lineEdit_nfft},  {d.label_4, d.comboBox_detrend},
                                                            {d.label_5, d.comboBox_side},  {d.label_6, d.comboBox}};
    const QStringList captions{"Sample Frequency", "Window", "nfft", "detrend", "sides", "Scalling"};
    // Stops the test on a wrong row count, since itemAt returns null for a missing row and the
    // loop dereferences it.
    ASSERT_EQ(d.formLayout->rowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        const auto [caption, field] = rows[size_t(r)];
        EXPECT_EQ(d.formLayout->itemAt(r, QFormLayout::LabelRole)->widget(), caption);
        EXPECT_EQ(d.formLayout->itemAt(r, QFormLayout::FieldRole)->widget(), field);
        EXPECT_EQ(caption->text(), captions[r]);
        // The last caption keeps the label's default alignment, read from a fresh QLabel instead
        // of being spelled out; the other five are centred.
        EXPECT_EQ(caption->alignment(), r == 5 ? QLabel().alignment() : Qt::AlignCenter);
        // The cast gives both list elements one type; a QLabel pointer beside a QWidget pointer
        // would not deduce.
        for (QWidget *w : {static_cast<QWidget *>(caption), field}) {
            EXPECT_EQ(w->minimumHeight(), 25);
            EXPECT_EQ(w->maximumHeight(), 25);
        }
    }
    EXPECT_EQ(d.label_4->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(d.lineEdit_fs->text(), "256");
    EXPECT_EQ(d.lineEdit_nfft->text(), "256");
    // setupUi leaves the window list empty, so code that uses the form has to fill it.
    EXPECT_EQ(d.comboBox_window->count(), 0);
    EXPECT_EQ(itemsOf(d.comboBox_detrend), QStringList({"none", "default", "mean", "linear"}));
    EXPECT_EQ(itemsOf(d.comboBox_side), QStringList({"default", "onesided", "twosided"}));
    EXPECT_EQ(itemsOf(d.comboBox), QStringList({"density", "spectrum"}));
    EXPECT_TRUE(d.buttonBox->centerButtons());

    // Texts again: both fields back to "256", the chosen items kept.
    d.lineEdit_fs->setText("50000");
    // Index 2 is not the initial entry, so a list that retranslateUi rebuilt or reset would show
    // up as a changed choice.
    d.comboBox_side->setCurrentIndex(2);
    d.retranslateUi(&d);
    EXPECT_EQ(d.lineEdit_fs->text(), "256");
    EXPECT_EQ(d.comboBox_side->currentText(), "twosided");
}

TEST(SpectralDensityForm, OkAcceptsCancelRejectsAndANameStays)
{
    for (const auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        // A fresh dialog for each button, because a click closes it and the counts must start from
        // zero.
        SpectralDensityDialog d;
        // The spies must exist before the click, as they record only signals emitted after their
        // construction.
        QSignalSpy accepted(&d, &QDialog::accepted), rejected(&d, &QDialog::rejected);
        d.show();
        QTest::mouseClick(d.buttonBox->button(button), Qt::LeftButton);
        // Both counts are checked on each pass, so a button that fires the wrong signal, or both,
        // fails.
        EXPECT_EQ(accepted.count(), button == QDialogButtonBox::Ok ? 1 : 0);
        EXPECT_EQ(rejected.count(), button == QDialogButtonBox::Cancel ? 1 : 0);
    }
    QDialog named;
    // Named before setupUi, which gives the name "Dialog" only to an object without one; the
    // nameless dialog of the first test does receive it.
    named.setObjectName("spectrum");
    vlmpsd::Ui_Dialog form;
    form.setupUi(&named);
    EXPECT_EQ(named.objectName(), "spectrum");
}

} // namespace
} // namespace velmora
