// Colour normalisations: the kind table, the normaliser of a record, and the chooser
// "Cmap Normalization" driven as a user drives it.
#include "pickertest.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"

#include "core/errors.h"
#include "core/json.h"

#include <QTest>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::test;

namespace {

// Builds the nested shape that makenorm() and the chooser both take: the kind's name beside a
// record of its parameters.
Record norm(const QString &kind, Record value) { return Record{{"normtype", kind}, {"value", std::move(value)}}; }

// The parameter fields a chooser has enabled, in a fixed order.
QStringList openFields(const Uniformdrawnorm &d)
{
    QStringList out;
    // The lists in kFieldsOfKind follow this same order, since QStringList compares position by
    // position. The object names have to equal the parameter names for the same reason.
    for (QWidget *w : std::initializer_list<QWidget *>{d.vmin, d.vmax, d.gamma, d.vcenter, d.halfrange, d.ncolors, d.normrange})
        if (w->isEnabled()) out << w->objectName();
    return out;
}

// SymLogNorm opens just the two limits here, although its record also comes back with a linthresh.
const std::vector<std::pair<QString, QStringList>> kFieldsOfKind{
    {"Normalize", {"vmin", "vmax"}},
    {"LogNorm", {"vmin", "vmax"}},
    {"SymLogNorm", {"vmin", "vmax"}},
    {"PowerNorm", {"vmin", "vmax", "gamma"}},
    {"CenteredNorm", {"vcenter", "halfrange"}},
    {"TwoSlopeNorm", {"vmin", "vmax", "vcenter"}},
    {"BoundaryNorm", {"ncolors", "normrange"}},
};

// A record of each kind with every value its kind shows.
Record recordOf(const QString &kind)
{
    // One set of values serves the seven kinds, so each record also holds some its kind does not
    // use. The chooser accepts that, while makenorm() throws on a parameter foreign to the kind.
    return norm(kind, Record{{"vmin", 0.5}, {"vmax", 8}, {"gamma", 0.5}, {"vcenter", 2.0}, {"halfrange", 3.0},
                             {"ncolors", 4}, {"boundaries", List{0.0, 0.5, 1.0}}});
}

} // namespace

TEST(NormTable, ListsTheSevenKindsAndBuildsTheNamedOneExactly)
{
    EXPECT_EQ(normkinds(), (QStringList{"Normalize", "LogNorm", "SymLogNorm", "PowerNorm", "CenteredNorm",
                                        "TwoSlopeNorm", "BoundaryNorm"}));
    const auto power = makenorm(norm("PowerNorm", Record{{"vmax", 10.0}, {"vmin", 0.0}, {"gamma", 0.5}}));
    EXPECT_EQ(power->class_name(), u"PowerNorm");
    // The value is scaled to the limits and then raised to gamma: 2.5 of 0 to 10 is 0.25, and 0.25
    // to the power 0.5 is 0.5.
    EXPECT_DOUBLE_EQ((*power)(2.5), 0.5);
    const auto bounds = makenorm(norm("BoundaryNorm", Record{{"ncolors", 3}, {"boundaries", List{0.0, 1.0, 2.0, 3.0}}}));
    // This kind gives the number of a colour and not a fraction between 0 and 1, which a caller
    // has to know before looking up the colour.
    EXPECT_TRUE(bounds->returns_indices());
    // Kinds are matched with their exact case, so a lower-case name is an unknown key.
    EXPECT_THROW(makenorm(norm("powernorm", Record{{"gamma", 0.5}})), KeyError);
    // A known kind with a parameter it does not take is a different error from an unknown kind.
    EXPECT_THROW(makenorm(norm("Normalize", Record{{"gamma", 0.5}})), TypeError);
}

TEST(NormChooser, OpensTheFieldsOfTheRecordsKindFilledFromIt)
{
    for (const auto &[kind, fields] : kFieldsOfKind) {
        SCOPED_TRACE(kind.toStdString());
        Uniformdrawnorm d(recordOf(kind));
        EXPECT_EQ(d.comboBox_normype->currentText(), kind);
        EXPECT_EQ(openFields(d), fields);
        EXPECT_EQ(d.comboBox_normype->count(), 7);
    }
    Uniformdrawnorm centred(norm("CenteredNorm", Record{{"vcenter", 2.0}, {"halfrange", 3.0}}));
    EXPECT_DOUBLE_EQ(centred.vcenter->value(), 2.0);
    EXPECT_DOUBLE_EQ(centred.halfrange->value(), 3.0);
    EXPECT_DOUBLE_EQ(centred.vmax->value(), 1.0);   // the form's own value, not the record's
    Uniformdrawnorm shortest(norm("Normalize", Record{{"vmin", 0.12345}, {"vmax", 2}}));
    // The box shows the digits needed and no padding or rounding to fixed decimals; a whole number
    // such as 2 still gets its ".0".
    EXPECT_EQ(shortest.vmin->text(), u"0.12345");
    EXPECT_EQ(shortest.vmax->text(), u"2.0");
    Uniformdrawnorm bounds(norm("BoundaryNorm", Record{{"ncolors", 3}, {"boundaries", List{0.0, 0.5, 1, 1e-05}}}));
    // The boundaries are written item by item, each by its own type: the integer 1 stays "1" while
    // the double 0.0 keeps its decimal.
    EXPECT_EQ(bounds.normrange->text(), u"0.0,0.5,1,1e-05");
    EXPECT_EQ(bounds.ncolors->value(), 3);
    // A count outside the box's range shows held to it, also one beyond the int range
    // (it wrapped around and showed 1), and is read back as shown.
    struct Count {
        Value stored;
        int shown;
    };
    // The box holds 1 to 256. 4294967297 is 2^32 + 1, whose low 32 bits are 1, so a plain cast to
    // int would show 1 where 256 is due. The large counts come as integer and as double because
    // the two are converted differently.
    for (const Count &c : {Count{Value(qint64(1e12)), 256}, Count{Value(1e12), 256}, Count{Value(qint64(4294967297LL)), 256},
                           Count{Value(qint64(-1e12)), 1}, Count{Value(0), 1}, Count{Value(300), 256}}) {
        SCOPED_TRACE(c.stored.repr().toStdString());
        Uniformdrawnorm held(norm("BoundaryNorm", Record{{"ncolors", c.stored}, {"boundaries", List{0.0, 1.0}}}));
        EXPECT_EQ(held.ncolors->value(), c.shown);
        EXPECT_EQ(held.getparm()->at("value").toRecord().at("ncolors"), Value(c.shown));
    }
}

// Limits of any size are shown as they are and can be typed: a small lower limit, one
// with an exponent; a text that is no number is not taken.
TEST(NormChooser, TheNumberBoxesShowAndTakeValuesOfAnySize)
{
    Uniformdrawnorm d(norm("LogNorm", Record{{"vmin", 0.0003}, {"vmax", 1e-05}}));
    EXPECT_EQ(d.vmin->text(), u"0.0003");
    EXPECT_EQ(d.vmax->text(), u"1e-05");
    struct Case {
        const char *typed;
        double value;
    };
    // In the last case the box refuses the letters as they are typed, which leaves "12".
    for (const Case &c : {Case{"0.0003", 0.0003}, Case{"2.5e-07", 2.5e-07}, Case{"-1.25", -1.25}, Case{"12abc", 12}}) {
        SCOPED_TRACE(c.typed);
        d.vmin->setFocus();
        // With the old text selected, the first key replaces it instead of adding to it.
        d.vmin->selectAll();
        QTest::keyClicks(d.vmin, QString::fromLatin1(c.typed));
        // Leaving the box makes it take the typed text as its value before the record is read.
        QTest::keyClick(d.vmin, Qt::Key_Tab);
        EXPECT_EQ(d.getparm()->at("value").toRecord().at("vmin"), Value(c.value));
    }
    EXPECT_EQ(d.vmin->text(), u"12");   // the letters were not taken
}

TEST(NormChooser, PickingAKindOpensItsFieldsAndKeepsWhatTheyHeld)
{
    Uniformdrawnorm d(norm("PowerNorm", Record{{"vmin", 1.0}, {"vmax", 5.0}, {"gamma", 0.25}}));
    // One dialog goes through the kinds in turn, so fields opened for the kind before must be
    // closed again as well.
    for (const auto &[kind, fields] : kFieldsOfKind) {
        d.comboBox_normype->setCurrentText(kind);
        EXPECT_EQ(openFields(d), fields) << kind.toStdString();
        EXPECT_EQ(d.normparm.at("normtype").toString(), kind);
    }
    d.comboBox_normype->setCurrentText("PowerNorm");
    // gamma was closed for most of the kinds visited and still holds the 0.25 of the first record:
    // switching kinds closes fields but does not reset them.
    EXPECT_DOUBLE_EQ(d.gamma->value(), 0.25);

    // A kind the table does not know is no error: the list stands on its first entry, but no field
    // is open and the values read back are empty until a kind is picked.
    Uniformdrawnorm unknown(norm("Spectral", Record{}));
    EXPECT_EQ(unknown.comboBox_normype->currentText(), u"Normalize");
    EXPECT_TRUE(openFields(unknown).isEmpty());
    EXPECT_EQ(unknown.getparm()->value("value").toRecord(), Record{});
    unknown.comboBox_normype->setCurrentText("LogNorm");
    EXPECT_EQ(openFields(unknown), (QStringList{"vmin", "vmax"}));
}

TEST(NormChooser, ReadsBackTheRecordOfItsKindWithTheSpinBoxesValues)
{
    struct Case { QString kind; Record expected; };
    // What comes back holds the kind's own parameters and drops the rest of recordOf(). The
    // integer 8 given for vmax returns as the double 8.0, and SymLogNorm gains a linthresh of 1
    // that the given record lacks.
    const std::vector<Case> cases{
        {"Normalize", Record{{"vmax", 8.0}, {"vmin", 0.5}}},
        {"LogNorm", Record{{"vmax", 8.0}, {"vmin", 0.5}}},
        {"SymLogNorm", Record{{"vmax", 8.0}, {"vmin", 0.5}, {"linthresh", 1}}},
        {"PowerNorm", Record{{"vmax", 8.0}, {"vmin", 0.5}, {"gamma", 0.5}}},
        {"TwoSlopeNorm", Record{{"vmax", 8.0}, {"vmin", 0.5}, {"vcenter", 2.0}}},
        {"CenteredNorm", Record{{"vcenter", 2.0}, {"halfrange", 3.0}}},
        {"BoundaryNorm", Record{{"ncolors", 4}, {"boundaries", List{0.0, 0.5, 1.0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        Uniformdrawnorm d(recordOf(c.kind));
        const std::optional<Record> got = d.getparm();
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->identical(norm(c.kind, c.expected))) << got->repr().toStdString();
    }
}

TEST(NormChooser, ReadsBoundariesInTheOrderTypedAndRefusesAnythingElse)
{
    Uniformdrawnorm d(recordOf("BoundaryNorm"));
    // Spaces around the numbers and exponents in either case are accepted, and "3,1,2" is neither
    // sorted nor refused for its order.
    for (const auto &[text, expected] : std::vector<std::pair<QString, List>>{
             {"0, 0.5, 1", List{0.0, 0.5, 1.0}}, {"3,1,2", List{3.0, 1.0, 2.0}}, {" 1e-3 ,2E2", List{0.001, 200.0}}}) {
        d.normrange->setText(text);
        EXPECT_TRUE(d.getparm()->at("value").toRecord().at("boundaries").toList() == expected) << text.toStdString();
    }
    // These are, in turn, an empty text, a wrong separator, an empty item in the middle and at the
    // end, two values that are not finite, and a malformed number.
    for (const QString &bad : QStringList{"", "1;2", "1,,2", "1,", "0,nan", "0,inf", "0,1.5.2"}) {
        SCOPED_TRACE(bad.toStdString());
        d.normrange->setText(bad);
        auto message = std::make_shared<QString>();
        // Set up before getparm() is called, because that call opens the warning and does not
        // return until the box is closed.
        whenModal<QMessageBox>([message](QMessageBox *box) {
            *message = box->windowTitle() + u'|' + box->text();
            box->accept();
        });
        // An empty optional tells the caller that there is no record to use; the boundaries read
        // earlier are not handed out in its place.
        EXPECT_FALSE(d.getparm());
        EXPECT_EQ(*message, u"Alert|Please check the normrange set");
    }
}

TEST(NormChooser, OkWithUnreadableBoundariesSaysSoAndStaysOpen)
{
    const Record given = norm("Normalize", Record{{"vmin", 0.0}, {"vmax", 1.0}});
    Uniformdrawnorm d(given);
    auto warned = std::make_shared<int>(0);
    // getValue() below runs the dialog modally, so the user's steps have to be arranged before it
    // is called.
    whenModal<Uniformdrawnorm>([warned](Uniformdrawnorm *dlg) {
        dlg->comboBox_normype->setCurrentText("BoundaryNorm");
        dlg->normrange->setText("0,,1");
        // Arranged before the OK press further down, which itself opens the warning and waits for
        // it.
        whenModal<QMessageBox>([warned, dlg](QMessageBox *box) {
            ++*warned;
            box->accept();
            // Still open: the user mends the text and confirms.
            QTimer::singleShot(0, dlg, [dlg] {
                EXPECT_TRUE(dlg->isVisible());
                dlg->normrange->setText("0,0.5,1");
                press(dlg, true);
            });
        });
        press(dlg, true);
    });
    const std::optional<Record> got = d.getValue();
    EXPECT_EQ(*warned, 1);
    ASSERT_TRUE(got);
    // The given record was a Normalize without a count, so ncolors comes back as the box's
    // starting value 256.
    EXPECT_TRUE(got->identical(norm("BoundaryNorm", Record{{"ncolors", 256}, {"boundaries", List{0.0, 0.5, 1.0}}})));
}

TEST(NormChooser, CancelAfterChangesGivesNothingAndLeavesTheRecord)
{
    const Record given = norm("LogNorm", Record{{"vmin", 1.0}, {"vmax", 10.0}});
    Uniformdrawnorm d(given);
    // Switches the kind twice and changes a value before cancelling, so that an edit written
    // straight into the caller's record would show in the last check.
    whenModal<Uniformdrawnorm>([](Uniformdrawnorm *dlg) {
        dlg->comboBox_normype->setCurrentText("PowerNorm");
        dlg->comboBox_normype->setCurrentText("CenteredNorm");
        dlg->vcenter->setValue(4);
        press(dlg, false);
    });
    // Cancel is told apart from an unchanged OK: it gives no record at all, not the one the
    // chooser was opened with.
    EXPECT_FALSE(d.getValue());
    EXPECT_TRUE(given.identical(norm("LogNorm", Record{{"vmin", 1.0}, {"vmax", 10.0}})));
}

TEST(NormChooser, ARecordLackingAShownValueFailsTheConstruction)
{
    // The three records lack the kind itself, the gamma of a PowerNorm and the boundaries of a
    // BoundaryNorm. A missing entry throws, whereas an unknown kind name is accepted.
    EXPECT_THROW(Uniformdrawnorm(Record{{"value", Record{}}}), KeyError);
    EXPECT_THROW(Uniformdrawnorm(norm("PowerNorm", Record{{"vmin", 0.0}, {"vmax", 1.0}})), KeyError);
    EXPECT_THROW(Uniformdrawnorm(norm("BoundaryNorm", Record{{"ncolors", 3}})), KeyError);
}


TEST(NormChooser, AValueThatIsNoNumberShowsTheStartingValueAndNotTheBoxesLimit)
{
    const double nan = std::nan("");
    struct Case {
        Record record;
        QStringList shown;   // vmin, vmax, gamma, vcenter, halfrange
    };
    // The starting values are 0, 1, 1, 0 and 4 in the order of the list. A number next to a NaN is
    // kept: vmin 0.5 with vmax NaN shows "0.5" and "1.0".
    for (const Case &c : {Case{norm("Normalize", Record{{"vmin", nan}, {"vmax", nan}}), {"0.0", "1.0", "1.0", "0.0", "4.0"}},
                          Case{norm("LogNorm", Record{{"vmin", 0.5}, {"vmax", nan}}), {"0.5", "1.0", "1.0", "0.0", "4.0"}},
                          Case{norm("PowerNorm", Record{{"vmin", nan}, {"vmax", 2}, {"gamma", nan}}), {"0.0", "2.0", "1.0", "0.0", "4.0"}},
                          Case{norm("TwoSlopeNorm", Record{{"vmin", -1}, {"vmax", 1}, {"vcenter", nan}}), {"-1.0", "1.0", "1.0", "0.0", "4.0"}},
                          Case{norm("CenteredNorm", Record{{"vcenter", nan}, {"halfrange", nan}}), {"0.0", "1.0", "1.0", "0.0", "4.0"}}}) {
        const QString kind = c.record.at("normtype").toString();
        SCOPED_TRACE(kind.toStdString());
        Uniformdrawnorm d(c.record);
        EXPECT_EQ((QStringList{d.vmin->text(), d.vmax->text(), d.gamma->text(), d.vcenter->text(), d.halfrange->text()}), c.shown);
        // OK hands back what the boxes show.
        whenModal<Uniformdrawnorm>([](Uniformdrawnorm *w) { press(w, true); });
        const std::optional<Record> got = d.getValue();
        ASSERT_TRUE(got);
        for (const auto &[key, v] : got->at("value").toRecord()) {
            if (key == u"linthresh") continue;
            // The boxes carry the parameter names as object names, so the key of a value finds its
            // box.
            const QDoubleSpinBox *box = d.findChild<QDoubleSpinBox *>(key);
            ASSERT_NE(box, nullptr) << key.toStdString();
            EXPECT_EQ(v, Value(box->value())) << key.toStdString();
            EXPECT_FALSE(std::isnan(v.toDouble())) << key.toStdString();
        }
    }
}


TEST(NormChooser, ANumberTypedBeyondABoxsRangeIsTakenAsItsLimit)
{
    struct Case {
        const char *typed;
        double vmax;
    };
    // vmax runs from -1e33 to 1e27; while "1e30" was typed the box had read 1e3.
    for (const Case &c : {Case{"1e30", 1e27}, Case{"1e400", 1e27}, Case{"-1e40", -1e33}, Case{"-5e33", -1e33},
                          Case{"5", 5.0}, Case{"", 3.0}}) {
        // The text is taken on two paths: Enter takes it and confirms the dialog in one step,
        // while Tab only leaves the box and needs OK pressed afterwards.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(std::string(c.typed) + (key == Qt::Key_Tab ? " then Tab and OK" : " then Enter"));
            Uniformdrawnorm d(norm("Normalize", Record{{"vmin", 0.0}, {"vmax", 3.0}}));
            whenModal<Uniformdrawnorm>([&c, key](Uniformdrawnorm *w) {
                w->vmax->setFocus();
                w->vmax->selectAll();
                // The keys arrive one by one, so the box sees each unfinished text on the way,
                // such as "1e" and "1e3" before "1e30".
                QTest::keyClicks(w->vmax, QString::fromLatin1(c.typed));
                QTest::keyClick(w->vmax, key);
                if (key == Qt::Key_Tab) press(w, true);
            });
            const std::optional<Record> got = d.getValue();
            ASSERT_TRUE(got);
            EXPECT_EQ(got->at("value").toRecord().at("vmax"), Value(c.vmax));
            // The box has to agree with the record, so the user sees the limit that was really
            // taken.
            EXPECT_EQ(d.vmax->value(), c.vmax);
        }
    }
}
