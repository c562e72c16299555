// The denoise, filter and drop-range dialogs on their Designer forms: what each form
// holds for its dialog, the translation context of every text (also after a language
// change while the dialog is open), the message line above the buttons, and one report
// per button press.
#include "velmora/apps/signalfrequency/filter.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora {
namespace {

// Marks every text with the context it was looked up in.
class ContextMarker : public QTranslator {
public:
    // No file is loaded here, so the base class would report an empty translator, and Qt announces
    // no LanguageChange when an empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Both values go into one arg call, so a percent sign inside a source text is not taken
        // for a placeholder. Context "velmora::Denoise" with source "Method" gives
        // "[velmora::Denoise]Method"; a text that was never looked up shows no bracket.
        return QStringLiteral("[%1]%2").arg(QString::fromLatin1(context), QString::fromUtf8(source));
    }
};

QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QString textOf(QWidget *dialog, const QString &name)
{
    // findChild searches the whole tree below the dialog, so labels inside tab pages are found
    // too. Labels and buttons share no text interface, hence the two lookups.
    if (auto *l = dialog->findChild<QLabel *>(name))
        return l->text();
    if (auto *b = dialog->findChild<QAbstractButton *>(name))
        return b->text();
    // A missing widget comes back as a text that names it, so the caller's comparison fails with a
    // readable message instead of dereferencing null.
    return QStringLiteral("<no widget %1>").arg(name);
}

TEST(ToolForms, DenoiseFormHoldsTheMethodsAndAPagePerMethod)
{
    Denoise d;
    const QStringList methods{"savgol_filter", "wavelets", "lowess", "medfilt", "nlm"};
    EXPECT_EQ(itemsOf(d.comboBox_method), methods);
    EXPECT_EQ(itemsOf(d.comboBox_sfmode), QStringList({"interp", "mirror", "constant", "nearest", "wrap"}));
    ASSERT_EQ(d.tabWidget->count(), methods.size());
    EXPECT_EQ(d.tabWidget->currentIndex(), 0);
    // The form brings each method's page forward; every field sits on its method's page.
    const std::vector<std::pair<const char *, QWidget *>> fields{
        {"savgol_filter", d.spinBox_delta}, {"wavelets", d.comboBox_wavelet}, {"lowess", d.lowessfrac},
        {"medfilt", d.spinBox_kernelsize}, {"nlm", d.spinBox_denom_threshold}};
    for (const auto &[method, field] : fields) {
        // Only the method box is changed; the page has to follow through the form's own
        // connection, which the next checks rely on.
        d.comboBox_method->setCurrentText(method);
        SCOPED_TRACE(method);
        EXPECT_EQ(d.tabWidget->currentWidget()->objectName(), method);
        EXPECT_TRUE(d.tabWidget->currentWidget()->isAncestorOf(field));
    }
    EXPECT_TRUE(d.radioButton_2->isChecked());
    EXPECT_FALSE(d.radioButton->isChecked());
    // A sample spacing of 0 would divide a derivative by zero: the smallest is above it.
    d.spinBox_delta->setValue(0);
    // setValue clamps to the box's range and rounds to its decimals, so the value read back is the
    // smallest one a user can enter.
    EXPECT_GT(d.spinBox_delta->value(), 0);
}

TEST(ToolForms, FilterFormOffersWhatTheFilterAcceptsWithBandIdsInOrder)
{
    DataFilter d;
    // The expected entries come from VlmFilter itself, so a type added there but not to the form
    // fails here.
    EXPECT_EQ(itemsOf(d.comboBox_filtertype), VlmFilter::filtertypes());
    EXPECT_EQ(itemsOf(d.comboBox_method), VlmFilter::padmethods());
    const QStringList btypes = VlmFilter::btypes();
    ASSERT_EQ(d.buttonGroup->buttons().size(), btypes.size());
    EXPECT_TRUE(d.buttonGroup->exclusive());
    for (int i = 0; i < btypes.size(); ++i) {
        // button() looks up by id, not by position. A button that joined the group without an
        // explicit id gets a negative one, and some id from 0 up would then give null.
        QAbstractButton *b = d.buttonGroup->button(i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->property("btype").toString(), btypes[i]);
        EXPECT_EQ(b->objectName(), "radioButton_" + btypes[i]);
    }
    EXPECT_EQ(d.buttonGroup->checkedId(), 0);
    // The range pair is a choice of its own beside the band buttons.
    d.buttonGroup->button(3)->setChecked(true);
    // If this button shared the band group, checking it would uncheck band 3 and the group's
    // checked id would change.
    d.radioButton_7->setChecked(true);
    EXPECT_EQ(d.buttonGroup->checkedId(), 3);
    EXPECT_FALSE(d.radioButton_8->isChecked());
    // Id 3 must reach the dialog's result as the fourth entry of btypes, which ties the button ids
    // to the value the filter is given.
    EXPECT_EQ(d.getValue().at("btype").toString(), "bandstop");
}

TEST(ToolForms, DropRangeFormKeepsItsSizes)
{
    WaitDropdata d("Wait Drop data");
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(d.objectName(), "Dialog_dropdata");
    EXPECT_EQ(d.minimumSize(), QSize(200, 84));
    EXPECT_EQ(d.maximumSize(), QSize(300, 84));
    ASSERT_EQ(d.verticalLayout->count(), 2);
    EXPECT_EQ(d.verticalLayout->itemAt(0)->widget(), d.pushButton);
    EXPECT_EQ(d.verticalLayout->itemAt(1)->widget(), d.buttonBox);
    EXPECT_TRUE(d.buttonBox->centerButtons());
    d.show();
    // One width below the range, one inside and one above: 150 becomes 200, 250 stays, 400 becomes
    // 300. The requested height of 200 is cut to 84 each time.
    for (int width : {150, 250, 400}) {
        d.resize(width, 200);
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        EXPECT_EQ(d.width(), std::clamp(width, 200, 300));
        EXPECT_EQ(d.height(), 84);
        EXPECT_EQ(d.pushButton->height(), 25);
        EXPECT_EQ(d.buttonBox->height(), 25);
    }
}

// Each dialog's texts and the context each is looked up in.
struct TextCase {
    const char *dialog;
    // A factory rather than a finished dialog, because one test builds it with the marker
    // installed and the other before that. The caller owns the result.
    std::function<QWidget *()> make;
    std::vector<std::pair<const char *, const char *>> texts;   // object name, marked text
    // Marked where the dialog looks its title up; plain for WaitDropdata, whose title is handed to
    // the constructor.
    const char *title;
};

std::vector<TextCase> textCases()
{
    return {
        {"Denoise", [] { return new Denoise; },
         {{"label_method", "[velmora::Denoise]Method"},
          {"label_range", "[velmora::Denoise]Samples"},
          {"radioButton", "[velmora::Denoise]between cursors"},
          {"radioButton_2", "[velmora::Denoise]Full Trace"},
          {"label_wl", "[velmora::Denoise]Window length"},
          {"label_wavelevel", "[velmora::Denoise]Level (0: maximum)"},
          {"label_denom_threshold", "[velmora::Denoise]Denominator threshold"}},
         "[velmora::Denoise]Denoise"},
        {"DataFilter", [] { return new DataFilter; },
         {{"label_filtertype", "[velmora::DataFilter]Filter type"},
          {"label_high", "[velmora::DataFilter]High edge"},
          {"radioButton_lowpass", "[velmora::DataFilter]Low-pass"},
          {"radioButton_bandstop", "[velmora::DataFilter]Band-stop"},
          {"radioButton_7", "[velmora::DataFilter]between cursors"}},
         "[velmora::DataFilter]Filter"},
        {"WaitDropdata", [] { return new WaitDropdata("Wait Drop data"); },
         {{"pushButton", "[Dialog_dropdata]Add Data Range"}},
         "Wait Drop data"},
    };
}

void expectTexts(QWidget *dialog, const TextCase &c)
{
    for (const auto &[name, text] : c.texts)
        EXPECT_EQ(textOf(dialog, name), text) << name;
    EXPECT_EQ(dialog->windowTitle(), c.title);
    auto *box = dialog->findChild<QDialogButtonBox *>("buttonBox");
    ASSERT_NE(box, nullptr);
    // An Apply button tells the two kinds of dialog apart. In a ToolDialog the standard Ok button
    // reads "Apply" and the standard Apply button reads "Preview", so roles and captions must not
    // be mixed up.
    if (QAbstractButton *preview = box->button(QDialogButtonBox::Apply)) {
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), "[velmora::ToolDialog]Apply");
        EXPECT_EQ(preview->text(), "[velmora::ToolDialog]Preview");
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "[velmora::ToolDialog]Cancel");
    } else {
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), "[velmora::WaitDropdata]OK");
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "[velmora::WaitDropdata]Cancel");
    }
}

TEST(ToolForms, TextsGoThroughTheirContextsWhenBuilt)
{
    for (const TextCase &c : textCases()) {
        SCOPED_TRACE(c.dialog);
        ContextMarker marker;
        QCoreApplication::installTranslator(&marker);
        std::unique_ptr<QWidget> dialog(c.make());
        // Removing the marker only posts a LanguageChange to the dialog. No events are processed
        // before the check, so the texts are still those set while building; an event loop run in
        // between could replace them.
        QCoreApplication::removeTranslator(&marker);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        expectTexts(dialog.get(), c);
    }
}

TEST(ToolForms, TextsFollowALanguageChangeWhileOpenAndTheTitleStays)
{
    for (const TextCase &c : textCases()) {
        SCOPED_TRACE(c.dialog);
        // Built before the marker is installed, so a marked text can only come from the
        // retranslation.
        std::unique_ptr<QWidget> dialog(c.make());
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        ContextMarker marker;
        QCoreApplication::installTranslator(&marker);   // posts LanguageChange to the windows
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();   // what the dialogs queued in answer
        // The same expectations as for a fresh dialog: a title given by the caller must survive
        // the retranslation of the form's texts.
        expectTexts(dialog.get(), c);
        QCoreApplication::removeTranslator(&marker);
    }
}

TEST(ToolForms, TheMessageLineSitsJustAboveTheButtons)
{
    for (ToolDialog *d : std::initializer_list<ToolDialog *>{new Denoise, new DataFilter}) {
        std::unique_ptr<ToolDialog> own(d);
        auto *column = qobject_cast<QVBoxLayout *>(d->layout());
        ASSERT_NE(column, nullptr);
        const int box = column->indexOf(d->buttonBox);
        ASSERT_EQ(box, column->count() - 1);
        EXPECT_EQ(column->indexOf(d->messageLabel), box - 1);
        // The dialog is never shown here, so isVisible would be false for any child. isVisibleTo
        // tells whether the label would appear together with the dialog.
        EXPECT_FALSE(d->messageLabel->isVisibleTo(d));
        EXPECT_EQ(d->findChildren<QDialogButtonBox *>().size(), 1);
    }
}

TEST(ToolForms, EachButtonReportsOnce)
{
    struct Case {
        QDialogButtonBox::StandardButton button;
        // First argument of applysignal: -1 for a preview, 1 for applying, 0 for cancelling.
        int code;
        bool open;
    };
    const std::vector<Case> cases{
        {QDialogButtonBox::Apply, -1, true}, {QDialogButtonBox::Ok, 1, false}, {QDialogButtonBox::Cancel, 0, false}};
    for (const Case &c : cases) {
        for (ToolDialog *d : std::initializer_list<ToolDialog *>{new Denoise, new DataFilter}) {
            std::unique_ptr<ToolDialog> own(d);
            // The unique_ptr deletes the dialog, and the checks below still read it after Ok or
            // Cancel has closed it, so Qt must not delete it on close.
            d->setAttribute(Qt::WA_DeleteOnClose, false);
            d->show();
            QSignalSpy reports(d, &ToolDialog::applysignal);
            QSignalSpy finished(d, &QDialog::finished);
            QTest::mouseClick(d->buttonBox->button(c.button), Qt::LeftButton);
            SCOPED_TRACE(testing::Message() << d->metaObject()->className() << " " << c.code);
            ASSERT_EQ(reports.count(), 1);
            EXPECT_EQ(reports[0][0].toInt(), c.code);
            // Preview and Ok carry a record; Cancel carries an empty optional.
            EXPECT_EQ(reports[0][1].value<std::optional<Record>>().has_value(), c.code != 0);
            EXPECT_EQ(d->isVisible(), c.open);
            EXPECT_EQ(finished.count(), c.open ? 0 : 1);
        }
    }
    for (bool ok : {true, false}) {
        WaitDropdata d("Wait Drop data");
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        d.show();
        QSignalSpy outcome(&d, &WaitDropdata::applysignal);
        QSignalSpy added(&d, &WaitDropdata::addsignal);
        QSignalSpy accepted(&d, &QDialog::accepted), rejected(&d, &QDialog::rejected);
        QTest::mouseClick(d.pushButton, Qt::LeftButton);
        QTest::mouseClick(d.buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        SCOPED_TRACE(ok);
        // Counted after both clicks, so this also shows that Ok or Cancel does not report an added
        // range again, just as the add button must not report an outcome.
        ASSERT_EQ(added.count(), 1);
        EXPECT_TRUE(added[0][0].toBool());
        ASSERT_EQ(outcome.count(), 1);
        EXPECT_EQ(outcome[0][0].toBool(), ok);
        EXPECT_EQ(accepted.count(), ok ? 1 : 0);
        EXPECT_EQ(rejected.count(), ok ? 0 : 1);
    }
}

// Started by itself, the tool-dialog module shows the baseline fit dialog and keeps
// running until it is closed.
TEST(ToolForms, TheModuleStartedByItselfShowsTheBaselineDialog)
{
    QProcess program;
    // The offscreen platform lets the program open its window on a machine without a display.
    program.start(QStringLiteral(VELMORA_SAMPLERECORDKIT_PROGRAM), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // False means the 2000 ms ran out with the program still running, which is the wanted result.
    // If it ended early, its error output becomes the failure message.
    EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
    program.kill();
    // Waits for the killed process to end, so the QProcess is not destroyed while it still runs.
    program.waitForFinished(5000);
}

} // namespace
// The sampling-rate dialog made as small as it goes still shows its whole note, in
// English and in Chinese.
TEST(SampleRateForm, TheNoteIsWholeAtTheSmallestSize)
{
    lang_resources::qInitResources();
    QTranslator chinese;
    // Without this stop, a failed load would run the Chinese round on English texts and pass
    // without testing anything.
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    for (const bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "Chinese" : "English");
        if (zh) QCoreApplication::installTranslator(&chinese);
        {
            // The inner block destroys the dialog before the translator is removed, so it is
            // built, shown and measured in one language.
            SampleRateDialog dialog(500000);
            dialog.show();
            QCoreApplication::processEvents();
            // The list is evaluated once, before the first resize: a dialog shown 300 wide is
            // tried at 0, 300 and 600. Qt raises the 0 to the minimum width, where the note wraps
            // into the most lines.
            for (const int width : {0, dialog.width(), 2 * dialog.width()}) {
                dialog.resize(width, dialog.minimumHeight());
                QCoreApplication::processEvents();
                QLabel *note = dialog.label_note;
                // heightForWidth gives the height the wrapped text needs at the label's present
                // width; a lower label would cut off lines.
                EXPECT_GE(note->height(), note->heightForWidth(note->width())) << width;
                // The note must not gain its height by running under the buttons.
                EXPECT_LE(note->geometry().bottom(), dialog.buttonBox->geometry().top()) << width;
            }
        }
        // The translator is application-wide, so it is taken out before other tests compare
        // English texts.
        if (zh) QCoreApplication::removeTranslator(&chinese);
    }
}

} // namespace velmora
