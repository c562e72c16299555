// The distribution figure: its settings dialog filled from the sheet and read back for
// each kind, the builder with the dialog answered, cancelled and skipped, and its
// figure written to a figure file and drawn again with the same options.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/figureentry.h"

#include "statfixture.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/legend.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace velmora;
using namespace velmora::snsfig;
using figureeditwidget::SNSDISEditer;

namespace {

// Two numeric columns (the second without a long name) and a category column.
VlmArray threeColumnSheet()
{
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5})},
         {frame::Scalar("B"), frame::Column::float64(std::vector<double>{9, 8, 8, 7, 6, 6, 5, 4})},
         {frame::Scalar("C"), frame::Column::texts({"a", "b", "a", "b", "a", "b", "a", "b"})}})));
    s.setNames(QStringList{QStringLiteral("current"), QString(), QStringLiteral("pore")});
    return s;
}

Record settingOf(const VlmArray &sheet)
{
    Displot d;
    d.data = sheet.deepcopy();
    d.prepareparm();
    d.closewithoutconfirm = true;
    return d.displotsetting;
}

// Replaces how the builder asks for its options while it lives.
struct Answer {
    explicit Answer(std::optional<Record> answer) : saved(Displot::askOptions())
    {
        Displot::askOptions() = [this, answer](QWidget *, const Record &setting) {
            ++asked;
            seen = setting;
            return answer;
        };
    }
    ~Answer() { Displot::askOptions() = saved; }
    Displot::Ask saved;
    int asked = 0;
    Record seen;
};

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

TEST(DisplotDialog, TranslatedListsStillStoreThePlotKindAndStatistic)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    Record setting = settingOf(threeColumnSheet());
    setting["baseparm"].record().insert("kind", "ecdf");
    {
        SNSDISEditer d(nullptr, setting);
        EXPECT_EQ(d.combox_kind->currentText(), "snsdispedit|ecdf");
        EXPECT_EQ(d.tabWidget->currentIndex(), 2);
        EXPECT_EQ(d.readsetting().at("kind"), Value("ecdf"));
        d.combox_kind->setCurrentIndex(0);
        d.combox_histstate->setCurrentIndex(4);
        const Record r = d.readsetting();
        EXPECT_EQ(r.at("kind"), Value("hist"));
        EXPECT_EQ(r.at("stat"), Value("density"));
        EXPECT_TRUE(r.contains("bins"));
    }
    QCoreApplication::removeTranslator(&marking);
}

TEST(DisplotDialog, FilledFromTheSheetAndReadBackForEachKind)
{
    const Record setting = settingOf(threeColumnSheet());
    EXPECT_EQ(setting.at("datalist"), Value(List{List{"current", "B", "pore", "None"}, List{"A", "B", "C", Value()}}));
    SNSDISEditer d(nullptr, setting);
    EXPECT_EQ(d.windowTitle(), "Displot Editer");
    EXPECT_EQ(d.parentWidget(), nullptr);
    EXPECT_FALSE(d.tabWidget->tabBar()->isVisible());
    EXPECT_TRUE(d.comboBox_cmap->isEnabled());
    EXPECT_EQ(d.comboBox_cmap->currentIndex(), 8);
    EXPECT_EQ(d.combox_xdata->currentText(), "current");
    for (QComboBox *b : {d.combox_ydata, d.combox_hue, d.combox_row, d.combox_col})
        EXPECT_EQ(b->currentText(), "None");
    EXPECT_EQ(d.normlineEdit->text(), "Normalize");
    EXPECT_EQ(d.getcolumn("B"), Value("B"));

    struct Case {
        const char *x, *y, *kind;
        bool kdeTicked;
        QStringList extra;   // keys after the eleven common ones
    };
    const Case cases[] = {
        {"current", "None", "hist", true, {"bins", "stat", "kde"}},
        {"current", "B", "hist", true, {"bins", "stat"}},
        {"None", "None", "hist", false, {"bins", "stat"}},
        {"current", "None", "kde", false, {"cumulative", "fill"}},
        {"None", "B", "ecdf", false, {}},
    };
    const QStringList common{"x", "y", "hue", "row", "col", "kind", "rug", "color", "hue_norm", "palette", "log_scale"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.x) + "/" + c.y + "/" + c.kind);
        d.combox_xdata->setCurrentText(c.x);
        d.combox_ydata->setCurrentText(c.y);
        d.combox_kind->setCurrentText(c.kind);
        d.checkBox_kdeshow->setChecked(c.kdeTicked);
        const Record r = d.readsetting();
        EXPECT_EQ(r.keys(), common + c.extra);
        EXPECT_EQ(r.at("x").isNull(), QString(c.x) == "None");
        EXPECT_EQ(d.tabWidget->currentIndex(), d.combox_kind->currentIndex());
        if (r.contains("kde")) {
            EXPECT_TRUE(r.at("kde").toBool());
        }
    }
    // The bin width follows the count and the range.
    d.binmin->setValue(0);
    d.binmax->setValue(10);
    d.binnum->setValue(4);
    EXPECT_DOUBLE_EQ(d.binwidth->value(), 2.5);

    // A record the dialog cannot show is refused before anything is shown.
    Record noList = setting;
    noList.remove("datalist");
    EXPECT_THROW(SNSDISEditer(nullptr, noList), KeyError);
    Record badKey = setting;
    badKey["baseparm"].record().insert("x", "Z");
    EXPECT_THROW(SNSDISEditer(nullptr, badKey), KeyError);
}

// The settings are held with the caller, and the hue normalisation is the very record
// of their "baseparm" (the builder holds it by reference): what the caller changes in it
// is what the dialog gives back, until the chooser gives a new one.
TEST(DisplotDialog, TheSettingsAndTheHueNormalisationAreHeldWithTheCaller)
{
    auto held = std::make_shared<Record>(settingOf(threeColumnSheet()));
    const Value huenorm = held->at("baseparm").toRecord().at("hue_norm");
    EXPECT_TRUE(huenorm.isShared());
    SNSDISEditer d(nullptr, held);
    EXPECT_EQ(d.settingparm.shared(), held);
    EXPECT_TRUE(Value::sameObject(d.normparm, huenorm));
    EXPECT_TRUE(Value::sameObject(d.readsetting().at("hue_norm"), huenorm));
    const Record value{{"vmin", 2.0}, {"vmax", 8.0}};
    (*held)["baseparm"].record()["hue_norm"].record().insert("value", value);
    EXPECT_EQ(d.readsetting().at("hue_norm").toRecord().at("value"), Value(value));

    // A chosen record is a new one; the settings keep theirs.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<figureeditwidget::Uniformdrawnorm *>(w); c && c->isVisible()) {
                c->comboBox_normype->setCurrentText("LogNorm");
                c->accept();
            }
    });
    d.getnormparm();
    EXPECT_EQ(d.normlineEdit->text(), "LogNorm");
    EXPECT_TRUE(d.normparm.isShared());
    EXPECT_FALSE(Value::sameObject(d.normparm, huenorm));
    EXPECT_TRUE(Value::sameObject(d.readsetting().at("hue_norm"), d.normparm));
    EXPECT_EQ(huenorm.toRecord().at("normtype"), Value("Normalize"));

    // Settings made of plain records give the dialog a shared copy of theirs.
    Record plain = *held;
    plain["baseparm"].record().insert("hue_norm", Value(huenorm.toRecord()));
    SNSDISEditer p(nullptr, plain);
    EXPECT_TRUE(p.normparm.isShared());
    EXPECT_EQ(p.normparm, huenorm);
}

// A hue normalisation the chooser cannot show (its limits left to the data) is said in
// a message and kept: the click on the normalisation button ended the program.
TEST(DisplotDialog, AHueNormalisationTheChooserCannotShowIsSaidAndKept)
{
    auto held = std::make_shared<Record>(settingOf(threeColumnSheet()));
    const Value huenorm = Value::shared(Record{{"normtype", "Normalize"}, {"value", Record{}}});
    (*held)["baseparm"].record().insert("hue_norm", huenorm);
    SNSDISEditer d(nullptr, held);
    QString said;
    QTimer::singleShot(0, [&said] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        said = box->text();
        box->accept();
    });
    EXPECT_NO_THROW(d.getnormparm());
    EXPECT_TRUE(said.contains("vmin")) << said.toStdString();
    EXPECT_TRUE(Value::sameObject(d.normparm, huenorm));
    EXPECT_TRUE(Value::sameObject(d.readsetting().at("hue_norm"), huenorm));
}

TEST(Displot, DrawsWithTheChosenOptionsOrRaisesCancelPlot)
{
    {
        Answer cancel(std::nullopt);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        try {
            w->_plot(vlmfig::BuilderData(threeColumnSheet()));
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), "Cancel plot");
        }
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(w->drawparm.isNull());
    }
    const Record options{{"x", "current"}, {"y", Value()}, {"hue", "pore"}, {"row", Value()}, {"col", Value()},
                         {"kind", "hist"}, {"rug", true}, {"color", "#1f77b4ff"},
                         {"hue_norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0}, {"vmin", 1}}}}},
                         {"palette", "tab10"}, {"log_scale", false}, {"bins", 4}, {"stat", "count"}, {"kde", false}};
    Answer ok(options);
    auto *w = new Displot;
    test::StandInCloser guard(w);
    w->_plot(vlmfig::BuilderData(threeColumnSheet()));
    EXPECT_EQ(w->drawparm, Value(options));
    EXPECT_EQ(w->setupio()->parm.at("initdrawparm"), Value(options));
    EXPECT_EQ(w->data.columns(), (QStringList{"current", "", "pore"}));
    ASSERT_EQ(w->axs.size(), 1u);
    // Two hue levels of four bins each (seaborn's counts for the same options).
    std::vector<double> heights;
    for (plot::Patch *p : w->axs[0]->get_patches())
        if (p->get_visible()) heights.push_back(static_cast<plot::Rectangle *>(p)->get_height());
    EXPECT_EQ(heights, (std::vector<double>{0, 1, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(w->axs[0]->get_xlabel(), "current");
    EXPECT_EQ(w->tag.at("figlabel").asString(), "displot");
}

TEST(Displot, ALogScaleBinsTheLogarithmsAsSeaborn)
{
    // seaborn: displot(x="current", bins=3, log_scale=True) of 1, 10, 100, 1000 (and a
    // value of zero and a negative one it cannot take): edges 1, 10, 100, 1000.
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 10, 100, 1000, 0, -5})}})));
    sheet.setNames(QStringList{QStringLiteral("current")});
    const Record options{{"x", "current"}, {"y", Value()}, {"hue", Value()}, {"row", Value()}, {"col", Value()},
                         {"kind", "hist"}, {"rug", false}, {"color", "#1f77b4ff"},
                         {"hue_norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0}, {"vmin", 1}}}}},
                         {"palette", "tab10"}, {"log_scale", true}, {"bins", 3}, {"stat", "count"}, {"kde", false}};
    Answer ok(options);
    auto *w = new Displot;
    test::StandInCloser guard(w);
    w->_plot(vlmfig::BuilderData(std::move(sheet)));
    ASSERT_EQ(w->axs.size(), 1u);
    EXPECT_EQ(w->axs[0]->get_xscale(), "log");
    std::vector<double> lefts, rights, heights;
    for (plot::Patch *p : w->axs[0]->get_patches())
        if (auto *r = dynamic_cast<plot::Rectangle *>(p); r && r->get_visible()) {
            lefts.push_back(r->get_x());
            rights.push_back(r->get_x() + r->get_width());
            heights.push_back(r->get_height());
        }
    ASSERT_EQ(lefts.size(), 3u);
    const double edges[] = {1, 10, 100, 1000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(lefts[i], edges[i], 1e-9 * edges[i]) << i;
        EXPECT_NEAR(rights[i], edges[i + 1], 1e-9 * edges[i + 1]) << i;
    }
    EXPECT_EQ(heights, (std::vector<double>{1, 1, 2}));
}

TEST(Displot, CategoryHueWithMissingValuesOrOneLevelStillDraws)
{
    struct Case {
        QStringList pore;
        qint64 missing;
        size_t bars;   // visible bars: levels x 2 bins
    };
    const Case cases[] = {
        {{"a", "b", "", "b", "a", "", "a", "b"}, 2, 4},
        {{"a", "a", "a", "a", "a", "a", "a", "a"}, 0, 2},
    };
    for (const Case &c : cases) {
        VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
            {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5})},
             {frame::Scalar("B"), frame::Column::texts(c.pore)}})));
        s.setNames(QStringList{QStringLiteral("current"), QStringLiteral("pore")});
        Answer ok(Record{{"x", "current"}, {"y", Value()}, {"hue", "pore"}, {"row", Value()}, {"col", Value()},
                         {"kind", "hist"}, {"bins", 2}});
        auto *w = new Displot;
        test::StandInCloser guard(w);
        w->_plot(vlmfig::BuilderData(std::move(s)));
        EXPECT_EQ(w->missingHue, c.missing);
        size_t bars = 0;
        for (plot::Patch *p : w->axs[0]->get_patches()) bars += p->get_visible() ? 1 : 0;
        EXPECT_EQ(bars, c.bars);
    }
}

TEST(Displot, ASheetWithoutColumnsFailsInTheDialog)
{
    // The dialog's default x "A" is not among the keys: its error leaves _plot.
    auto *empty = new Displot;
    test::StandInCloser guard(empty);
    EXPECT_THROW(empty->_plot(vlmfig::BuilderData(VlmArray(frame::FrameInput(frame::DataFrame())))), KeyError);
    EXPECT_EQ(empty->canvas, nullptr);
}

TEST(Displot, TheRealDialogAnsweredAndTheFigureFileDrawsAgain)
{
    test::answerNextDialog<SNSDISEditer>([](SNSDISEditer *d) {
        d->combox_kind->setCurrentText("kde");
        d->checkBox_kdefill->setChecked(true);
        d->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    QTemporaryDir dir;
    const QString path = dir.filePath("dis.vlmfig");
    Value drawn;
    {
        auto *w = new Displot;
        test::StandInCloser guard(w);
        w->_plot(vlmfig::BuilderData(threeColumnSheet()));
        ASSERT_TRUE(w->drawparm.isRecord());
        EXPECT_EQ(w->drawparm.toRecord().at("kind").asString(), "kde");
        EXPECT_TRUE(w->drawparm.toRecord().at("fill").toBool());
        drawn = w->drawparm;
        w->setWindowTitle("displot1");
        w->exportvlmfig(path);
    }
    Answer never(std::nullopt);
    h5::File hf = h5::File::open(path);
    auto *again = new Displot;
    test::StandInCloser guard(again);
    again->loadfig(hf, hf.group("displot1"));
    EXPECT_EQ(never.asked, 0);
    EXPECT_EQ(again->drawparm, drawn);
    EXPECT_FALSE(again->axs.empty());
}

TEST(DisplotBuilder, OnlyTheColumnsTheOptionsNameMustHoldValues)
{
    // A column of NaN the options leave out does not stop the figure; named, it does.
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 2, 3})},
         {frame::Scalar("B"), frame::Column::float64(std::vector<double>{NAN, NAN, NAN, NAN})}})));
    sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("empty")});
    struct Case {
        const char *x;
        bool ok;
        QString message;
    };
    const Case cases[] = {{"current", true, QString()},
                          {"empty", false, QStringLiteral("The column \"empty\" holds no finite value to plot.")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        const Record options{{"x", c.x}, {"y", Value()}, {"hue", Value()}, {"row", Value()}, {"col", Value()},
                             {"kind", "hist"}, {"rug", false}, {"color", "#1f77b4ff"},
                             {"hue_norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0}, {"vmin", 1}}}}},
                             {"palette", "tab10"}, {"log_scale", false}, {"bins", 4}, {"stat", "count"}, {"kde", false}};
        Answer answer(options);
        visualization::Visual2D entrance(Record{}, QStringLiteral("SNS_DIS"));
        entrance.loaddata(vlmfig::BuilderData(sheet.deepcopy()));
        const visualization::DrawResult r = entrance.draw();
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(answer.asked, 1);
        if (r.window) {
            r.window->closewithoutconfirm = true;
            r.window->close();
        }
    }
}

TEST(DisplotBuilder, AFigureOfManyFacetsReopensFromItsFileAtItsOwnSize)
{
    // 41 rows of facets, 5 inches each: 520 cm high, more than a typed figure size may
    // be. Saved, it must open again (the figure record refused its own size).
    std::vector<double> level, value;
    for (int i = 0; i < 82; ++i) {
        level.push_back(i % 41);
        value.push_back(std::sin(i * 0.9) + i * 0.01);
    }
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(value)},
                                                                    {frame::Scalar("B"), frame::Column::float64(level)}})));
    sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("pore")});
    Record options = settingOf(sheet).at("baseparm").toRecord();
    options.insert("x", "current");
    options.insert("row", "pore");
    options.insert("bins", 5);
    options.insert("stat", "count");
    options.insert("kde", false);
    QTemporaryDir dir;
    const QString path = dir.filePath("facets.vlmfig");
    std::pair<double, double> size;
    {
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
        ASSERT_EQ(w->axs.size(), 41u);
        size = w->fig()->get_size_inches();
        ASSERT_GT(size.second * 2.54, 500.0);
        w->setWindowTitle("displot1");
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    auto *again = new Displot;
    test::StandInCloser guard(again);
    EXPECT_NO_THROW(again->loadfig(hf, hf.group("displot1")));
    ASSERT_NE(again->fig(), nullptr);
    EXPECT_EQ(again->axs.size(), 41u);
    EXPECT_NEAR(again->fig()->get_size_inches().first, size.first, 1e-9);
    EXPECT_NEAR(again->fig()->get_size_inches().second, size.second, 1e-9);
    EXPECT_EQ(again->canvas->height(), int(std::lround(again->fig()->bbox().height())));
}

TEST(DisplotBuilder, DensityLevelsOfEqualValuesAreLeftOutAsSeabornLeavesThem)
{
    // seaborn skips a density it cannot estimate (values without spread) and draws
    // the rest: a hue level of equal values, or a column of one value (an empty axes).
    std::vector<double> value, flat;
    QStringList pore;
    for (int i = 0; i < 40; ++i) {
        value.push_back(i < 3 ? 2.5 : std::sin(i * 0.7) * 3 + i * 0.1);
        flat.push_back(5);
        pore << (i < 3 ? "flat" : (i % 2 ? "p" : "q"));
    }
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(value)},
                                                                    {frame::Scalar("B"), frame::Column::float64(flat)},
                                                                    {frame::Scalar("C"), frame::Column::texts(pore)}})));
    sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("level"), QStringLiteral("pore")});
    struct Case {
        const char *x, *hue;
        size_t curves;
        QStringList legend;
    };
    const Case cases[] = {
        {"current", "pore", 2, {"flat", "p", "q"}},
        {"level", nullptr, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        Record options = settingOf(sheet).at("baseparm").toRecord();
        options.insert("x", c.x);
        options.insert("hue", c.hue ? Value(c.hue) : Value());
        options.insert("kind", "kde");
        options.insert("cumulative", false);
        options.insert("fill", false);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(sheet.deepcopy())));
        ASSERT_EQ(w->axs.size(), 1u);
        EXPECT_EQ(w->axs[0]->get_lines().size(), c.curves);
        EXPECT_EQ(w->axs[0]->get_xlabel(), QString::fromLatin1(c.x));
        EXPECT_EQ(w->axs[0]->get_ylabel(), "Density");
        QStringList shown;
        if (w->fg.legend)
            for (plot::Text *t : w->fg.legend->get_texts()) shown << t->get_text();
        EXPECT_EQ(shown, c.legend);
    }
}

TEST(DisplotBuilder, ACumulativeDensityOfTwoColumnsFillsTowardsTheirHighEnds)
{
    // Kind "kde" with x and y and "Cumulative" ticked: the filled surface is the mass
    // below and left of each point, darkest at the high end of both columns, where the
    // plain density of two falling columns leaves the corner empty.
    for (const bool cumulative : {false, true}) {
        SCOPED_TRACE(cumulative);
        Record options = settingOf(threeColumnSheet()).at("baseparm").toRecord();
        options.insert("x", "current");
        options.insert("y", "B");
        options.insert("kind", "kde");
        options.insert("cumulative", cumulative);
        options.insert("fill", true);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(threeColumnSheet())));
        ASSERT_EQ(w->axs.size(), 1u);
        plot::Axes *ax = w->axs[0];
        const QImage image = ax->get_figure()->render_image();
        const plot::Point corner = ax->transAxes()->transform(plot::Point{0.95, 0.95});
        const QColor shown = image.pixelColor(int(corner.x), image.height() - 1 - int(corner.y));
        if (cumulative)
            EXPECT_LT(shown.lightness(), 160) << shown.name().toStdString();
        else
            EXPECT_EQ(shown, QColor(Qt::white)) << shown.name().toStdString();
    }
}

TEST(DisplotBuilder, ACumulativeDensityOfTwoColumnsOfAFewHundredRowsIsDrawnUnderTheProgressDialog)
{
    // The cumulative surface integrates every kernel over every grid point: a sheet far
    // shorter than the plain density's is already drawn off the window's thread.
    std::vector<double> a, b;
    for (int i = 0; i < 600; ++i) {
        a.push_back(std::sin(i * 0.37) + i * 0.01);
        b.push_back(std::cos(i * 0.23) - i * 0.005);
    }
    const auto sheet = [&] {
        VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
            {{frame::Scalar("A"), frame::Column::float64(std::vector<double>(a))},
             {frame::Scalar("B"), frame::Column::float64(std::vector<double>(b))}})));
        s.setNames(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        return s;
    };
    for (const bool cumulative : {false, true}) {
        SCOPED_TRACE(cumulative);
        Record options = settingOf(sheet()).at("baseparm").toRecord();
        options.insert("x", "a");
        options.insert("y", "b");
        options.insert("kind", "kde");
        options.insert("cumulative", cumulative);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        bool underDialog = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *d : QApplication::allWidgets())
                if (d->objectName() == "statdrawingprogress") underDialog = true;
        });
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(sheet())));
        QApplication::processEvents();
        EXPECT_EQ(underDialog, cumulative);
        EXPECT_EQ(w->axs.size(), 1u);
    }
}

TEST(DisplotBuilder, NeitherXNorYDrawsEachColumnWithItsLegendAsSeaborn)
{
    // The wide form: each numeric column a level of its own, named in the legend (it
    // had none), with a rug per column; hue and facets refused as seaborn refuses them.
    struct Case {
        const char *kind;
        bool rug;
    };
    for (const Case &c : {Case{"hist", false}, Case{"kde", true}, Case{"ecdf", true}}) {
        SCOPED_TRACE(c.kind);
        Record options = settingOf(threeColumnSheet()).at("baseparm").toRecord();
        options.insert("x", Value());
        options.insert("kind", c.kind);
        options.insert("rug", c.rug);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(threeColumnSheet())));
        ASSERT_NE(w->fg.legend, nullptr);
        QStringList shown;
        for (plot::Text *t : w->fg.legend->get_texts()) shown << t->get_text();
        EXPECT_EQ(shown, (QStringList{"current", "B"}));
    }
    for (const char *key : {"hue", "col"}) {
        Record options = settingOf(threeColumnSheet()).at("baseparm").toRecord();
        options.insert("x", Value());
        options.insert(key, "pore");
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        try {
            w->_plot(vlmfig::BuilderData(threeColumnSheet()));
            ADD_FAILURE() << key << " drawn";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The following variable cannot be assigned with wide-form data: `%1`").arg(key));
        }
    }
}

// Levels of a float column read as seaborn shows them ("1.0"), of a whole-number
// column as integers, in the legend and the facet titles alike.
TEST(DisplotBuilder, LevelsOfFloatAndIntegerColumnsReadAsSeabornShowsThem)
{
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5})},
         {frame::Scalar("B"), frame::Column::float64(std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1.5})},
         {frame::Scalar("C"), frame::Column::int64(frame::Column::copyOf(std::vector<std::int64_t>{1, 1, 2, 2, 1, 1, 2, 2}))}})));
    s.setNames(QStringList{QStringLiteral("current"), QStringLiteral("level"), QStringLiteral("pore")});
    Answer ok(Record{{"x", "current"}, {"y", Value()}, {"hue", "level"}, {"row", Value()}, {"col", "pore"},
                     {"kind", "hist"}, {"bins", 2}});
    auto *w = new Displot;
    test::StandInCloser guard(w);
    w->_plot(vlmfig::BuilderData(std::move(s)));
    ASSERT_NE(w->fg.legend, nullptr);
    QStringList shown;
    for (plot::Text *t : w->fg.legend->get_texts()) shown << t->get_text();
    EXPECT_EQ(shown, (QStringList{"0.0", "1.0", "1.5"}));
    ASSERT_EQ(w->axs.size(), 2u);
    EXPECT_EQ(w->axs[0]->get_title(), "pore = 1");
    EXPECT_EQ(w->axs[1]->get_title(), "pore = 2");
}

TEST(DisplotBuilder, TheHueLegendWidensTheFigureAndStaysClearOfTheAxes)
{
    // As seaborn's grid adds its legend (widths of seaborn 0.12 for this sheet): the
    // figure grows by the legend's width, the legend has no frame, and no axes
    // reaches under it after the window's tight layout, nor once reopened.
    struct Case {
        const char *kind;
        Value x, col;
        double width;
    };
    const Case cases[] = {
        {"hist", "current", Value(), 5.58875},
        {"kde", "current", Value(), 5.58875},
        {"ecdf", "current", Value(), 5.58875},
        {"hist", "current", "pore", 10.58875},
        {"hist", Value(), Value(), 6.00125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.col.isNull() ? "" : " facets") + (c.x.isNull() ? " wide" : ""));
        Record options = settingOf(threeColumnSheet()).at("baseparm").toRecord();
        options.insert("x", c.x);
        options.insert("hue", c.x.isNull() ? Value() : Value("pore"));
        options.insert("col", c.col);
        options.insert("kind", c.kind);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(threeColumnSheet())));
        ASSERT_NE(w->fg.legend, nullptr);
        EXPECT_FALSE(w->fg.legend->get_frame_on());
        // Text widths differ a little from matplotlib's fonts.
        EXPECT_NEAR(w->fig()->get_size_inches().first, c.width, 0.05);
        const plot::Bbox legend = w->fg.legend->get_window_extent();
        for (plot::Axes *ax : w->axs)
            EXPECT_LT(ax->get_window_extent().x1, legend.x0);
        QTemporaryDir dir;
        const QString path = dir.filePath("dis.vlmfig");
        w->setWindowTitle("displot1");
        w->exportvlmfig(path);
        h5::File hf = h5::File::open(path);
        auto *again = new Displot;
        test::StandInCloser closer(again);
        again->loadfig(hf, hf.group("displot1"));
        ASSERT_NE(again->fg.legend, nullptr);
        again->fig()->print_to_bytes(QStringLiteral("png"));
        EXPECT_NEAR(again->fig()->get_size_inches().first, w->fig()->get_size_inches().first, 1e-6);
        const plot::Bbox back = again->fg.legend->get_window_extent();
        for (plot::Axes *ax : again->axs)
            EXPECT_LT(ax->get_window_extent().x1, back.x0);
    }
}

TEST(DisplotBuilder, ATextColumnAsXOrYIsDrawnOnACategoryAxisAsSeaborn)
{
    // seaborn 0.12's displot of a column of texts: a bar of width 1 per category in the
    // order they first appear (whatever the bins), an ECDF over their positions, a
    // category y axis running downwards; a density of categories is refused. The
    // figure was refused with "holds categories, not numbers".
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5})},
         {frame::Scalar("B"), frame::Column::texts({"b", "a", "b", "c", "b", "a", "b", "c"})}})));
    s.setNames(QStringList{QStringLiteral("current"), QStringLiteral("pore")});
    const auto draw = [&s](const char *kind, const Value &x, const Value &y) {
        Record options = settingOf(s).at("baseparm").toRecord();
        options.insert("kind", kind);
        options.insert("x", x);
        options.insert("y", y);
        if (QLatin1String(kind) == QLatin1String("hist")) {
            options.insert("bins", 10);
            options.insert("stat", "count");
        }
        auto *w = new Displot;
        w->closewithoutconfirm = true;
        Answer answer(options);
        try {
            w->_plot(vlmfig::BuilderData(s.deepcopy()));
        } catch (...) {
            w->close();
            throw;
        }
        return w;
    };
    const auto ticks = [](const std::vector<plot::Text *> &labels) {
        QStringList out;
        for (plot::Text *t : labels) out << t->get_text();
        return out;
    };
    for (const bool alongY : {false, true}) {
        SCOPED_TRACE(alongY ? "y" : "x");
        Displot *w = draw("hist", alongY ? Value() : Value("pore"), alongY ? Value("pore") : Value());
        test::StandInCloser guard(w);
        plot::Axes *ax = w->axs[0];
        std::vector<std::array<double, 3>> bars;
        for (plot::Patch *p : ax->get_patches())
            if (auto *r = dynamic_cast<plot::Rectangle *>(p); r && r->get_visible())
                bars.push_back(alongY ? std::array{r->get_y(), r->get_height(), r->get_width()}
                                      : std::array{r->get_x(), r->get_width(), r->get_height()});
        EXPECT_EQ(bars, (std::vector<std::array<double, 3>>{{-0.5, 1, 4}, {0.5, 1, 2}, {1.5, 1, 2}}));
        w->fig()->print_to_bytes(QStringLiteral("png"));
        EXPECT_EQ(ticks(alongY ? ax->get_yticklabels() : ax->get_xticklabels()), (QStringList{"b", "a", "c"}));
        const auto lim = alongY ? ax->get_ylim() : ax->get_xlim();
        EXPECT_NEAR(lim.first, alongY ? 2.65 : -0.65, 1e-9);
        EXPECT_NEAR(lim.second, alongY ? -0.65 : 2.65, 1e-9);
    }
    {
        // The same column as hue and as col: its levels and titles read as its texts.
        Record options = settingOf(s).at("baseparm").toRecord();
        options.insert("x", "pore");
        options.insert("hue", "pore");
        options.insert("col", "pore");
        options.insert("bins", 10);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(s.deepcopy())));
        ASSERT_NE(w->fg.legend, nullptr);
        QStringList levels, titles;
        for (plot::Text *t : w->fg.legend->get_texts()) levels << t->get_text();
        for (plot::Axes *ax : w->axs) titles << ax->get_title();
        EXPECT_EQ(levels, (QStringList{"b", "a", "c"}));
        EXPECT_EQ(titles, (QStringList{"pore = b", "pore = a", "pore = c"}));
        EXPECT_EQ(w->axs[0]->get_xlabel(), "pore");
    }
    {
        Displot *w = draw("ecdf", "pore", Value());
        test::StandInCloser guard(w);
        ASSERT_EQ(w->axs[0]->get_lines().size(), 1u);
        const std::vector<double> xs = w->axs[0]->get_lines()[0]->get_xdata();
        EXPECT_EQ(std::vector<double>(xs.begin() + 1, xs.end()), (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2}));
    }
    try {
        test::StandInCloser guard(draw("kde", "pore", Value()));
        ADD_FAILURE() << "a density of categories drawn";
    } catch (const TypeError &e) {
        EXPECT_EQ(e.message(), "The x variable is categorical, but one of ['numeric', 'datetime'] is required");
    }
}

TEST(DisplotBuilder, TheHueLegendKeysAreDrawnAsSeabornDrawsThem)
{
    // seaborn 0.12's keys: bars a half-transparent patch with the bars' black
    // outline, a filled density a patch at 0.25 outlined in its colour, a density
    // curve or an ECDF a line; every key was a patch.
    struct Case {
        const char *kind;
        bool fill;
        bool line;
        double alpha;
    };
    for (const Case &c : {Case{"hist", false, false, 0.5}, Case{"kde", false, true, 1.0}, Case{"kde", true, false, 0.25},
                          Case{"ecdf", false, true, 1.0}}) {
        SCOPED_TRACE(std::string(c.kind) + (c.fill ? " filled" : ""));
        Record options = settingOf(threeColumnSheet()).at("baseparm").toRecord();
        options.insert("x", "current");
        options.insert("hue", "pore");
        options.insert("kind", c.kind);
        if (QLatin1String(c.kind) == QLatin1String("kde")) {
            options.insert("cumulative", false);
            options.insert("fill", c.fill);
        }
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(threeColumnSheet())));
        ASSERT_NE(w->fg.legend, nullptr);
        ASSERT_EQ(w->fg.legend->handles().size(), 2u);
        const plot::Rgba blue = plot::to_rgba(Value("#1f77b4"));
        plot::Artist *key = w->fg.legend->handles()[0].artist;
        if (c.line) {
            auto *l = dynamic_cast<plot::Line2D *>(key);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(plot::to_rgba(l->get_color()), blue);
            continue;
        }
        auto *p = dynamic_cast<plot::Patch *>(key);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->get_facecolor(), (plot::Rgba{blue.r, blue.g, blue.b, c.alpha}));
        EXPECT_EQ(p->get_edgecolor(), c.fill ? blue : (plot::Rgba{0, 0, 0, 1}));
    }
}

// A column of truth values, and a column of numbers held as objects (a float column
// with a gap once whole numbers were pasted into it), as pandas hands them to seaborn.
VlmArray truthsAndObjectNumbersSheet()
{
    std::vector<frame::Scalar> numbers{1.5, std::int64_t(2), frame::Scalar(), std::int64_t(3), 2.5,
                                       std::int64_t(4), std::int64_t(1), frame::Scalar(), 3.5, std::int64_t(2)};
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{0.5, 1.0, 1.5, 2.5, 3.0, 3.5, 4.0, 6.0, 7.0, 7.5})},
         {frame::Scalar("B"), frame::Column::object(numbers)},
         {frame::Scalar("C"), frame::Column::boolean(std::vector<std::uint8_t>{1, 0, 1, 1, 0, 1, 0, 1, 1, 0})}})));
    s.setNames(QStringList{QStringLiteral("val"), QStringLiteral("obj"), QStringLiteral("flag")});
    return s;
}

TEST(DisplotBuilder, TruthValuesAndNumbersHeldAsObjectsAreDrawnAsNumbersAsSeaborn)
{
    // seaborn 0.12's displot takes both as numbers: bins over their values and a density
    // curve; a hue of truth values reads "False" and "True". Both were drawn as texts on
    // a category axis, and their density was refused as "categorical".
    struct Case {
        const char *name, *x, *hue, *kind;
        std::vector<std::array<double, 3>> bars;   // x, width, height
        double peak;                               // the density curve's top; 0: none
        QStringList legend;
    };
    const std::vector<Case> cases{
        {"objects, hist", "obj", nullptr, "hist", {{1.0, 0.6, 2}, {1.6, 0.6, 2}, {2.2, 0.6, 1}, {2.8, 0.6, 1}, {3.4, 0.6, 2}}, 0, {}},
        {"objects, kde", "obj", nullptr, "kde", {}, 0.3185812896953396, {}},
        {"truths, hist", "flag", nullptr, "hist", {{0.0, 0.2, 4}, {0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.6, 0.2, 0}, {0.8, 0.2, 6}}, 0, {}},
        {"truths, kde", "flag", nullptr, "kde", {}, 0.7391399838363906, {}},
        {"truths as hue", "val", "flag", "hist",
         {{0.5, 1.4, 2}, {1.9, 1.4, 1}, {3.3, 1.4, 1}, {4.7, 1.4, 1}, {6.1, 1.4, 1},
          {0.5, 1.4, 1}, {1.9, 1.4, 1}, {3.3, 1.4, 1}, {4.7, 1.4, 0}, {6.1, 1.4, 1}}, 0, {"False", "True"}},
    };
    const VlmArray sheet = truthsAndObjectNumbersSheet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Record options = settingOf(sheet).at("baseparm").toRecord();
        options.insert("x", c.x);
        options.insert("hue", c.hue ? Value(c.hue) : Value());
        options.insert("kind", c.kind);
        if (QLatin1String(c.kind) == QLatin1String("hist")) {
            options.insert("bins", 5);
            options.insert("stat", "count");
            options.insert("kde", false);
        } else {
            options.insert("cumulative", false);
            options.insert("fill", false);
        }
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(sheet.deepcopy())));
        plot::Axes *ax = w->axs[0];
        std::vector<std::array<double, 3>> bars;
        for (plot::Patch *p : ax->get_patches())
            if (auto *r = dynamic_cast<plot::Rectangle *>(p); r && r->get_visible())
                bars.push_back({r->get_x(), r->get_width(), r->get_height()});
        ASSERT_EQ(bars.size(), c.bars.size());
        for (size_t i = 0; i < bars.size(); ++i)
            for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(bars[i][k], c.bars[i][k], 1e-12) << "bar " << i;
        double peak = 0;
        for (plot::Line2D *l : ax->get_lines())
            for (double v : l->get_ydata()) peak = std::max(peak, v);
        EXPECT_NEAR(peak, c.peak, 1e-9);
        QStringList legend;
        if (w->fg.legend)
            for (plot::Text *t : w->fg.legend->get_texts()) legend << t->get_text();
        EXPECT_EQ(legend, c.legend);
    }
}

TEST(DisplotBuilder, ALogScaleOfATextColumnIsRefusedInWords)
{
    // A category axis has no logarithm: the figure was drawn of the categories'
    // positions on a log axis, their names lost.
    for (const char *kind : {"hist", "ecdf"}) {
        SCOPED_TRACE(kind);
        Record options = settingOf(threeColumnSheet()).at("baseparm").toRecord();
        options.insert("x", "pore");
        options.insert("kind", kind);
        options.insert("log_scale", true);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        try {
            w->_plot(vlmfig::BuilderData(threeColumnSheet()));
            ADD_FAILURE() << "drawn";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), "The column \"pore\" holds texts, which have no logarithmic scale.");
        }
        EXPECT_EQ(w->canvas, nullptr);
    }
}

// A facet per value of a column that makes a grid too large to draw is refused in words
// before its facets are drawn: a facet per value of a numeric column of 4000 rows held
// the window for a minute (the facets drawn on its thread) before the same refusal. A
// grid just small enough is drawn.
TEST(DisplotBuilder, AGridOfFacetsTooLargeToDrawIsRefusedBeforeItsFacetsAreDrawn)
{
    struct Case {
        const char *facet, *kind;
        int levels;
        bool text;
        const char *size;   // the grid's pixels in the refusal; null: drawn
    };
    for (const Case &c : {Case{"col", "hist", 4000, false, "2000000 x 500"}, Case{"row", "kde", 200, true, "500 x 100000"},
                          Case{"col", "ecdf", 131, false, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.facet << " " << c.kind << " " << c.levels);
        std::vector<double> value, level;
        QStringList named;
        for (int i = 0; i < c.levels; ++i) {
            value.push_back(std::sin(i * 0.7) + i * 0.01);
            level.push_back(i * 0.5);
            named << QStringLiteral("孔 %1").arg(i);
        }
        VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
            {{frame::Scalar("A"), frame::Column::float64(value)},
             {frame::Scalar("B"), c.text ? frame::Column::texts(named) : frame::Column::float64(level)}})));
        sheet.setNames(QStringList{QStringLiteral("current"), QStringLiteral("pore")});
        Record options = settingOf(sheet).at("baseparm").toRecord();
        options.insert("x", "current");
        options.insert(c.facet, "pore");
        options.insert("kind", c.kind);
        auto *w = new Displot;
        test::StandInCloser guard(w);
        Answer answer(options);
        if (!c.size) {
            ASSERT_NO_THROW(w->_plot(vlmfig::BuilderData(sheet.deepcopy())));
            EXPECT_EQ(w->axs.size(), size_t(c.levels));
            continue;
        }
        try {
            w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
            ADD_FAILURE() << "drawn";
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The figure would be %1 pixels").arg(c.size))) << e.message().toStdString();
        }
        EXPECT_EQ(w->canvas, nullptr);
        EXPECT_EQ(w->drawparm, Value(options));
    }
}
