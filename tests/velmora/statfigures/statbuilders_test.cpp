// The violin, pair, joint and regression figures: their settings dialogs (and the
// pair dialog's multi-select column box) filled and read back, each builder with its
// dialog answered, cancelled and skipped, a figure file drawn again with the same
// options, and the violins and regression bands against seaborn 0.12
// (statbuilders_reference.py).
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statpairconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/snsfig/ploter/statjointchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statregchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"

#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"

#include "statfixture.h"

#include "h5/h5.h"
#include "plot/collections.h"
#include "plot/contour.h"
#include "plot/legend.h"
#include "plot/lines.h"
#include "plot/patches.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::snsfig;
using figureeditwidget::CheckCombox;
using figureeditwidget::StatPairEditor;
using figureeditwidget::StatViolinEditor;

namespace {

std::vector<double> sample(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::sin(i * 0.7) * 3.0 + (i % 7) * 0.4 + i * 0.01);
    return v;
}

// "current" (the reference's sample), a column without a long name, and "pore" (a, b).
VlmArray poreSheet()
{
    QStringList pore;
    std::vector<double> other;
    for (int i = 0; i < 40; ++i) {
        pore << (i % 2 == 0 ? "a" : "b");
        other.push_back(std::cos(i * 0.3) + i * 0.05);
    }
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(sample(40))},
                                                                 {frame::Scalar("B"), frame::Column::float64(other)},
                                                                 {frame::Scalar("C"), frame::Column::texts(pore)}})));
    s.setNames(QStringList{QStringLiteral("current"), QString(), QStringLiteral("pore")});
    return s;
}

const List poreLists{List{"current", "B", "pore", "None"}, List{"A", "B", "C", Value()}};

bool hasVertex(const plot::Path &p, double x, double y)
{
    for (const plot::Point &v : p.vertices())
        if (std::abs(v.x - x) < 1e-9 && std::abs(v.y - y) < 1e-9) return true;
    return false;
}

Record pairSetting(const char *kind = "scatter", const char *palette = "tab10")
{
    Pairplot p;
    p.closewithoutconfirm = true;
    p.data = poreSheet();
    p.prepareparm();
    Record s = p.pairplotsetting;
    s["baseparm"].record().insert("kind", kind);
    s["baseparm"].record().insert("palette", palette);
    return s;
}

void clickOk(QDialogButtonBox *b) { b->button(QDialogButtonBox::Ok)->click(); }

// Answers every text with "context|text", as a catalogue would give a foreign word.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(StatViolinEditor, TranslatedListsStillPassTheRuleAndScaling)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    {
        StatViolinEditor d(nullptr, poreLists);
        EXPECT_EQ(d.combox_bw->currentText(), "snsviolinedit|scott");
        // The marking catalogue marks the number fields' start values too; give them
        // numbers, as a real catalogue does.
        d.lineEdit_cut->setText("2");
        d.lineEdit_gridsize->setText("100");
        d.lineEdit_width->setText("0.8");
        Record r = d.readsetting();
        EXPECT_EQ(r.at("bw"), Value("scott"));
        EXPECT_EQ(r.at("scale"), Value("area"));
        d.combox_bw->setCurrentIndex(1);
        d.combox_scale->setCurrentIndex(2);
        r = d.readsetting();
        EXPECT_EQ(r.at("bw"), Value("silverman"));
        EXPECT_EQ(r.at("scale"), Value("width"));
    }
    QCoreApplication::removeTranslator(&marking);
}

// The dialogs' titles are the catalogue's, as the distribution dialog's: they showed
// English in the Chinese interface.
TEST(StatEditors, TheDialogTitlesAreNamedByTheTranslator)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    {
        const StatViolinEditor violin(nullptr, poreLists);
        EXPECT_EQ(violin.windowTitle(), "snsviolinedit|ViolinChart Editer");
        const StatPairEditor pair(nullptr, pairSetting());
        EXPECT_EQ(pair.windowTitle(), "snspairedit|PairPlot Editer");
    }
    QCoreApplication::removeTranslator(&marking);
}

TEST(StatViolinEditor, DefaultsChoicesAndUnreadableNumbers)
{
    StatViolinEditor d(nullptr, poreLists);
    EXPECT_EQ(d.windowTitle(), "ViolinChart Editer");
    EXPECT_EQ(d.parentWidget(), nullptr);
    ASSERT_EQ(d.comboBox_cmap->count(), 12);
    EXPECT_EQ(d.comboBox_cmap->itemText(0), "Pastel1");
    EXPECT_EQ(d.comboBox_cmap->currentText(), "tab10");
    const Record defaults{{"x", "current"}, {"y", "current"},     {"hue", "current"}, {"bw", "scott"},   {"cut", 2.0},
                          {"scale", "area"}, {"scale_hue", true}, {"gridsize", 100},  {"width", 0.8},    {"inner", "box"},
                          {"split", false},  {"dodge", true},     {"color", "#1f77b4ff"}, {"palette", "tab10"},
                          {"saturation", 0.75}};
    EXPECT_EQ(d.readsetting(), defaults);
    EXPECT_EQ(d.readsetting().keys(), defaults.keys());
    EXPECT_EQ(d.getcolumn("B"), Value("B"));
    EXPECT_EQ(d.getcolumn("None"), Value());
    EXPECT_THROW(d.getcolumn("nope"), KeyError);

    // "None" gives null, for the columns and for the inner choice.
    d.combox_hue->setCurrentText("None");
    d.combox_inner->setCurrentIndex(d.combox_inner->count() - 1);
    EXPECT_EQ(d.combox_inner->currentText(), "None");
    const Record r = d.readsetting();
    EXPECT_TRUE(r.at("hue").isNull());
    EXPECT_TRUE(r.at("inner").isNull());

    struct Case {
        const char *x, *y;
        bool univariate;
    };
    for (const Case &c : {Case{"current", "None", true}, Case{"None", "pore", true}, Case{"current", "pore", false},
                          Case{"None", "None", false}}) {
        d.combox_xdata->setCurrentText(c.x);
        d.combox_ydata->setCurrentText(c.y);
        EXPECT_EQ(d.isunivariate(), c.univariate) << c.x << "/" << c.y;
    }
    // Both on "None": an alert, and x goes back to the first column.
    test::answerNextBox(QMessageBox::Ok);
    d.updateunivariate();
    EXPECT_EQ(d.combox_xdata->currentText(), "current");

    // A cleared or unfinished number field fails the read instead of giving a value.
    d.lineEdit_cut->setText("");
    EXPECT_THROW(d.readsetting(), ValueError);
    d.lineEdit_cut->setText("2");
    d.lineEdit_gridsize->setText("1.5");
    EXPECT_THROW(d.readsetting(), ValueError);

    // No column: x, y and hue start as null.
    StatViolinEditor empty(nullptr, List{List{"None"}, List{Value()}});
    EXPECT_TRUE(empty.readsetting().at("x").isNull());
    EXPECT_THROW(StatViolinEditor(nullptr, List{List{"a", "None"}, List{Value()}}), TypeError);
}

// The number fields are read as Python reads numbers, so in a locale with a decimal
// comma they take only what is read: "0,5" typed was let through and OK then failed.
TEST(StatViolinEditor, NumberFieldsTakeOnlyWhatIsReadInALocaleWithADecimalComma)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        StatViolinEditor d(nullptr, poreLists);
        struct Case {
            QLineEdit *field;
            const char *key, *typed, *shown;
            Value read;
        };
        for (const Case &c : {Case{d.lineEdit_width, "width", "0,5", "05", 5.0}, Case{d.lineEdit_width, "width", "0.5", "0.5", 0.5},
                              Case{d.lineEdit_cut, "cut", "1,25", "125", Value()}, Case{d.lineEdit_cut, "cut", "1.25", "1.25", 1.25},
                              Case{d.lineEdit_gridsize, "gridsize", "1.000", "1000", 1000}}) {
            SCOPED_TRACE(std::string(c.key) + " " + c.typed);
            c.field->clear();
            QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
            EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown));
            if (c.read.isNull()) continue;
            Record r;
            ASSERT_NO_THROW(r = d.readsetting());
            EXPECT_EQ(r.at(QString::fromLatin1(c.key)), c.read);
        }
    }
    QLocale::setDefault(before);
}

TEST(StatViolinChart, SplitWithoutHueDrawsWholeViolins)
{
    // The dialog's split ticked with hue "None": seaborn draws the violins whole, as
    // without split (the figure was refused for want of two hue levels).
    std::vector<std::vector<plot::Point>> shapes[2];
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "whole");
        auto *w = new StatViolinChart;
        test::StandInCloser guard(w);
        test::answerNextDialog<StatViolinEditor>([split](StatViolinEditor *d) {
            d->combox_xdata->setCurrentText("pore");
            d->combox_hue->setCurrentText("None");
            d->checkBox_split_3->setChecked(split);
            clickOk(d->buttonBox);
        });
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(poreSheet())));
        EXPECT_EQ(w->drawparm.toRecord().at("split"), Value(split));
        ASSERT_EQ(w->violins.bodies.size(), 2u);
        for (plot::PolyCollection *body : w->violins.bodies)
            shapes[split].push_back(body->get_paths()[0].vertices());
    }
    ASSERT_EQ(shapes[0].size(), shapes[1].size());
    for (size_t i = 0; i < shapes[0].size(); ++i) {
        ASSERT_EQ(shapes[0][i].size(), shapes[1][i].size());
        for (size_t k = 0; k < shapes[0][i].size(); ++k) {
            EXPECT_DOUBLE_EQ(shapes[0][i][k].x, shapes[1][i][k].x);
            EXPECT_DOUBLE_EQ(shapes[0][i][k].y, shapes[1][i][k].y);
        }
    }
}

TEST(StatViolinChart, ASingleObservationOfAHueLevelIsMarkedOnThatLevelsPlace)
{
    // seaborn 0.12: pore "b" holds one value (5) of kind "m"; its line stands where
    // the level's violin would, so under split it covers the left half only.
    std::vector<double> current{1.0, 2.0, 3.5, 2.5, 4.0, 3.0, 5.0, 6.5, 7.0};
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(current)},
         {frame::Scalar("B"), frame::Column::texts({"a", "a", "a", "a", "a", "a", "b", "b", "b"})},
         {frame::Scalar("C"), frame::Column::texts({"m", "n", "m", "n", "m", "n", "m", "n", "n"})}})));
    sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("pore"), QStringLiteral("kind")});
    struct Case {
        bool split, dodge;
        double from, to;
    };
    for (const Case &c : {Case{true, true, 0.6, 1.0}, Case{false, true, 0.6, 1.0}, Case{true, false, 0.8, 1.2},
                          Case{false, false, 0.6, 1.4}}) {
        SCOPED_TRACE(std::string(c.split ? "split" : "whole") + (c.dodge ? ", dodged" : ""));
        auto *w = new StatViolinChart;
        test::StandInCloser guard(w);
        test::answerNextDialog<StatViolinEditor>([c](StatViolinEditor *d) {
            d->combox_xdata->setCurrentText("pore");
            d->combox_ydata->setCurrentText("current");
            d->combox_hue->setCurrentText("kind");
            d->checkBox_split_3->setChecked(c.split);
            d->checkBox_dodge->setChecked(c.dodge);
            clickOk(d->buttonBox);
        });
        w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
        std::vector<std::pair<double, double>> marks;
        for (plot::Line2D *l : w->ax->get_lines())
            if (l->get_ydata() == std::vector<double>{5.0, 5.0}) marks.emplace_back(l->get_xdata()[0], l->get_xdata()[1]);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_NEAR(marks[0].first, c.from, 1e-12);
        EXPECT_NEAR(marks[0].second, c.to, 1e-12);
    }
}

TEST(StatViolinChart, HueGroupsOnlyAPairOfVariablesAsInSeaborn)
{
    // seaborn 0.12: one variable is one violin whatever the hue, and hue without x and
    // y is refused (it drew an empty axes with the hue legend).
    struct Case {
        const char *x, *y;
        size_t bodies;   // 0: refused
    };
    for (const Case &c : {Case{"None", "current", 1}, Case{"current", "None", 1}, Case{"None", "None", 0}}) {
        SCOPED_TRACE(std::string(c.x) + "/" + c.y);
        auto *w = new StatViolinChart;
        test::StandInCloser guard(w);
        test::answerNextDialog<StatViolinEditor>([c](StatViolinEditor *d) {
            d->combox_xdata->setCurrentText(c.x);
            d->combox_ydata->setCurrentText(c.y);
            d->combox_hue->setCurrentText("pore");
            clickOk(d->buttonBox);
        });
        if (c.bodies == 0) {
            try {
                w->_plot(vlmfig::BuilderData(poreSheet()));
                ADD_FAILURE() << "drawn";
            } catch (const ValueError &e) {
                EXPECT_EQ(e.message(), "Cannot use `hue` without `x` and `y`");
            }
            EXPECT_EQ(w->canvas, nullptr);
            continue;
        }
        w->_plot(vlmfig::BuilderData(poreSheet()));
        EXPECT_EQ(w->violins.bodies.size(), c.bodies);
        EXPECT_EQ(w->ax->get_legend(), nullptr);
    }
}

TEST(CheckCombox, NoneEntrySelectionFormsAndRefill)
{
    QWidget host;
    CheckCombox box(&host);
    box.additems({"len", "cur", "None"});
    EXPECT_TRUE(box.get_selected().isNull());
    EXPECT_EQ(box.text->text(), "None");
    EXPECT_TRUE(box.text->isReadOnly());
    box.box_list[2]->setChecked(false);
    EXPECT_EQ(box.get_selected(), Value(List{}));
    EXPECT_EQ(box.text->text(), "");
    box.box_list[1]->setChecked(true);
    EXPECT_EQ(box.get_selected(), Value("cur"));
    box.box_list[0]->setChecked(true);   // checked after "cur", listed first
    EXPECT_EQ(box.get_selected(), Value(List{"len", "cur"}));
    EXPECT_EQ(box.text->text(), "len; cur");
    box.box_list[2]->setChecked(true);
    EXPECT_TRUE(box.get_selected().isNull());
    EXPECT_EQ(box.text->text(), "None");

    box.additems({"a", "None"});
    EXPECT_EQ(box.items, (QStringList{"a", "None"}));
    EXPECT_EQ(box.count(), 2);
    EXPECT_TRUE(box.get_selected().isNull());
    box.additems({"a", "b"});
    EXPECT_EQ(box.get_selected(), Value(List{}));
    box.additems({});
    EXPECT_EQ(box.get_selected(), Value(List{}));
}

TEST(StatPairEditor, PresetsSelectionsAndStrictRecord)
{
    StatPairEditor d(nullptr, pairSetting());
    EXPECT_EQ(d.windowTitle(), "PairPlot Editer");
    EXPECT_EQ(d.combox_vars->objectName(), "combox_vars");
    EXPECT_EQ(d.formLayout->itemAt(4, QFormLayout::FieldRole)->widget(), d.combox_hue);
    EXPECT_TRUE(d.comboBox_cmap->isEnabled());
    EXPECT_FALSE(d.lut->isEnabled());
    EXPECT_FALSE(d.norm_pbt->isEnabled());
    const Record defaults{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()},  {"hue", Value()},
                          {"palette", "tab10"}, {"kind", "scatter"}, {"diag_kind", "auto"}, {"height", 2.5},
                          {"aspect", 1.0},      {"corner", false},   {"dropna", false}};
    EXPECT_EQ(d.readsetting(), defaults);
    EXPECT_EQ(d.readsetting().keys(), defaults.keys());
    d.combox_vars->box_list.back()->setChecked(false);
    d.combox_vars->box_list[2]->setChecked(true);
    d.combox_vars->box_list[0]->setChecked(true);
    d.combox_hue->box_list.back()->setChecked(false);
    d.combox_hue->box_list[2]->setChecked(true);
    d.combox_diagkind->setCurrentText("None");
    const Record r = d.readsetting();
    EXPECT_EQ(r.at("vars"), Value(List{"current", "pore"}));
    EXPECT_EQ(r.at("hue"), Value("pore"));
    EXPECT_EQ(r.at("diag_kind"), Value("None"));

    StatPairEditor kde(nullptr, pairSetting("kde", "Set2"));
    EXPECT_EQ(kde.combox_kind->currentText(), "kde");
    EXPECT_EQ(kde.comboBox_cmap->currentText(), "Set2");
    StatPairEditor unknown(nullptr, pairSetting("bubble", "viridis"));
    EXPECT_EQ(unknown.combox_kind->currentText(), "scatter");
    EXPECT_EQ(unknown.comboBox_cmap->currentText(), "Pastel1");
    Record noKind = pairSetting();
    noKind["baseparm"].record().remove("kind");
    EXPECT_THROW(StatPairEditor(nullptr, noKind), KeyError);
    Record noList = pairSetting();
    noList.remove("datalist");
    EXPECT_THROW(StatPairEditor(nullptr, noList), KeyError);
}

TEST(StatViolinChart, DrawsAsSeabornOrRaisesCancelPlotAndDrawsAgainFromItsFile)
{
    {
        auto *w = new StatViolinChart;
        test::StandInCloser guard(w);
        test::answerNextDialog<StatViolinEditor>([](StatViolinEditor *d) { d->reject(); });
        try {
            w->_plot(vlmfig::BuilderData(poreSheet()));
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), "Cancel plot");
        }
        EXPECT_TRUE(w->drawparm.isNull());
        EXPECT_EQ(w->canvas, nullptr);
        EXPECT_EQ(w->setupio(), nullptr);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("violin.vlmfig");
    Value drawn;
    {
        auto *w = new StatViolinChart;
        test::StandInCloser guard(w);
        EXPECT_EQ(w->tag.at("figlabel"), Value("violinchart"));
        test::answerNextDialog<StatViolinEditor>([](StatViolinEditor *d) {
            EXPECT_EQ(d->datalist, poreLists);
            d->combox_xdata->setCurrentText("pore");
            d->combox_hue->setCurrentText("None");
            clickOk(d->buttonBox);
        });
        w->_plot(vlmfig::BuilderData(poreSheet()));
        ASSERT_TRUE(w->drawparm.isRecord());
        EXPECT_EQ(w->drawparm.toRecord().size(), 15);
        EXPECT_EQ(w->setupio()->parm.at("initdrawparm"), w->drawparm);
        EXPECT_TRUE(w->setupio()->parm.contains("figureparam"));
        EXPECT_EQ(w->data.columns(), (QStringList{"current", "", "pore"}));
        EXPECT_EQ(w->ax->get_gid(), "ax0");
        // seaborn's violins of the same sheet and options.
        ASSERT_EQ(w->violins.bodies.size(), 2u);
        const plot::Path &body = w->violins.bodies[0]->get_paths()[0];
        EXPECT_TRUE(hasVertex(body, 0.010479296613642912, -4.432073561432256));
        EXPECT_TRUE(hasVertex(body, -0.3492074952289537, 1.7342230458633328));
        EXPECT_TRUE(hasVertex(body, -0.009928697742031423, 7.900519653158922));
        const plot::Rgba face = w->violins.bodies[0]->get_facecolors()[0];
        EXPECT_NEAR(face.r, 0.19460784313725488, 1e-9);
        EXPECT_NEAR(face.b, 0.632843137254902, 1e-9);
        drawn = w->drawparm;
        w->setWindowTitle("violinchart1");
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    auto *again = new StatViolinChart;
    test::StandInCloser guard(again);
    bool asked = false;
    test::answerNextDialog<StatViolinEditor>([&asked](StatViolinEditor *d) {
        asked = true;
        d->reject();
    });
    again->loadfig(hf, hf.group("violinchart1"));
    EXPECT_FALSE(asked);
    EXPECT_EQ(again->drawparm, drawn);
    EXPECT_EQ(again->violins.bodies.size(), 2u);
}

TEST(Pairplot, DrawsTheChosenGridAndDrawsAgainFromItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pair.vlmfig");
    Value drawn;
    {
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        EXPECT_EQ(w->tag.at("figtype"), Value("SNS_PAIR"));
        test::answerNextDialog<StatPairEditor>([](StatPairEditor *d) {
            d->combox_hue->box_list.back()->setChecked(false);
            d->combox_hue->box_list[2]->setChecked(true);
            d->checkBox_corner->setChecked(true);
            clickOk(d->buttonBox);
        });
        w->_plot(vlmfig::BuilderData(poreSheet()));
        ASSERT_TRUE(w->drawparm.isRecord());
        EXPECT_EQ(w->drawparm.toRecord().at("hue"), Value("pore"));
        EXPECT_EQ(w->setupio()->parm.at("initdrawparm"), w->drawparm);
        // Two numeric columns, the lower triangle, the one without a long name under
        // its letter.
        ASSERT_EQ(w->fg.axes.size(), 2u);
        EXPECT_EQ(w->fg.axes[0][1], nullptr);
        EXPECT_EQ(w->fg.axes[1][1]->get_xlabel(), "B");
        EXPECT_NE(w->fg.legend, nullptr);
        EXPECT_EQ(w->data.columns(), (QStringList{"current", "", "pore"}));
        drawn = w->drawparm;
        w->setWindowTitle("pairplot1");
        w->exportvlmfig(path);
    }
    {
        auto *c = new Pairplot;
        test::StandInCloser guard(c);
        test::answerNextDialog<StatPairEditor>([](StatPairEditor *d) { d->reject(); });
        EXPECT_THROW(c->_plot(vlmfig::BuilderData(poreSheet())), ValueError);
        EXPECT_TRUE(c->drawparm.isNull());
        EXPECT_EQ(c->canvas, nullptr);
    }
    h5::File hf = h5::File::open(path);
    auto *again = new Pairplot;
    test::StandInCloser guard(again);
    again->loadfig(hf, hf.group("pairplot1"));
    EXPECT_EQ(again->drawparm, drawn);
    EXPECT_EQ(again->fg.axes.size(), 2u);
}

TEST(Pairplot, TheHueLegendWidensTheFigureAndStaysClearOfTheAxes)
{
    // As seaborn's grid adds its legend: the figure grows by the legend's width (2.5
    // inches a column without it), the legend has no frame, and no axes reaches under
    // it, also after the window's own tight layout.
    for (const bool hue : {false, true}) {
        SCOPED_TRACE(hue ? "hue" : "no hue");
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()},
                             {"hue", hue ? Value("pore") : Value()}, {"palette", "tab10"}, {"kind", "scatter"},
                             {"diag_kind", "auto"}, {"height", 2.5}, {"aspect", 1.0}, {"corner", false},
                             {"dropna", false}};
        w->_plot(vlmfig::BuilderData(poreSheet()));
        const auto size = w->fig()->get_size_inches();
        EXPECT_DOUBLE_EQ(size.second, 5.0);
        if (!hue) {
            EXPECT_EQ(w->fg.legend, nullptr);
            EXPECT_DOUBLE_EQ(size.first, 5.0);
            continue;
        }
        ASSERT_NE(w->fg.legend, nullptr);
        EXPECT_FALSE(w->fg.legend->get_frame_on());
        const plot::Bbox legend = w->fg.legend->get_window_extent();
        const double dpi = w->fig()->get_dpi();
        EXPECT_NEAR(size.first, 5.0 + legend.width() / dpi, 1e-9);
        for (plot::Axes *ax : w->fig()->get_axes())
            EXPECT_LT(ax->get_window_extent().x1, legend.x0);
        // Drawn again from its file, with its stored figure record: the same.
        QTemporaryDir dir;
        const QString path = dir.filePath("pair.vlmfig");
        w->setWindowTitle("pairplot1");
        w->exportvlmfig(path);
        h5::File hf = h5::File::open(path);
        auto *again = new Pairplot;
        test::StandInCloser closer(again);
        again->loadfig(hf, hf.group("pairplot1"));
        ASSERT_NE(again->fg.legend, nullptr);
        again->fig()->print_to_bytes(QStringLiteral("png"));
        EXPECT_NEAR(again->fig()->get_size_inches().first, size.first, 1e-6);
        const plot::Bbox back = again->fg.legend->get_window_extent();
        for (plot::Axes *ax : again->fig()->get_axes())
            EXPECT_LT(ax->get_window_extent().x1, back.x0);
    }
}

TEST(Pairplot, KindRegFitsEachHueLevelInItsColourAsSeaborn)
{
    // seaborn 0.12's pairplot(kind="reg", hue="pore"): below the diagonal, per level
    // its points and a fit over that level's range (regplot truncates), in the
    // level's colour; the whole data under one fit in the first colour before.
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", "pore"},
                         {"palette", "tab10"}, {"kind", "reg"}, {"diag_kind", "auto"}, {"height", 2.5},
                         {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
    w->_plot(vlmfig::BuilderData(poreSheet()));
    plot::Axes *ax = w->fg.axes[1][0];
    struct Fit {
        double x0, x1, y0, y1;
        const char *color;
    };
    const Fit fits[] = {{-1.9775331874539523, 5.571822067084612, 0.7307439728199974, 1.1205618760479774, "#1f77b4"},
                        {-2.877357837872998, 4.674504701631001, 0.7131058360757672, 1.1233291755998775, "#ff7f0e"}};
    std::vector<plot::Line2D *> lines;
    for (plot::Line2D *l : ax->get_lines())
        if (l->get_xdata().size() > 1) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const auto xs = lines[k]->get_xdata(), ys = lines[k]->get_ydata();
        EXPECT_NEAR(xs.front(), fits[k].x0, 1e-9);
        EXPECT_NEAR(xs.back(), fits[k].x1, 1e-9);
        EXPECT_NEAR(ys.front(), fits[k].y0, 1e-9);
        EXPECT_NEAR(ys.back(), fits[k].y1, 1e-9);
        EXPECT_EQ(plot::to_rgba(lines[k]->get_color()), plot::to_rgba(Value(fits[k].color)));
    }
    std::vector<size_t> points;
    for (plot::Collection *c : ax->get_collections())
        if (auto *pc = dynamic_cast<plot::PathCollection *>(c)) points.push_back(pc->get_offsets().size());
    EXPECT_EQ(points, (std::vector<size_t>{20, 20}));
}

TEST(Pairplot, ACornerGridHidesTheDiagonalsOwnAxisAsSeaborn)
{
    // seaborn 0.12's pairplot(corner=True): each diagonal axes hides its y axis (the
    // first showed the row's name beside its histogram) and left spine, and only the
    // last row shows x tick labels (the diagonals above it showed theirs).
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                         {"palette", "tab10"}, {"kind", "scatter"}, {"diag_kind", "auto"}, {"height", 2.5},
                         {"aspect", 1.0}, {"corner", true}, {"dropna", false}};
    w->_plot(vlmfig::BuilderData(poreSheet()));
    w->fig()->print_to_bytes(QStringLiteral("png"));
    for (size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        plot::Axes *diag = w->fg.axes[r][r];
        EXPECT_FALSE(diag->yaxis->get_visible());
        EXPECT_FALSE(diag->spines.left->get_visible());
        EXPECT_EQ(diag->get_xticklabels().empty(), r == 0);
    }
    EXPECT_FALSE(w->fg.axes[1][0]->get_yticklabels().empty());
}

TEST(Pairplot, TheHueLegendKeysFollowTheKindAsSeaborn)
{
    // seaborn 0.12 keys the levels by what is drawn off the diagonal: markers for
    // points and regressions, a line for densities, a patch for histograms; all were
    // markers.
    struct Case {
        const char *kind;
        const char *key;   // "marker", "line" or "patch"
    };
    for (const Case &c : {Case{"scatter", "marker"}, Case{"reg", "marker"}, Case{"kde", "line"}, Case{"hist", "patch"}}) {
        SCOPED_TRACE(c.kind);
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", "pore"},
                             {"palette", "tab10"}, {"kind", c.kind}, {"diag_kind", "auto"}, {"height", 2.5},
                             {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
        w->_plot(vlmfig::BuilderData(poreSheet()));
        ASSERT_NE(w->fg.legend, nullptr);
        plot::Artist *key = w->fg.legend->handles().at(1).artist;
        const plot::Rgba orange = plot::to_rgba(Value("#ff7f0e"));
        if (QLatin1String(c.key) == QLatin1String("patch")) {
            auto *p = dynamic_cast<plot::Patch *>(key);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->get_facecolor(), orange);
            continue;
        }
        auto *l = dynamic_cast<plot::Line2D *>(key);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(plot::to_rgba(l->get_color()), orange);
        EXPECT_EQ(l->get_marker() == Value("o"), QLatin1String(c.key) == QLatin1String("marker"));
    }
}

TEST(Pairplot, ATextColumnUnderVarsIsDrawnOnCategoryAxes)
{
    // "pore" (texts a, b) ticked under Vars with "current": drawn as seaborn draws it,
    // where the figure was refused.
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    test::answerNextDialog<StatPairEditor>([](StatPairEditor *d) {
        d->combox_vars->box_list.back()->setChecked(false);
        d->combox_vars->box_list[0]->setChecked(true);
        d->combox_vars->box_list[2]->setChecked(true);
        clickOk(d->buttonBox);
    });
    ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(poreSheet())));
    ASSERT_EQ(w->fg.axes.size(), 2u);
    w->fig()->print_to_bytes(QStringLiteral("png"));
    QStringList ticks;
    for (plot::Text *t : w->fg.axes[1][1]->get_xticklabels()) ticks << t->get_text();
    EXPECT_EQ(ticks, (QStringList{"a", "b"}));
    EXPECT_EQ(w->fg.axes[1][1]->get_xlabel(), "pore");
}

TEST(StatBuilders, TruthValuesAndNumbersHeldAsObjectsAreNumbersAsSeaborn)
{
    // pandas hands seaborn a bool column and an object column of numbers with a gap as
    // numbers: seaborn 0.12's pairplot of the sheet takes every one of its columns
    // (val, obj, flag), where the grid left both out, and the violins grouped by truth
    // values are named "False" and "True".
    std::vector<frame::Scalar> numbers{1.5, std::int64_t(2), frame::Scalar(), std::int64_t(3), 2.5, std::int64_t(4)};
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{0.5, 1.0, 1.5, 2.5, 3.0, 3.5})},
         {frame::Scalar("B"), frame::Column::object(numbers)},
         {frame::Scalar("C"), frame::Column::boolean(std::vector<std::uint8_t>{1, 0, 1, 1, 0, 0})}})));
    sheet.setNames(QStringList{"val", "obj", "flag"});
    {
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                             {"palette", "tab10"}, {"kind", "scatter"}, {"diag_kind", "kde"}, {"height", 2.5},
                             {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(sheet.deepcopy())));
        QStringList columns;
        for (const std::vector<plot::Axes *> &row : w->fg.axes) columns << row.front()->get_ylabel();
        EXPECT_EQ(columns, (QStringList{"val", "obj", "flag"}));
    }
    auto *w = new StatViolinChart;
    test::StandInCloser guard(w);
    w->drawparm = Record{{"x", "flag"}, {"y", "val"}, {"hue", Value()}, {"bw", "scott"}, {"cut", 2.0}, {"scale", "area"},
                         {"scale_hue", true}, {"gridsize", 100}, {"width", 0.8}, {"inner", "box"}, {"split", false},
                         {"dodge", true}, {"color", "#1f77b4ff"}, {"palette", "tab10"}, {"saturation", 0.75}};
    ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(sheet.deepcopy())));
    w->fig()->print_to_bytes(QStringLiteral("png"));
    QStringList ticks;
    for (plot::Text *t : w->ax->get_xticklabels()) ticks << t->get_text();
    EXPECT_EQ(ticks, (QStringList{"False", "True"}));
}

TEST(Pairplot, AHueOfATextColumnAmongTheVariablesKeepsItsTexts)
{
    // seaborn 0.12's pairplot(vars=["current", "pore"], hue="pore", diag_kind="hist"):
    // the levels read "a", "b" (they read "0", "1", the category positions), and each
    // category's bar on the diagonal is its level's.
    for (const char *kind : {"scatter", "hist"}) {
        SCOPED_TRACE(kind);
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", List{"current", "pore"}}, {"hue", "pore"},
                             {"palette", "tab10"}, {"kind", kind}, {"diag_kind", "hist"}, {"height", 2.5},
                             {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
        w->_plot(vlmfig::BuilderData(poreSheet()));
        ASSERT_NE(w->fg.legend, nullptr);
        QStringList levels;
        for (plot::Text *t : w->fg.legend->get_texts()) levels << t->get_text();
        EXPECT_EQ(levels, (QStringList{"a", "b"}));
        std::vector<std::pair<double, double>> bars;
        for (plot::Axes *ax : w->fig()->get_axes()) {
            const std::vector<plot::Axes *> siblings = ax->shared_x_siblings();
            if (std::count(siblings.begin(), siblings.end(), w->fg.axes[1][1]) > 0)
                for (plot::Patch *p : ax->get_patches())
                    if (auto *r = dynamic_cast<plot::Rectangle *>(p); r && r->get_visible() && r->get_height() > 0)
                        bars.push_back({r->get_x(), r->get_height()});
        }
        std::sort(bars.begin(), bars.end());
        EXPECT_EQ(bars, (std::vector<std::pair<double, double>>{{-0.5, 20}, {0.5, 20}}));
    }
}

TEST(Pairplot, NothingOnTheDiagonalLeavesItsAxesWithTheOuterLabels)
{
    // diag_kind "None" as the dialog gives it: the diagonal stays empty, and its axes
    // still carry the row's scale and the outer labels, as seaborn draws the grid.
    for (const bool corner : {false, true}) {
        SCOPED_TRACE(corner ? "corner" : "full");
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        test::answerNextDialog<StatPairEditor>([corner](StatPairEditor *d) {
            d->combox_diagkind->setCurrentText("None");
            d->checkBox_corner->setChecked(corner);
            clickOk(d->buttonBox);
        });
        w->_plot(vlmfig::BuilderData(poreSheet()));
        ASSERT_EQ(w->fg.axes.size(), 2u);
        plot::Axes *top = w->fg.axes[0][0], *last = w->fg.axes[1][1];
        ASSERT_TRUE(top && last);
        EXPECT_TRUE(top->get_visible());
        EXPECT_TRUE(last->get_visible());
        EXPECT_EQ(top->get_ylabel(), "current");
        EXPECT_EQ(last->get_xlabel(), "B");
        EXPECT_EQ(w->fg.axes[1][0]->get_xlabel(), "current");
        EXPECT_EQ(w->fg.axes[1][0]->get_ylabel(), "B");
        for (plot::Axes *diag : {top, last}) {
            EXPECT_TRUE(diag->get_collections().empty());
            EXPECT_TRUE(diag->get_patches().empty());
        }
        // Four axes (three in the corner), none of them a twin for a diagonal plot.
        EXPECT_EQ(w->fig()->get_axes().size(), corner ? 3u : 4u);
    }
}

TEST(Pairplot, ADensityGridWithAColumnOfOneValueDrawsTheOtherDensities)
{
    // seaborn skips the densities of a column without spread: its diagonal and the
    // contours beside it stay empty, the other column's density is drawn.
    VlmArray sheet = poreSheet();
    sheet = VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), sheet.data().columnAt(0)->copy()},
         {frame::Scalar("B"), frame::Column::float64(std::vector<double>(40, 5.0))}})));
    sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("level")});
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                         {"palette", "tab10"}, {"kind", "kde"}, {"diag_kind", "auto"}, {"height", 2.5},
                         {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
    ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(std::move(sheet))));
    ASSERT_EQ(w->fg.axes.size(), 2u);
    EXPECT_EQ(w->fg.axes[1][0]->get_xlabel(), "current");
    EXPECT_EQ(w->fg.axes[1][0]->get_ylabel(), "level");
    for (plot::Axes *off : {w->fg.axes[0][1], w->fg.axes[1][0]}) {
        bool contours = false;
        for (plot::Artist *a : off->get_children())
            contours = contours || dynamic_cast<plot::ContourSet *>(a) != nullptr;
        EXPECT_FALSE(contours);
    }
    // The diagonal densities are filled on the twins: one for "current", none for "level".
    size_t fills = 0;
    for (plot::Axes *ax : w->fig()->get_axes())
        if (ax != w->fg.axes[0][0] && ax != w->fg.axes[0][1] && ax != w->fg.axes[1][0] && ax != w->fg.axes[1][1])
            fills += ax->get_collections().size();
    EXPECT_EQ(fills, 1u);
}

// A figure past the 65535 pixels a side a figure can be drawn with (facets the dialog
// lets grow to 99.99 x 99.99 times their height) is refused in words before any window
// is built; it showed an empty window of two million pixels.
TEST(Pairplot, AFigureTooLargeToDrawIsRefusedInWords)
{
    struct Case {
        double height, aspect;
        bool drawn;
    };
    for (const Case &c : {Case{99.99, 99.99, false}, Case{99.99, 4.0, false}, Case{40.0, 1.0, true}}) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.aspect);
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                             {"palette", "tab10"}, {"kind", "scatter"}, {"diag_kind", "auto"}, {"height", c.height},
                             {"aspect", c.aspect}, {"corner", false}, {"dropna", false}};
        if (c.drawn) {
            ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(poreSheet())));
            EXPECT_NE(w->canvas, nullptr);
            continue;
        }
        try {
            w->_plot(vlmfig::BuilderData(poreSheet()));
            ADD_FAILURE() << "drawn";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().contains("65535")) << e.message().toStdString();
        }
        EXPECT_EQ(w->canvas, nullptr);
    }
}

namespace {

// Two correlated columns "a" and "b" of n rows.
VlmArray longSheet(int n)
{
    std::vector<double> a, b;
    for (int i = 0; i < n; ++i) {
        a.push_back(std::sin(i * 0.37) + i * 1e-4);
        b.push_back(0.5 * a.back() + std::cos(i * 1.3));
    }
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(a)}, {frame::Scalar("B"), frame::Column::float64(b)}})));
    s.setNames(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    return s;
}

Record pairOptions(const char *kind)
{
    return Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                  {"palette", "tab10"}, {"kind", kind},     {"diag_kind", "auto"}, {"height", 2.5},
                  {"aspect", 1.0},      {"corner", false},  {"dropna", false}};
}

// The progress dialog of a drawing off the window's thread, once it exists.
QProgressDialog *drawingProgress()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == "statdrawingprogress") return d;
    return nullptr;
}

// Draws `sheet` on `w` as a pair grid of `kind`, pressing the progress dialog's Cancel
// as soon as the drawing shows it: the drawing ends as cancelled, with no figure and no
// dialog left.
void expectCancelEndsTheDrawing(const char *kind, VlmArray sheet)
{
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = pairOptions(kind);
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        QProgressDialog *d = drawingProgress();
        ASSERT_NE(d, nullptr);
        auto *button = d->findChild<QPushButton *>();
        ASSERT_NE(button, nullptr);
        button->click();
        cancelled = true;
    });
    EXPECT_THROW(w->_plot(vlmfig::BuilderData(std::move(sheet))), vlmfig::Cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(w->canvas, nullptr);
    EXPECT_EQ(drawingProgress(), nullptr);
}

} // namespace

// A long sheet is drawn off the window's thread under a progress dialog; its Cancel
// stops the statistics (a pair grid of regressions of 20000 rows ran tens of seconds
// with the window frozen) and ends the drawing as cancelled, with no figure. Drawn
// again from its file, the figure has no Cancel, which would lose it from the project.
TEST(Pairplot, ALongSheetIsDrawnUnderAProgressDialogWhoseCancelStopsIt)
{
    expectCancelEndsTheDrawing("reg", longSheet(20000));
    QTemporaryDir dir;
    const QString path = dir.filePath("pair.vlmfig");
    const int rows = int(Fig2DCoreSNS::kDrawingDialogRows);
    {
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        w->drawparm = pairOptions("reg");
        w->_plot(vlmfig::BuilderData(longSheet(rows)));
        ASSERT_EQ(w->fg.axes.size(), 2u);
        // Every row is counted on a diagonal, a line fitted off it.
        double counted = 0;
        for (plot::Axes *ax : w->axs)
            for (plot::Patch *p : ax->get_patches())
                if (auto *r = dynamic_cast<plot::Rectangle *>(p)) counted += r->get_height();
        EXPECT_EQ(counted, 2 * rows);
        EXPECT_NE(w->fg.axes[1][0]->get_lines().size(), 0u);
        w->setWindowTitle("pairplot1");
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    auto *again = new Pairplot;
    test::StandInCloser guard(again);
    bool looked = false;
    QTimer::singleShot(0, [&] {
        if (QProgressDialog *d = drawingProgress()) {
            looked = true;
            EXPECT_EQ(d->findChild<QPushButton *>(), nullptr);
            // Escape neither cancels nor takes the dialog away.
            QTest::keyClick(d, Qt::Key_Escape);
            QTimer::singleShot(0, d, [d] { EXPECT_TRUE(d->isVisible()); });
        }
    });
    again->loadfig(hf, hf.group("pairplot1"));
    EXPECT_TRUE(looked);
    EXPECT_EQ(again->fg.axes.size(), 2u);
}

// A grid of many axes is drawn off the window's thread too, whatever its rows: a pair
// grid of 80 columns of a short sheet held the window for seconds. Its Cancel ends the
// drawing as cancelled, with no figure; a grid of few axes is drawn at once.
TEST(Pairplot, AGridOfManyAxesIsDrawnUnderAProgressDialogWhoseCancelStopsIt)
{
    const auto wideSheet = [](int columns) {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        for (int c = 0; c < columns; ++c) {
            std::vector<double> v;
            for (int i = 0; i < 30; ++i)
                v.push_back(std::sin(i * (c + 1) * 0.37) + c);
            cols.emplace_back(frame::Scalar(QStringLiteral("C%1").arg(c)), frame::ColumnInput(v));
        }
        return VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)));
    };
    struct Case {
        const char *name;
        int columns;
        Value vars;
        bool underDialog;
        std::size_t side;
    };
    const Case cases[] = {
        {"21 columns", 21, Value(), true, 21},
        {"6 columns", 6, Value(), false, 6},
        {"21 columns, 3 of them chosen", 21, Value(List{"C0", "C4", "C9"}), false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *w = new Pairplot;
        test::StandInCloser guard(w);
        Record options = pairOptions("scatter");
        options.insert("vars", c.vars);
        w->drawparm = options;
        bool shown = false;
        QTimer::singleShot(0, [&] { shown = drawingProgress() != nullptr; });
        w->_plot(vlmfig::BuilderData(wideSheet(c.columns)));
        QApplication::processEvents();
        EXPECT_EQ(shown, c.underDialog);
        ASSERT_EQ(w->fg.axes.size(), c.side);
        EXPECT_EQ(w->fg.axes.front().size(), c.side);
        EXPECT_EQ(drawingProgress(), nullptr);
    }
    expectCancelEndsTheDrawing("scatter", wideSheet(40));
}

// The 600-dpi copy of a long sheet's figure is rendered off the window's thread; its
// Cancel leaves the clipboard as it was, without a word (a pair grid of 10^6 rows held
// the window for 15 s).
TEST(Pairplot, TheBitmapCopyOfALongSheetIsCancelledInItsProgressDialog)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (int c = 0; c < 3; ++c) {
        std::vector<double> v;
        for (int i = 0; i < 20000; ++i)
            v.push_back(std::sin(i * (c + 1) * 0.37) + i * 1e-4);
        cols.emplace_back(frame::Scalar(QString(QChar(u'A' + c))), frame::ColumnInput(v));
    }
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = pairOptions("scatter");
    w->_plot(vlmfig::BuilderData(VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)))));
    QGuiApplication::clipboard()->clear();
    w->copyasbitmap();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.width(), 4500);
    EXPECT_EQ(copied.height(), 4500);
    QGuiApplication::clipboard()->setText("kept");
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        QProgressDialog *d = drawingProgress();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        d->findChild<QPushButton *>()->click();
        cancelled = true;
    });
    EXPECT_NO_THROW(w->copyasbitmap());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_NE(w->canvas, nullptr);
}

// While the copy's worker renders the figure, the canvas draws nothing of it: a redraw
// asked for just before ran on the window's thread beside the worker's rendering of the
// same figure, and the heap was corrupted now and then.
TEST(Pairplot, TheCanvasWaitsForTheBitmapCopyOfALongSheet)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (int c = 0; c < 3; ++c) {
        std::vector<double> v;
        for (int i = 0; i < 20000; ++i)
            v.push_back(std::cos(i * (c + 1) * 0.29) + i * 1e-4);
        cols.emplace_back(frame::Scalar(QString(QChar(u'A' + c))), frame::ColumnInput(v));
    }
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = pairOptions("scatter");
    w->_plot(vlmfig::BuilderData(VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)))));
    ASSERT_NE(w->canvas, nullptr);
    w->canvas->draw();
    const int before = w->canvas->draw_count();
    w->canvas->draw_idle();   // asked for just before the copy
    int duringCopy = -1;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(drawingProgress(), nullptr);
        duringCopy = w->canvas->draw_count();
    });
    w->copyasbitmap();
    EXPECT_EQ(duringCopy, before) << "the canvas drew the figure while the worker rendered it";
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    QTRY_VERIFY(w->canvas->draw_count() > before);   // and draws once the copy is done
}

// A bitmap too large for one image is refused in the program's language, with its
// numbers, as the save says it; the clipboard keeps what it held.
TEST(Pairplot, ABitmapCopyTooLargeIsRefusedInTheProgramsLanguage)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (int c = 0; c < 2; ++c)
        cols.emplace_back(frame::Scalar(QString(QChar(u'A' + c))), frame::ColumnInput(std::vector<double>{1, 2, 3, 4}));
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = pairOptions("scatter");
    w->_plot(vlmfig::BuilderData(VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)))));
    w->fig()->set_size_inches(1e6, 0.5);
    QGuiApplication::clipboard()->setText("kept");
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    QString said;
    try {
        w->copyasbitmap();
    } catch (const ValueError &e) {
        said = e.message();
    }
    QCoreApplication::removeTranslator(&marking);
    EXPECT_EQ(said, "FigureStore|Image size of 600000000x300 pixels is too large. It must be less than 2^16 in each direction.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST(Pairplot, AGridOfFourColumnsIsCopiedAsABitmap)
{
    // Four columns at 2.5 inches: 6000 pixels a side at 600 dpi, 144 MB, more than Qt
    // decodes by default; the copy failed with "could not be rendered".
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (int c = 0; c < 4; ++c) {
        std::vector<double> v;
        for (int i = 0; i < 30; ++i)
            v.push_back(std::sin(i * (c + 1) * 0.37));
        cols.emplace_back(frame::Scalar(QString(QChar(u'A' + c))), frame::ColumnInput(v));
    }
    auto *w = new Pairplot;
    test::StandInCloser guard(w);
    w->drawparm = Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                         {"palette", "tab10"}, {"kind", "scatter"}, {"diag_kind", "auto"}, {"height", 2.5},
                         {"aspect", 1.0}, {"corner", false}, {"dropna", false}};
    w->_plot(vlmfig::BuilderData(VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)))));
    QGuiApplication::clipboard()->clear();
    // The menu entry's operation (a failure there is shown in a message box).
    EXPECT_NO_THROW(w->copyasbitmap());
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.width(), 6000);
    EXPECT_EQ(image.height(), 6000);
}

TEST(JointPlot, PairOptionsChooseTheJointColumnsAndKind)
{
    struct Case {
        Value vars, x_vars, y_vars;
        Value x, y;
    };
    const Case cases[] = {
        {Value(), Value(), Value(), Value(), Value()},
        {List{"current", "B"}, Value(), Value(), "current", "B"},
        {Value(), "B", "current", "B", "current"},
        {List{"current", "B"}, "B", Value(), "B", "current"},
    };
    for (const Case &c : cases) {
        const Record kw = JointPlot::jointkwargs(Record{{"x_vars", c.x_vars}, {"y_vars", c.y_vars}, {"vars", c.vars},
                                                        {"hue", Value()}, {"kind", "kde"}, {"aspect", 1.0}});
        EXPECT_EQ(kw.at("x"), c.x) << c.vars.repr().toStdString();
        EXPECT_EQ(kw.at("y"), c.y) << c.vars.repr().toStdString();
        EXPECT_EQ(kw.at("kind"), Value("kde"));
        EXPECT_FALSE(kw.contains("aspect"));
    }
    EXPECT_THROW(JointPlot::jointkwargs(Record{{"hue", List{"current", "pore"}}}), ValueError);

    auto *w = new JointPlot;
    test::StandInCloser guard(w);
    EXPECT_EQ(w->tag.at("figtype"), Value("SNS_JOINT"));
    EXPECT_EQ(w->tag.at("figlabel"), Value("jointplot"));
    test::answerNextDialog<StatPairEditor>([](StatPairEditor *d) {
        d->combox_kind->setCurrentText("kde");
        clickOk(d->buttonBox);
    });
    w->_plot(vlmfig::BuilderData(poreSheet()));
    EXPECT_EQ(w->drawparm.toRecord().keys().size(), 11);
    EXPECT_EQ(w->setupio()->parm.at("initdrawparm"), w->drawparm);
    ASSERT_NE(w->fg.ax_joint, nullptr);
    // Densities: contours on the joint axes, density curves on the margins.
    bool contours = false;
    for (plot::Artist *a : w->fg.ax_joint->get_children())
        contours = contours || dynamic_cast<plot::ContourSet *>(a) != nullptr;
    EXPECT_TRUE(contours);
    EXPECT_FALSE(w->fg.ax_marg_x->get_lines().empty());
    EXPECT_EQ(w->fg.ax_joint->get_xlabel(), "current");
    EXPECT_EQ(w->fg.ax_joint->get_ylabel(), "B");
}

TEST(StatRegChart, PairsColumnsDrawsSeabornsBandAndRefusesAMissingRole)
{
    auto column = [](const char *name, const char *unit, std::vector<double> v) {
        return VlmSeriers(frame::ColumnInput(std::move(v)),
                          frame::ColumnInput(QStringList{QString::fromLatin1(name), "Y", QString::fromLatin1(unit), "float64"}));
    };
    std::vector<double> x, y, y2;
    for (int i = 0; i < 40; ++i) {
        x.push_back(i * 0.25);
        y.push_back(1.0 + 0.5 * x.back() + std::sin(i * 1.7));
        y2.push_back(-y.back());
    }
    const VlmSeriers a = column("time", "ms", x), b = column("dwell", "", x), p = column("current", "pA", y),
                     q = column("q", "", y2), r = column("blockade", "nA", y);
    {
        auto *w = new StatRegChart;
        test::StandInCloser guard(w);
        w->_plot(vlmfig::RoleData{{"X", {a}}, {"Y", {p, q, r}}});
        ASSERT_EQ(w->layers.size(), 3u);
        EXPECT_EQ(w->xdata.size(), 3u);
        EXPECT_EQ(w->ax->get_xlabel(), "time/ms");
        EXPECT_EQ(w->ax->get_ylabel(), "blockade/nA");
        EXPECT_TRUE(w->setupio()->parm.contains("initdrawparm"));
        EXPECT_TRUE(w->setupio()->parm.at("initdrawparm").isNull());
        EXPECT_EQ(w->tag.at("figlabel"), Value("Regplot"));
        // seaborn's fit and 95 % bootstrap band of the first pair (seed 0).
        const plot::stats::RegressionFit &fit = w->layers[0].fit;
        ASSERT_EQ(fit.lo.size(), 100u);
        EXPECT_NEAR(fit.yhat[50], 3.4793555232581532, 1e-9);
        EXPECT_NEAR(fit.lo[0], 0.6007662537466922, 1e-9);
        EXPECT_NEAR(fit.lo[50], 3.2636159502544007, 1e-9);
        EXPECT_NEAR(fit.hi[50], 3.684327624949805, 1e-9);
        EXPECT_NEAR(fit.hi[99], 6.311921131482648, 1e-9);
    }
    {
        auto *w = new StatRegChart;
        test::StandInCloser guard(w);
        w->_plot(vlmfig::RoleData{{"X", {a, b, b}}, {"Y", {p}}});
        EXPECT_EQ(w->layers.size(), 1u);
        EXPECT_EQ(w->ax->get_xlabel(), "time/ms");
    }
    // An empty role is the user's selection; a role the record lacks is the lookup
    // error naming it.
    const std::pair<vlmfig::RoleData, QString> refused[] = {
        {vlmfig::RoleData{{"X", {}}, {"Y", {p}}}, "one X and Y must be selected at least!"},
        {vlmfig::RoleData{{"X", {a}}, {"Y", {}}}, "one X and Y must be selected at least!"},
        {vlmfig::RoleData{{"Y", {p}}}, "'X'"},
        {vlmfig::RoleData{{"X", {a}}}, "'Y'"}};
    for (const auto &[roles, message] : refused) {
        auto *w = new StatRegChart;
        test::StandInCloser guard(w);
        try {
            w->_plot(roles);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(w->canvas, nullptr);
    }
}

TEST(StatBuilders, TheCatalogueMakesViolinAndPairFiguresButNotJointOrRegression)
{
    const visualization::BuilderTable &t = visualization::figattrsnew();
    for (const char *figtype : {"SNS_PAIR", "SNS_Violin"}) {
        std::unique_ptr<vlmfig::FigureDocument> w = t.make(figtype);
        ASSERT_NE(w, nullptr) << figtype;
        w->closewithoutconfirm = true;
    }
    EXPECT_EQ(t.find("SNS_JOINT"), nullptr);
    EXPECT_EQ(t.find("SNS_regplot"), nullptr);
}

// The hue is picked as a user picks it: a click on the box opens its list, a column
// ticked there replaces "None" (ticked beside it, it chose nothing), and "None" ticked
// again clears the columns.
TEST(StatPairEditor, AHueColumnIsPickedWithTheMouse)
{
    StatPairEditor d(nullptr, pairSetting());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    CheckCombox *box = d.combox_hue;
    QTest::mouseClick(box->text, Qt::LeftButton, {}, box->text->rect().center());
    ASSERT_TRUE(box->view()->isVisible());
    auto *list = qobject_cast<QListWidget *>(box->view());
    ASSERT_TRUE(list);
    const auto tick = [&](int row) {
        QWidget *check = list->itemWidget(list->item(row));
        ASSERT_TRUE(check && check->isVisible());
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    };
    tick(0);
    EXPECT_EQ(box->get_selected(), Value(box->items[0]));
    EXPECT_EQ(box->text->text(), box->items[0]);
    EXPECT_EQ(d.readsetting().at("hue"), Value(box->items[0]));
    tick(int(box->items.size()) - 1);   // "None"
    EXPECT_TRUE(box->get_selected().isNull());
    EXPECT_FALSE(box->box_list[0]->isChecked());
    EXPECT_EQ(box->text->text(), "None");
    box->hidePopup();
}
