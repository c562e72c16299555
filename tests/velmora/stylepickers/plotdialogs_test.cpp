// The set-up dialogs of matrix plots, PSD plots and box plots, driven as a user drives
// them: their results, their refusals and their titles.
#include "pickertest.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/artistparamkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawpsdparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"

#include "core/errors.h"

#include <QTest>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::test;

// ---- heatmap and colour mesh ----------------------------------------------------------

TEST(MatrixSetup, UntouchedDialogsGiveTheirStartingRecords)
{
    // This starting record has no "trs" key, and its x label starts at "Header" where the colour
    // mesh starts at "None".
    HeatmapParam heat;
    EXPECT_EQ(heat.windowTitle(), u"Heatmap Init");
    EXPECT_TRUE(heat.getparm().identical(
        Record{{"xlabel", "Header"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}}));
    Coloemeshparm mesh;
    EXPECT_EQ(mesh.windowTitle(), u"Colormesh Init");
    EXPECT_TRUE(mesh.getparm().identical(
        Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}}));
    EXPECT_FALSE(mesh.styleSheet().isEmpty());   // the theme's
}

TEST(MatrixSetup, TransposeSwapsTheColourMeshCaptionsOnly)
{
    Coloemeshparm mesh;
    // click() emits clicked as well as toggled, so this works whichever of the two signals the
    // dialog listens to.
    mesh.checkBox_2->click();
    EXPECT_EQ(mesh.label_2->text(), u"YticksLabel");
    EXPECT_EQ(mesh.label_3->text(), u"XticksLabel");
    // comboBox goes on filling "xlabel" while the captions are swapped: index 1 gives "Name"
    // there, and the record tells of the transposing through "trs" alone.
    mesh.comboBox->setCurrentIndex(1);
    EXPECT_EQ(mesh.getparm().at("xlabel").toString(), u"Name");
    EXPECT_TRUE(mesh.getparm().at("trs").toBool());
    mesh.checkBox_2->click();
    EXPECT_EQ(mesh.label_2->text(), u"XticksLabel");
    EXPECT_EQ(mesh.label_3->text(), u"YticksLabel");

    HeatmapParam heat;
    // The heat map has a checkBox_2 too, but ticking it must neither change a caption nor add a
    // key to the record.
    heat.checkBox_2->click();
    EXPECT_EQ(heat.label_2->text(), u"XticksLabel");
    EXPECT_FALSE(heat.getparm().contains("trs"));
}

TEST(MatrixSetup, ValuesStayTheListsOwnInAnotherLanguage)
{
    // Made before the dialog, so the texts looked up while it is built come back marked. It is
    // destroyed after the dialog, as locals go in reverse order.
    const Marked marked;
    Coloemeshparm mesh;
    EXPECT_EQ(mesh.comboBox->currentText(), u"译None");
    EXPECT_EQ(mesh.windowTitle(), u"译Colormesh Init");
    mesh.comboBox_2->setCurrentIndex(1);
    // The caption is set anew by the click, so this text has to pass through the translator at
    // that moment as well.
    mesh.checkBox_2->click();
    EXPECT_EQ(mesh.label_2->text(), u"译YticksLabel");
    // The record must hold the untranslated words: a value read from the shown text would be
    // "译First Column" and not "First Column".
    const Record r = mesh.getparm();
    EXPECT_EQ(r.at("xlabel").toString(), u"None");
    EXPECT_EQ(r.at("ylabel").toString(), u"First Column");
}

TEST(MatrixSetup, FormatComesBackAsTypedAndCancelGivesNothing)
{
    Coloemeshparm mesh;
    // The answer is armed before getValue() because that call returns only once the dialog is
    // closed; the timer of whenModal fires while it waits.
    whenModal<Coloemeshparm>([](Coloemeshparm *d) {
        d->lineEdit->clear();
        d->checkBox->click();
        press(d, true);
    });
    const std::optional<Record> got = mesh.getValue();
    ASSERT_TRUE(got);
    // A null QString compares equal to an empty one, so this asks for an empty format, whether
    // null or not.
    EXPECT_EQ(got->at("fmt").toString(), QString());
    EXPECT_TRUE(got->at("annot").toBool());
    whenModal<Coloemeshparm>([](Coloemeshparm *d) {
        d->lineEdit->setText("abc");
        press(d, false);
    });
    EXPECT_FALSE(mesh.getValue());
    EXPECT_EQ(mesh.getparm().at("fmt").toString(), u"abc");   // the dialog keeps what was left
}

// The heat map writes its cells with the format: one that writes no number is said at OK
// and the dialog stays open with what was chosen; the colour mesh does not use it.
TEST(MatrixSetup, HeatmapOkRefusesAFormatThatWritesNoNumber)
{
    struct Case { QString fmt; bool refused; };
    for (const Case &c : {Case{"abc", true}, Case{"d", true}, Case{"}", true}, Case{"", false}, Case{".3e", false},
                          Case{"+.1%", false}}) {
        SCOPED_TRACE(c.fmt.toStdString());
        HeatmapParam d;
        // Both choices are made before OK is pressed, so the record compared at the end also shows
        // that a refusal loses neither of them.
        d.comboBox->setCurrentIndex(2);
        d.checkBox->click();
        d.lineEdit->setText(c.fmt);
        // The callbacks run from timers and copy what they capture, so they report through shared
        // pointers, which stay valid however late a callback runs.
        auto warned = std::make_shared<QString>();
        auto open = std::make_shared<bool>(false);
        whenModal<HeatmapParam>([warned, open, c](HeatmapParam *dlg) {
            // The message can hold press() up in an event loop of its own, so its answer is armed
            // before OK is pressed. It is armed only where a refusal is expected: with no message
            // to find, whenModal gives up after about 400 ticks of 5 ms, some two seconds, and
            // fails the test.
            if (c.refused)
                whenModal<QMessageBox>([warned, open, dlg](QMessageBox *box) {
                    *warned = box->text();
                    box->accept();
                    // The look at the dialog waits for a later turn of the event loop, after this
                    // callback has returned and the message can finish closing. With dlg as
                    // context the call is dropped if the dialog is destroyed first.
                    QTimer::singleShot(0, dlg, [open, dlg] {
                        *open = dlg->isVisible();
                        // A format that is accepted lets the second OK close the dialog, so
                        // getValue() can return.
                        dlg->lineEdit->setText(".1f");
                        press(dlg, true);
                    });
                });
            press(dlg, true);
        });
        const std::optional<Record> got = d.getValue();
        ASSERT_TRUE(got);
        if (c.refused) {
            EXPECT_TRUE(*open);
            EXPECT_EQ(*warned, QStringLiteral("The cell format \"%1\" cannot write a number.").arg(c.fmt));
        }
        // Index 2 gives "First Row". For "abc" the record ends with ".1f", typed after the
        // refusal; for ".3e" it keeps ".3e", and the empty format stays empty.
        EXPECT_TRUE(got->identical(Record{{"xlabel", "First Row"}, {"ylabel", "RowIndex"}, {"annot", true},
                                          {"fmt", c.refused ? QStringLiteral(".1f") : c.fmt}}));
    }
    Coloemeshparm mesh;
    mesh.lineEdit->setText("abc");
    whenModal<Coloemeshparm>([](Coloemeshparm *dlg) { press(dlg, true); });
    const std::optional<Record> got = mesh.getValue();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->at("fmt").toString(), u"abc");
}

// ---- PSD ------------------------------------------------------------------------------

TEST(PsdSetup, GivesTheEnginesArgumentsWithoutTheWindow)
{
    DrawPsdParam d;
    EXPECT_EQ(d.windowTitle(), u"PSD Parm");
    EXPECT_TRUE(d.getparm().identical(Record{{"Fs", 256}, {"sides", "default"}, {"NFFT", 256}, {"detrend", "none"}}));
    // With a single window in the list, choosing the last would change nothing and the comparison
    // below would prove little.
    EXPECT_GT(d.comboBox_window->count(), 1);
    d.comboBox_window->setCurrentIndex(d.comboBox_window->count() - 1);
    d.comboBox_side->setCurrentIndex(2);
    d.comboBox_detrend->setCurrentIndex(3);
    EXPECT_TRUE(d.getparm().identical(Record{{"Fs", 256}, {"sides", "twosided"}, {"NFFT", 256}, {"detrend", "linear"}}));
    DrawPsdParam khz(nullptr, 1000);
    EXPECT_EQ(khz.lineEdit_fs->text(), u"1000");
    EXPECT_EQ(khz.getparm().at("Fs").toInt(), 1000);
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

TEST(PsdSetup, OkWithATextThatIsNoWholeNumberSaysSoAndStaysOpenAndAnyWholeNumberGoesThrough)
{
    struct Case { Value fs; QString nfft; bool refused; };
    for (const Case &c : {Case{256.0, "256", true}, Case{256, "", true}, Case{256, "-", true}, Case{256, "-5", false},
                          Case{0, "256", false}}) {
        DrawPsdParam d(nullptr, c.fs);
        SCOPED_TRACE((d.lineEdit_fs->text() + u'/' + c.nfft).toStdString());
        d.lineEdit_nfft->setText(c.nfft);
        // The field keeps the type of the number it was given: 256 shows as "256", but 256.0 as
        // "256.0", which does not count as a whole number, so getparm() throws when called
        // directly.
        if (c.fs.isDouble()) {
            EXPECT_EQ(d.lineEdit_fs->text(), u"256.0");
            EXPECT_THROW(d.getparm(), ValueError);
        }
        auto warned = std::make_shared<QString>();
        whenModal<DrawPsdParam>([warned, refused = c.refused](DrawPsdParam *dlg) {
            if (refused)
                whenModal<QMessageBox>([warned, dlg](QMessageBox *box) {
                    *warned = box->text();
                    box->accept();
                    QTimer::singleShot(0, dlg, [dlg] {
                        EXPECT_TRUE(dlg->isVisible());
                        // Unlike the heat map test, the text is not corrected here: Cancel closes
                        // the dialog, so getValue() comes back empty.
                        press(dlg, false);
                    });
                });
            press(dlg, true);
        });
        const std::optional<Record> got = d.getValue();
        if (c.refused) {
            EXPECT_FALSE(got);
            // Only the end of the message is compared, leaving the words before it free. If no
            // message came, the text is still empty and this fails.
            EXPECT_TRUE(warned->endsWith(u"must be a whole number.")) << warned->toStdString();
        } else {
            // Zero and negative numbers are handed on as typed.
            ASSERT_TRUE(got);
            EXPECT_EQ(got->at("Fs").toInt(), c.fs.toInt());
            EXPECT_EQ(got->at("NFFT").toInt(), c.nfft.toLongLong());
        }
    }
}

TEST(PsdSetup, WhatsThisModeOpensTheReferencePageOnce)
{
    DrawPsdParam d;
    QList<QUrl> opened;
    // Replaced before the event is sent, so the address lands in the list and no browser is
    // started.
    d.openUrl = [&opened](const QUrl &url) { opened << url; };
    d.show();
    QEvent enter(QEvent::EnterWhatsThisMode);
    // sendEvent() delivers at once, so the list can be checked without running the event loop.
    QApplication::sendEvent(&d, &enter);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), DrawPsdParam::helpPage());
    // The comparison above would hold for an empty address too, so the address itself is looked
    // at.
    EXPECT_TRUE(opened.first().toString().contains(u"psd"));
}

// ---- box plot -------------------------------------------------------------------------

TEST(BoxSetup, GivesTheThreeSwitchesOnOkAndNothingOnCancel)
{
    struct Case { bool notch, means, horizontal; Record expected; };
    const std::vector<Case> cases{
        {false, false, false, Record{{"notch", false}, {"showmeans", false}, {"vert", true}}},
        {true, true, true, Record{{"notch", true}, {"showmeans", true}, {"vert", false}}},
        {false, true, true, Record{{"notch", false}, {"showmeans", true}, {"vert", false}}},
    };
    for (const Case &c : cases) {
        GetboxInitParm d;
        EXPECT_EQ(d.windowTitle(), u"Set Plot InitParm");
        whenModal<GetboxInitParm>([c](GetboxInitParm *dlg) {
            // The boxes start unticked and the plot vertical, so each switch is clicked only where
            // the case differs. "vert" is the reverse of horizontal: true, true, true gives notch
            // true, showmeans true, vert false.
            if (c.notch) dlg->checkBox->click();
            if (c.means) dlg->checkBox_2->click();
            if (c.horizontal) dlg->radioButton_2->click();
            // Choosing radioButton_2 must release radioButton; where it was not clicked, this
            // checks the starting choice.
            EXPECT_EQ(dlg->radioButton->isChecked(), !c.horizontal);
            press(dlg, true);
        });
        const std::optional<Record> got = d.getValue();
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->identical(c.expected)) << got->repr().toStdString();
    }
    GetboxInitParm d;
    whenModal<GetboxInitParm>([](GetboxInitParm *dlg) {
        dlg->checkBox->click();
        // Escape rejects a QDialog just as Cancel does, so the box ticked before it yields no
        // record.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(d.getValue());
}
