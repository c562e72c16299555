// The line setting dialog: its rows, the record shown and read back, and the result.
#include "pickertest.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/DialogLineConfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "velmora/lang/lang_resources.h"

#include "core/errors.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTranslator>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::test;

namespace {

// A record with the eleven keys the dialog edits. The list values lie away from the first entry of
// their lists ("--" is second, "left" is second), so a list left at its starting entry would be
// noticed. The marker is the integer 1, not the text "1".
Record lineRecord()
{
    return Record{{"linelabel", "fit"}, {"linewidth", 1}, {"linestyle", "--"}, {"drawstyle", "steps-mid"},
                  {"linecolor", "#ff0000ff"}, {"markerstyle", 1}, {"markersize", 3}, {"markeredgewidth", 0.5},
                  {"markeredgecolor", "C1"}, {"markerfacecolor", "#00000000"}, {"fillstyle", "left"}};
}

// The record is taken by value, so the caller's copy stays as it was and calls can be nested. It
// replaces the value of a key that is present and adds one that is not, as with "zorder".
Record with(Record r, const QString &key, const Value &v)
{
    r.insert(key, v);
    return r;
}

} // namespace

TEST(LineSetting, PutsItsColourRowsAndButtonsIntoTheFormsEmptyCells)
{
    FigLineConfig d(lineRecord());
    EXPECT_EQ(d.windowTitle(), u"Line Setting");
    // Rows 5, 10 and 11 take the colour fields and row 14 the buttons. The dialog adds them by row
    // number, so the form's rows and these numbers have to change together.
    EXPECT_EQ(d.formLayout->itemAt(5, QFormLayout::FieldRole)->widget(), d.linecolor);
    EXPECT_EQ(d.formLayout->itemAt(10, QFormLayout::FieldRole)->widget(), d.eccolor);
    EXPECT_EQ(d.formLayout->itemAt(11, QFormLayout::FieldRole)->widget(), d.fccolor);
    EXPECT_EQ(d.formLayout->itemAt(14, QFormLayout::SpanningRole)->widget(), d.buttonBox);
    EXPECT_TRUE(d.buttonBox->centerButtons());
    EXPECT_EQ(d.comboBox_markerstyle->count(), 38);
    EXPECT_EQ(d.comboBox_markerstyle->itemText(0), u"point");
    EXPECT_EQ(d.comboBox_markerstyle->itemText(37), u"nothing");
    EXPECT_EQ(d.comboBox_linestyle->itemText(1), u"dashed");
    EXPECT_EQ(d.comboBox_fs->count(), 6);
}

TEST(LineSetting, ShowsTheRecordAndReadsBackItsElevenKeys)
{
    // "zorder" is not among the keys the dialog edits. It must neither stop the construction nor
    // turn up in the record read back.
    const Record given = with(lineRecord(), "zorder", 3);
    FigLineConfig d(given);
    EXPECT_EQ(d.comboBox_linestyle->currentText(), u"dashed");
    EXPECT_EQ(d.comboBox_markerstyle->currentText(), u"tickright");
    EXPECT_EQ(d.linecolor->lineedit->text(), u"#ff0000ff");
    const Record back = d.readsetting();
    EXPECT_EQ(back.keys(), lineRecord().keys());
    // Number boxes return doubles, so the integers 1 and 3 come back as 1.0 and 3.0. The expected
    // record is rewritten to match before the comparison.
    EXPECT_TRUE(back.identical(with(with(with(lineRecord(), "linewidth", 1.0), "markersize", 3.0), "markeredgewidth", 0.5)))
        << back.repr().toStdString();
    // Opening the dialog and reading it back must leave the caller's record unchanged, including
    // the extra key.
    EXPECT_TRUE(given == with(lineRecord(), "zorder", 3));
}

TEST(LineSetting, InChineseTheListsAreTranslatedAndTheRecordKeepsTheNames)
{
    // The translation is read from the compiled resources, which have to be registered before load
    // can find it.
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    // The translator goes in before the dialog is built, so the lists are filled with Chinese
    // entries from the start. The ASSERT above comes earlier, so a failed load leaves nothing
    // installed.
    QCoreApplication::installTranslator(&chinese);
    {
        // The inner block destroys the dialog while the translator is still installed.
        FigLineConfig d(lineRecord());
        // What the user sees of the record: each list at its entry, in Chinese.
        EXPECT_EQ(d.comboBox_linestyle->currentText(), QString::fromUtf8("虚线"));
        EXPECT_EQ(d.comboBox_drawstyle->currentText(), QString::fromUtf8("阶梯（居中）"));
        EXPECT_EQ(d.comboBox_markerstyle->currentText(), QString::fromUtf8("右刻度"));
        EXPECT_EQ(d.comboBox_fs->currentText(), QString::fromUtf8("左半"));
        EXPECT_EQ(d.comboBox_linestyle->itemText(0), QString::fromUtf8("实线"));
        EXPECT_EQ(d.comboBox_drawstyle->itemText(0), QString::fromUtf8("默认"));
        EXPECT_EQ(d.comboBox_markerstyle->itemText(37), QString::fromUtf8("无标记"));
        EXPECT_EQ(d.comboBox_fs->itemText(2), QString::fromUtf8("右半"));
        // Read back, the record holds the plotting names.
        EXPECT_EQ(d.readsetting().at("fillstyle"), Value("left"));
        EXPECT_EQ(d.readsetting().at("drawstyle"), Value("steps-mid"));
        // Entries are chosen by position because their texts are now Chinese: 2 stands for
        // "right", 0 for "default" and 37 for "None". The position links a translated entry to the
        // plotting name that is read back.
        d.comboBox_fs->setCurrentIndex(2);
        d.comboBox_drawstyle->setCurrentIndex(0);
        d.comboBox_markerstyle->setCurrentIndex(37);
        const Record back = d.readsetting();
        EXPECT_EQ(back.at("fillstyle"), Value("right"));
        EXPECT_EQ(back.at("drawstyle"), Value("default"));
        EXPECT_EQ(back.at("markerstyle"), Value("None"));
        EXPECT_EQ(back.at("linestyle"), Value("--"));
    }
    // Without this, later dialogs in the same process would ask a translator that belongs to this
    // test.
    QCoreApplication::removeTranslator(&chinese);
}

TEST(LineSetting, TellsTextAndIntegerMarkersApartAndHoldsTheSpinBoxRange)
{
    // The key to change, the value put in, the entry its list should show and the value expected
    // back.
    struct Case { QString key; Value given; QString shown; Value back; };
    // The text "1" and the integer 1 pick different markers, "Full" is matched regardless of case
    // and returns as "full", and a width of 150 is held at the box's upper limit and returns as
    // 99.99.
    const std::vector<Case> cases{
        {"markerstyle", "1", "tri_down", "1"},
        {"markerstyle", 1, "tickright", 1},
        {"markerstyle", "None", "nothing", "None"},
        {"linestyle", "None", "None", "None"},
        {"fillstyle", "Full", "full", "full"},
        {"linewidth", 150, "", 99.99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.key + u' ' + c.given.repr()).toStdString());
        FigLineConfig d(with(lineRecord(), c.key, c.given));
        const Value back = d.readsetting().at(c.key);
        // The type is compared as well as the value, so a marker given as text cannot come back as
        // a number.
        EXPECT_EQ(back.type(), c.back.type());
        EXPECT_EQ(back, c.back);
        if (c.key == u"markerstyle") {
            EXPECT_EQ(d.comboBox_markerstyle->currentText(), c.shown);
        } else if (c.key == u"linestyle") {
            EXPECT_EQ(d.comboBox_linestyle->currentText(), c.shown);
        }
    }
}

TEST(LineSetting, ARecordItCannotShowFailsTheConstruction)
{
    // A key that is absent raises KeyError, while a value that is not in its table raises
    // ValueError.
    Record lacking = lineRecord();
    lacking.remove("drawstyle");
    EXPECT_THROW(FigLineConfig{lacking}, KeyError);
    // "dashed" is the label the user sees; the record has to hold the code "--".
    EXPECT_THROW(FigLineConfig{with(lineRecord(), "linestyle", "dashed")}, ValueError);
    // Marker values are matched with their case, so "none" is refused although "None" is a marker.
    // Fill styles are more lenient, as the "Full" case above shows.
    EXPECT_THROW(FigLineConfig{with(lineRecord(), "markerstyle", "none")}, ValueError);
}

TEST(LineSetting, OkGivesTheEditedRecordCancelGivesNothing)
{
    FigLineConfig d(lineRecord());
    // The action is registered first because getValue does not return until the dialog is closed,
    // so nothing written after that call could press the button.
    whenModal<FigLineConfig>([](FigLineConfig *dlg) {
        dlg->linelabeledit->setText("model");
        // Entry 3 is "Dotted", whose code is ":".
        dlg->comboBox_linestyle->setCurrentIndex(3);
        press(dlg, true);
    });
    const std::optional<Record> got = d.getValue();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->at("linelabel").toString(), u"model");
    EXPECT_EQ(got->at("linestyle").toString(), u":");
    FigLineConfig other(lineRecord());
    whenModal<FigLineConfig>([](FigLineConfig *dlg) {
        dlg->linelabeledit->setText("model");
        press(dlg, false);
    });
    EXPECT_FALSE(other.getValue());
    // Cancelling drops the edit: the label typed into the field must not have reached the dialog's
    // stored record.
    EXPECT_TRUE(other.settingparm.identical(lineRecord()));
}

// The four option tables: the same entries on every call, each a copy of its own; the
// marker names name their pictures in the resources, which the marker box shows.
TEST(LineSetting, TheOptionTablesAndTheMarkerPictures)
{
    auto [codes, labels] = FigLineConfig::linestyle();
    // Codes and labels are parallel lists, and the same position joins them: "-." and "Dash_dot"
    // are both at index 2. An entry added to one needs its partner in the other.
    EXPECT_EQ(codes, (List{"-", "--", "-.", ":", "None"}));
    EXPECT_EQ(labels, (QStringList{"Solid", "dashed", "Dash_dot", "Dotted", "None"}));
    codes.clear();
    EXPECT_EQ(FigLineConfig::linestyle().first.size(), 5u);   // a fresh copy every call
    EXPECT_EQ(FigLineConfig::drawstyle(), (QStringList{"default", "steps-mid", "steps-pre", "steps-post", "steps"}));
    EXPECT_EQ(FigLineConfig::fillstyle(), (QStringList{"full", "left", "right", "bottom", "top", "none"}));

    const auto [markers, names] = FigLineConfig::markerstyle();
    ASSERT_EQ(markers.size(), 38u);
    ASSERT_EQ(names.size(), 38);
    EXPECT_EQ(markers[18], Value("x"));
    EXPECT_EQ(names[18], "x");
    EXPECT_EQ(markers[7], Value("1"));   // the text "1" and the integer 1 are two markers
    EXPECT_EQ(markers[26], Value(1));
    EXPECT_EQ(markers.back(), Value("None"));
    EXPECT_EQ(names.front(), "point");
    EXPECT_EQ(names.back(), "nothing");
    // No marker name may occur twice, since the name also picks the picture file and two markers
    // would share one.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 38);

    FigLineConfig d(lineRecord());
    ASSERT_EQ(d.comboBox_markerstyle->count(), 38);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The untranslated name builds the path, so "point" leads to :/marker/point.svg. Renaming
        // a marker means renaming its picture as well.
        const QString picture = QStringLiteral(":/marker/%1.svg").arg(names[i]);
        ASSERT_TRUE(QFile::exists(picture));
        EXPECT_EQ(d.comboBox_markerstyle->itemText(i), names[i]);
        const QIcon icon = d.comboBox_markerstyle->itemIcon(i);
        EXPECT_FALSE(icon.isNull());
        // The picture drawn in the box is the resource's.
        EXPECT_EQ(icon.pixmap(QSize(24, 24)).toImage(), QIcon(picture).pixmap(QSize(24, 24)).toImage());
    }
}
