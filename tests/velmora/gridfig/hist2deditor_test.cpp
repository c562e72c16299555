// The 2-D and frame histogram editors: opened from the figure tree on the element's
// record and read back as shown, edits applied, a normalisation the data cannot take
// refused by the element; the 34 keys of a record read back in order, the tick
// controls following the locator and formatter kinds, the placement lists read back
// by value whatever their items show, the cut-down frame editor, apply-to-all.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/framehstgconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/hist2dconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"

#include "velmora/lang/lang_resources.h"

#include "core/errors.h"
#include "plot/axis.h"
#include "plot/cm.h"
#include "plot/colorbar.h"
#include "plot/image.h"
#include "plot/text.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::FrameHstgEditer;
using figureeditwidget::Hist2dEditor;

// The interface's Chinese translation while it lives.
struct Chinese {
    Chinese()
    {
        lang_resources::qInitResources();
        loaded = translator.load(QString::fromLatin1(lang_resources::kChineseTranslation));
        QCoreApplication::installTranslator(&translator);
    }
    ~Chinese() { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
    bool loaded = false;
};

Record fontKeys(const QString &suffix, double size)
{
    return Record{{"fontname" + suffix, "DejaVu Sans"}, {"fontstyle" + suffix, "normal"}, {"fontweight" + suffix, "bold"}, {"fontsize" + suffix, size}};
}

// The editor shows every key of the element's record and gives each back as held, but
// for the colour limits (shown with four decimals; the limits drawn are the norm's) and
// the default formatter's options (the editor names none).
void expectSameEntries(const Record &shown, const Record &held)
{
    QStringList a = shown.keys(), b = held.keys();
    a.sort();
    b.sort();
    EXPECT_EQ(a, b);
    for (const auto &[k, v] : held) {
        if (!shown.contains(k) || k == "yfmtvalue") continue;
        if (k == "clim") {
            for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(shown.at(k).toList().at(i).toDouble(), v.toList().at(i).toDouble(), 1e-4);
            continue;
        }
        EXPECT_EQ(shown.at(k), v) << k.toStdString();
    }
}

// A complete record in the order readsetting gives it.
Record histRecord(const Value &bins, const Value &range)
{
    Record r{{"legend", "counts"}, {"cmap", Record{{"name", "magma"}, {"lut", 64}}}, {"clim", List{0.5, 12.25}}, {"alpha", 0.75},
             {"bins", bins}, {"range", range}, {"density", true}, {"ylocator", "MaxNLocator"}, {"ylctvalue", Record{{"nbins", 7}}},
             {"color_yt", "#112233ff"}, {"length_yt", 3.5}, {"width_yt", 0.8}, {"pad_yt", 2.0}, {"yfmt", "PercentFormatter"},
             {"yfmtvalue", Record{{"xmax", 50}}}};
    for (const auto &[k, v] : fontKeys("_ytl", 9)) r.insert(k, v);
    r.insert("color_ytl", "#445566ff");
    r.insert("barvis", false);
    r.insert("location", "left");
    r.insert("pad", 0.2);
    r.insert("fraction", 0.15);
    r.insert("aspect", 30.0);
    r.insert("ylabel", "Density");
    r.insert("blloc", "center");
    for (const auto &[k, v] : fontKeys("_yl", 11)) r.insert(k, v);
    r.insert("fontcolor_yl", "#778899ff");
    r.insert("pad_yl", 4.0);
    r.insert("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmin", 0.5}, {"vmax", 12.25}}}});
    return r;
}

const Value kBins2d = List{20, 30};
const Value kRange2d = List{List{0.0, 1.5}, List{-2.0, 2.0}};

TEST(Hist2dEditor, ARecordReadsBackWholeAndInOrder)
{
    const Record r = histRecord(kBins2d, kRange2d);
    Hist2dEditor fresh(r);
    EXPECT_EQ(fresh.objectName(), "hist2dedit");
    EXPECT_EQ(fresh.barlocator->count(), 6);
    EXPECT_EQ(fresh.barformatter->count(), 9);
    EXPECT_EQ(fresh.barlocator->currentText(), "AutoLocator");
    EXPECT_TRUE(fresh.normparm.empty());
    EXPECT_EQ(fresh.readsetting().at("norm"), Value(Record()));
    EXPECT_TRUE(Value::sameObject(fresh.readsetting().at("norm"), fresh.normparm.object()));

    Hist2dEditor ed(r);
    ed.writesetting();
    const Record back = ed.readsetting();
    EXPECT_EQ(back.keys(), r.keys());
    EXPECT_EQ(back, r);
    EXPECT_EQ(ed.settingparm(), r);
    // The colour limits come back as a pair, the bins and ranges as lists.
    EXPECT_TRUE(back.at("clim").isTuple()) << back.at("clim").repr().toStdString();
    EXPECT_EQ(back.at("clim").repr(), "(0.5, 12.25)");
    EXPECT_FALSE(back.at("bins").isTuple());
    EXPECT_FALSE(back.at("range").isTuple());
    for (const Value &xy : back.at("range").toList()) EXPECT_FALSE(xy.isTuple());
    EXPECT_EQ(ed.ybins->value(), 30);
    EXPECT_EQ(ed.yrangemin->value(), -2.0);
    EXPECT_TRUE(ed.barlocatorNum->isEnabled());
    EXPECT_FALSE(ed.barlocatorBase->isEnabled());
    EXPECT_TRUE(ed.barvmax->isEnabled());
    EXPECT_FALSE(ed.barfmt->isEnabled());
    EXPECT_FALSE(ed.barunit->isEnabled());

    // The placement items may show a translation; the record keeps the value.
    ed.barpos->setItemText(3, "左");
    ed.barlabelpos->setItemText(1, "居中");
    EXPECT_EQ(ed.readsetting().at("location"), Value("left"));
    EXPECT_EQ(ed.readsetting().at("blloc"), Value("center"));

    // A colour map the list lacks keeps the one shown; the last key missing stops there.
    Record odd = r;
    odd.insert("cmap", Record{{"name", "nosuchmap"}, {"lut", 8}});
    odd.remove("pad_yl");
    ed.setSettingparm(odd);
    EXPECT_THROW(ed.writesetting(), KeyError);
    EXPECT_EQ(ed.comboBox_cmap->currentText(), "magma");
    EXPECT_EQ(ed.lut->value(), 8);
    EXPECT_EQ(ed.ylcolor->color(), "#778899ff");
}

TEST(Hist2dEditor, TickControlsFollowTheLocatorAndFormatterKinds)
{
    struct Case {
        const char *locator;
        Record lct;
        const char *fmt;
        Record fmtvalue;
        bool num, base, fmtbox, unit, vmax;
        int formatters;
    };
    const std::vector<Case> cases{
        {"SymmetricalLogLocator", {{"numticks", 7}, {"base", 2}}, "LogFormatterMathtext", {{"base", 2}}, true, true, false, false, false, 3},
        {"LinearLocator", {{"numticks", 4}}, "EngFormatter", {{"unit", "Hz"}}, true, false, false, true, false, 9},
        {"AutoLocator", {}, "StrMethodFormatter", {{"fmt", "{x:.2f}"}}, false, false, true, false, false, 9},
        {"NullLocator", {}, "StrCategoryFormatter", {}, false, false, false, false, false, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locator);
        Record r = histRecord(kBins2d, kRange2d);
        r.insert("ylocator", c.locator);
        r.insert("ylctvalue", c.lct);
        r.insert("yfmt", c.fmt);
        r.insert("yfmtvalue", c.fmtvalue);
        Hist2dEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.barformatter->count(), c.formatters);
        EXPECT_EQ(ed.barformatter->currentText(), c.fmt);
        EXPECT_EQ(ed.barlocatorNum->isEnabled(), c.num);
        EXPECT_EQ(ed.barlocatorBase->isEnabled(), c.base);
        EXPECT_EQ(ed.barfmt->isEnabled(), c.fmtbox);
        EXPECT_EQ(ed.barunit->isEnabled(), c.unit);
        EXPECT_EQ(ed.barvmax->isEnabled(), c.vmax);
        EXPECT_EQ(ed.barformatter->isEnabled(), QString(c.fmt) != "StrCategoryFormatter");
        EXPECT_EQ(ed.readsetting(), r);
    }

    // A locator chosen resets the formatter to its family's default, keeping the values.
    Hist2dEditor ed(histRecord(kBins2d, kRange2d));
    ed.writesetting();
    ed.barlocator->setCurrentText("LogLocator");
    EXPECT_EQ(ed.barformatter->count(), 3);
    EXPECT_EQ(ed.barformatter->currentText(), "LogFormatterSciNotation");
    EXPECT_TRUE(ed.barlocatorBase->isEnabled());
    EXPECT_FALSE(ed.barvmax->isEnabled());
    ed.barlocator->setCurrentText("MaxNLocator");
    EXPECT_EQ(ed.barformatter->itemText(0), "NullFormatter");
    EXPECT_EQ(ed.barformatter->itemText(8), "LogFormatterExponent");
    EXPECT_EQ(ed.barformatter->currentText(), "ScalarFormatter");
    EXPECT_FALSE(ed.barlocatorBase->isEnabled());
    ed.barlocator->setCurrentText("AutoLocator");
    EXPECT_EQ(ed.barlocatorNum->value(), 7);
    EXPECT_EQ(ed.readsetting().at("ylctvalue"), Value(Record()));
    ed.barlocator->clear();
    EXPECT_THROW(ed.readsetting(), ValueError);

    EXPECT_EQ(Hist2dEditor::cmapnames().indexOf("Accent") < Hist2dEditor::cmapnames().indexOf("afmhot"), true);
}

TEST(Hist2dEditor, TheButtonAppliesToAllAndTheNormalisationChooserCanBeCancelled)
{
    Hist2dEditor ed(histRecord(kBins2d, kRange2d));
    ed.writesetting();
    ed.setObjectName("histmesh0");
    QSignalSpy spy(&ed, &figureeditwidget::ArtistEditor::applyall);
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "histmesh0");
    EXPECT_EQ(spy.at(0).at(1).value<Record>(), ed.readsetting());

    const Record before = ed.normparm;
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    });
    ed.getnormparm();
    EXPECT_EQ(ed.normparm, before);
    EXPECT_EQ(ed.normlineEdit->text(), "Normalize");

    Hist2dEditor empty(histRecord(kBins2d, kRange2d));
    EXPECT_THROW(empty.getnormparm(), KeyError);
}

const std::vector<double> kX{0, 0.5, 1, 1, 2};
const std::vector<double> kY{0, 1, 1, 2, 2};

TEST_F(DistFigure, TheHistogramDialogsOpenOnTheRecordAndApplyWhatTheDataTake)
{
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0, Record(), QStringList{"depth", "dwell"});
    el->create();
    w->addartist(ax0, el);
    auto *d = openByDoubleClick(*w, "ax0", "histmesh0");
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    expectSameEntries(ed->readsetting(), el->plotparm());
    // The normalisation shown is the element's very record.
    EXPECT_TRUE(Value::sameObject(ed->normparm.object(), el->plotparm().at("norm")));
    EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), el->plotparm().at("norm")));
    ed->xbins->setValue(3);
    ed->ybins->setValue(2);
    d->apply();
    EXPECT_EQ(el->counts().size(), 3u);
    EXPECT_EQ(el->plotparm().at("bins"), Value(List{3, 2}));

    // A log normalisation reaching below 0 cannot map the counts: the element keeps its own.
    const Value norm = el->plotparm().at("norm");
    ed->normparm = Record{{"normtype", "LogNorm"}, {"value", Record{{"vmin", -1.0}, {"vmax", 5.0}}}};
    d->apply();
    EXPECT_EQ(el->plotparm().at("norm"), norm);
    d->reject();

    auto frames = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), Matrix{{0, 3}, {1, 3}, {2, 1}, {3, 0}}, ax1);
    frames->create();
    w->addartist(ax1, frames);
    d = openByDoubleClick(*w, "ax1", "qm1");
    ASSERT_TRUE(d);
    auto *fe = qobject_cast<FrameHstgEditer *>(d->setwidget);
    ASSERT_TRUE(fe);
    expectSameEntries(fe->readsetting(), frames->plotparm());
    EXPECT_TRUE(Value::sameObject(fe->readsetting().at("norm"), frames->plotparm().at("norm")));
    EXPECT_TRUE(fe->readsetting().at("clim").isTuple());
    fe->xbins->setValue(4);
    d->accept();
    EXPECT_EQ(frames->plotparm().at("bins"), Value(4));
}

// What the dialogs applied is saved with the figure and shown again on reopening.
TEST_F(DistFigure, EditedHistogramsReopenWithTheSettingsApplied)
{
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0);
    el->create();
    w->addartist(ax0, el);
    auto frames = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), Matrix{{0, 3}, {1, 3}, {2, 1}, {3, 0}}, ax1);
    frames->create();
    w->addartist(ax1, frames);
    const auto edit = [](figureeditwidget::HistColorbarEditor *ed) {
        ed->comboBox_cmap->setCurrentText("viridis");
        ed->barlocator->setCurrentText("MaxNLocator");
        ed->barlocatorNum->setValue(4);
        ed->barformatter->setCurrentText("EngFormatter");
        ed->barunit->setText("Hz");
        ed->barpos->setCurrentIndex(3);
        ed->baryl->setText("events");
        ed->xbins->setValue(3);
    };
    Record shown[2];
    const QString names[2] = {"histmesh0", "qm1"}, axes[2] = {"ax0", "ax1"};
    for (int i = 0; i < 2; ++i) {
        auto *d = openByDoubleClick(*w, axes[i], names[i]);
        ASSERT_TRUE(d);
        auto *ed = qobject_cast<figureeditwidget::HistColorbarEditor *>(d->setwidget);
        ASSERT_TRUE(ed);
        edit(ed);
        d->accept();
        // What the element holds now, as its dialog shows it (the colour limits follow
        // the new bins).
        d = openByDoubleClick(*w, axes[i], names[i]);
        ASSERT_TRUE(d);
        shown[i] = d->setwidget->readsetting();
        EXPECT_EQ(shown[i].at("bins"), i == 0 ? Value(List{3, 100}) : Value(3));
        d->reject();
    }
    EXPECT_EQ(el->plotparm().at("location"), Value("left"));
    EXPECT_EQ(frames->plotparm().at("yfmtvalue"), Value(Record{{"unit", "Hz"}}));

    std::unique_ptr<WindowGuard> again;
    auto back = reopened<VlmHist2d>(again, "histmesh0");
    ASSERT_TRUE(back);
    auto backFrames = std::dynamic_pointer_cast<VlmFrmeHist>((*again)->element("ax1", "qm1"));
    ASSERT_TRUE(backFrames);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        auto *d = openByDoubleClick(**again, axes[i], names[i]);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->setwidget->readsetting(), shown[i]);
        d->reject();
    }
}

// "Applied to all" in the figure options gives every 2-D histogram the bins shown.
TEST_F(DistFigure, AppliedToAllReachesTheOther2dHistogramsAtOk)
{
    auto h0 = std::make_shared<VlmHist2d>(QStringLiteral("h0"), kX, kY, ax0);
    auto h1 = std::make_shared<VlmHist2d>(QStringLiteral("h1"), kX, kY, ax1);
    for (const auto &[el, ax] : {std::pair{h0, ax0}, std::pair{h1, ax1}}) {
        el->create();
        w->addartist(ax, el);
    }
    figureeditwidget::FigureParamEditer d(&*w);
    auto *e0 = qobject_cast<Hist2dEditor *>(d.artistEditor("h0"));
    auto *e1 = qobject_cast<Hist2dEditor *>(d.artistEditor("h1"));
    ASSERT_TRUE(e0 && e1);
    e0->xbins->setValue(4);
    e0->ybins->setValue(3);
    QTest::mouseClick(e0->pbt_applytoall, Qt::LeftButton);
    EXPECT_EQ(e1->xbins->value(), 4);
    d.accept();
    EXPECT_EQ(h1->plotparm().at("bins"), Value(List{4, 3}));
    EXPECT_EQ(h1->counts().size(), 4u);
}

// Both histogram editors show each colour map with its picture, the map drawn from its
// start on the left to its end on the right, as the colour-mesh list does: their lists
// showed the names alone.
TEST(HistogramEditors, EveryColourMapShowsItsPicture)
{
    const Record r = histRecord(30, List{0.0, 5.0});
    Hist2dEditor both(histRecord(kBins2d, kRange2d));
    FrameHstgEditer one(r);
    for (QComboBox *box : {both.comboBox_cmap, one.comboBox_cmap}) {
        ASSERT_GT(box->count(), 0);
        for (int i = 0; i < box->count(); ++i) EXPECT_FALSE(box->itemIcon(i).isNull()) << box->itemText(i).toStdString();
        for (const QString &name : {QStringLiteral("jet"), QStringLiteral("viridis_r")}) {
            SCOPED_TRACE(name.toStdString());
            const int row = box->findText(name);
            ASSERT_GE(row, 0);
            const QImage strip = box->itemIcon(row).pixmap(box->iconSize()).toImage();
            ASSERT_FALSE(strip.isNull());
            const plot::Colormap map = plot::get_cmap(name);
            const int y = strip.height() / 2;
            for (const auto &[x, at] : {std::pair{1, 0.0}, std::pair{strip.width() - 2, 1.0}}) {
                const QColor want = map(at).toQColor(), got = strip.pixelColor(x, y);
                EXPECT_NEAR(got.red(), want.red(), 12) << x;
                EXPECT_NEAR(got.green(), want.green(), 12) << x;
                EXPECT_NEAR(got.blue(), want.blue(), 12) << x;
            }
        }
    }
}

TEST(FrameHstgEditer, OneBinCountAndOneRangeOnTheCutDownForm)
{
    const Record r = histRecord(30, List{0.0, 5.0});
    FrameHstgEditer ed(r);
    ed.show();
    for (QWidget *hidden : std::initializer_list<QWidget *>{ed.ybins, ed.yrangemin, ed.yrangemax, ed.label_18, ed.label_21, ed.pbt_applytoall})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(ed.label_16->text(), "Min");
    EXPECT_EQ(ed.label_17->text(), "Max");
    ed.writesetting();
    EXPECT_EQ(ed.xbins->value(), 30);
    EXPECT_EQ(ed.ybins->value(), 1);
    const Record back = ed.readsetting();
    EXPECT_EQ(back, r);
    EXPECT_EQ(ed.settingparm(), r);
    EXPECT_TRUE(back.at("bins").isInt());
    EXPECT_TRUE(back.at("range").isList());
    EXPECT_FALSE(back.at("range").isTuple());
    EXPECT_TRUE(back.at("clim").isTuple());

    QSignalSpy spy(&ed, &figureeditwidget::ArtistEditor::applyall);
    ed.applytoall();
    EXPECT_EQ(spy.count(), 1);

    // A 2-D record cannot be loaded: its bins are a pair.
    ed.setSettingparm(histRecord(kBins2d, kRange2d));
    EXPECT_THROW(ed.writesetting(), TypeError);
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::Hist2dEditor;

// Runs fn on the normalisation chooser once it is up, then presses its OK.
void onChooser(std::function<void(figureeditwidget::Uniformdrawnorm &)> fn)
{
    QTimer::singleShot(0, [fn] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<figureeditwidget::Uniformdrawnorm *>(w); c && c->isVisible()) {
                fn(*c);
                c->accept();
            }
    });
}

// 39 pairs whose ends have more places than the range boxes show.
struct Extremes {
    std::vector<double> x, y;
    Extremes()
    {
        for (int i = 0; i < 39; ++i) {
            x.push_back(0.123456789 + i * 0.2371111);
            y.push_back(-1.987654321 + (i % 7) * 0.3333333);
        }
    }
};

// The range left as shown is the data's exact one, so a new bin count still counts
// every pair; unticking "density" gives colour limits over the counts drawn.
TEST_F(DistFigure, The2dHistogramDialogKeepsTheExactRangeAndLimitsFollowWhatIsDrawn)
{
    const Extremes e;
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), e.x, e.y, ax0);
    el->create();
    w->addartist(ax0, el);
    auto *d = openByDoubleClick(*w, "ax0", "histmesh0");
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    ed->xbins->selectAll();
    QTest::keyClicks(ed->xbins, "8");
    ed->ybins->selectAll();
    QTest::keyClicks(ed->ybins, "5");
    QTest::mouseClick(ed->checkBox_density, Qt::LeftButton, {}, QPoint(5, ed->checkBox_density->height() / 2));
    ASSERT_FALSE(ed->checkBox_density->isChecked());
    d->accept();
    ASSERT_EQ(el->counts().size(), 8u);
    double total = 0, most = 0;
    for (const auto &row : el->counts())
        for (double c : row) {
            total += c;
            most = std::max(most, c);
        }
    EXPECT_EQ(total, 39.0);
    EXPECT_DOUBLE_EQ(el->xedges().front(), e.x.front());
    EXPECT_DOUBLE_EQ(el->xedges().back(), e.x.back());
    EXPECT_DOUBLE_EQ(el->yedges().front(), -1.987654321);
    // The colours span the counts, in the drawing and in the record the editor shows.
    const auto [lo, hi] = el->mesh()->get_clim();
    ASSERT_TRUE(lo && hi);
    EXPECT_EQ(*lo, 0.0);
    EXPECT_EQ(*hi, most);
    const Record norm = el->plotparm().at("norm").toRecord();
    EXPECT_EQ(norm.at("value").toRecord().at("vmax"), Value(most));
    EXPECT_EQ(el->plotparm().at("clim"), Value(List{0.0, most}));

    // Limits the user set in the same edit are kept.
    d = openByDoubleClick(*w, "ax0", "histmesh0");
    ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    onChooser([](figureeditwidget::Uniformdrawnorm &c) { c.vmax->setValue(7); });
    QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
    EXPECT_EQ(ed->normparm.at("value").toRecord().at("vmax"), Value(7.0)) << Value(ed->normparm).repr().toStdString();
    QTest::mouseClick(ed->checkBox_density, Qt::LeftButton, {}, QPoint(5, ed->checkBox_density->height() / 2));
    d->accept();
    EXPECT_EQ(el->mesh()->get_clim().second, std::optional<double>(7.0)) << el->plotparm().repr().toStdString();
}

// The colour limits follow what is drawn, a new bin count as well as counts against
// densities, and stay so through Apply and then OK, in the element's dialog and in the
// figure options alike; the bar names what it shows. Limits the user picked stay.
TEST_F(DistFigure, The2dHistogramsColourLimitsFollowTheBinsUnlessTheUserSetThem)
{
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0);
    el->create();
    w->addartist(ax0, el);
    const auto limits = [&] {
        const auto [lo, hi] = el->mesh()->get_clim();
        return std::pair<double, double>{lo.value_or(NaN), hi.value_or(NaN)};
    };
    const auto barLabel = [&] { return el->colorbar()->long_axis()->get_label()->get_text(); };
    const auto typeBins = [](Hist2dEditor *ed, int x, int y) {
        ed->xbins->selectAll();
        QTest::keyClicks(ed->xbins, QString::number(x));
        ed->ybins->selectAll();
        QTest::keyClicks(ed->ybins, QString::number(y));
    };
    auto *d = openByDoubleClick(*w, "ax0", "histmesh0");
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    // Counts on 2 x 2 bins: [[1, 1], [0, 3]].
    QTest::mouseClick(ed->checkBox_density, Qt::LeftButton, {}, QPoint(5, ed->checkBox_density->height() / 2));
    typeBins(ed, 2, 2);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(limits(), (std::pair<double, double>{0, 3}));
    EXPECT_EQ(barLabel(), "Counts");
    // The bin count alone: [[2], [3]].
    typeBins(ed, 2, 1);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(limits(), (std::pair<double, double>{2, 3}));
    EXPECT_EQ(el->plotparm().at("clim"), Value(List{2.0, 3.0}));
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);   // nothing edited since the Apply
    EXPECT_EQ(limits(), (std::pair<double, double>{2, 3}));
    EXPECT_EQ(el->plotparm().at("norm").toRecord().at("value").toRecord().at("vmax"), Value(3.0));

    // Limits the user picked stay through new bins and a change of density.
    d = openByDoubleClick(*w, "ax0", "histmesh0");
    ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->baryl->text(), "Counts");
    onChooser([](figureeditwidget::Uniformdrawnorm &c) { c.vmax->setValue(7); });
    QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    EXPECT_EQ(limits(), (std::pair<double, double>{2, 7}));
    typeBins(ed, 2, 2);
    QTest::mouseClick(ed->checkBox_density, Qt::LeftButton, {}, QPoint(5, ed->checkBox_density->height() / 2));
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_EQ(limits(), (std::pair<double, double>{2, 7}));
    EXPECT_EQ(barLabel(), "Density");
    EXPECT_EQ(el->plotparm().at("ylabel"), Value("Density"));

    // The figure options: limits that follow, new bins applied, then OK.
    auto follows = std::make_shared<VlmHist2d>(QStringLiteral("h1"), kX, kY, ax1);
    follows->create();
    w->addartist(ax1, follows);
    figureeditwidget::FigureParamEditer options(&*w);
    auto *page = qobject_cast<Hist2dEditor *>(options.artistEditor("h1"));
    ASSERT_TRUE(page);
    QTest::mouseClick(page->checkBox_density, Qt::LeftButton, {}, QPoint(5, page->checkBox_density->height() / 2));
    typeBins(page, 2, 1);
    QTest::mouseClick(options.bt_apply, Qt::LeftButton);
    const auto followed = [&] { return follows->mesh()->get_clim(); };
    EXPECT_EQ(followed(), (std::pair<std::optional<double>, std::optional<double>>{2.0, 3.0}));
    QTest::mouseClick(options.bt_ok, Qt::LeftButton);
    EXPECT_EQ(followed(), (std::pair<std::optional<double>, std::optional<double>>{2.0, 3.0}));
    EXPECT_EQ(follows->colorbar()->long_axis()->get_label()->get_text(), "Counts");
}

// The chooser gives back a small lower limit as it was; a normalisation the data cannot
// take is said in the dialog, which stays open with every other edit.
TEST_F(DistFigure, ALogNormalisationKeepsItsSmallLimitAndARefusalIsShownWithTheEditsKept)
{
    figureeditwidget::Uniformdrawnorm chooser(Record{{"normtype", "LogNorm"}, {"value", Record{{"vmin", 0.0003}, {"vmax", 5.0}}}});
    EXPECT_EQ(chooser.vmin->text(), "0.0003");
    EXPECT_EQ(chooser.getparm()->at("value").toRecord().at("vmin"), Value(0.0003));
    chooser.vmin->setValue(0.25);   // edited: what it shows
    EXPECT_EQ(chooser.getparm()->at("value").toRecord().at("vmin"), Value(0.25));

    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0);
    el->create();
    w->addartist(ax0, el);
    auto *d = openByDoubleClick(*w, "ax0", "histmesh0");
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    const Record before = el->plotparm();
    ed->coloralpha->setValue(0.4);
    onChooser([](figureeditwidget::Uniformdrawnorm &c) {
        c.comboBox_normype->setCurrentText("LogNorm");
        c.vmin->setValue(0);
    });
    QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
    ASSERT_EQ(ed->normlineEdit->text(), "LogNorm");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    // Refused: said to the user, the dialog open with its edits, the element unchanged.
    EXPECT_TRUE(d->isVisible());
    QStringList said;
    for (auto *box : d->findChildren<QMessageBox *>()) said << box->text();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains(gridparm::logLimitMessage(0))) << said.front().toStdString();
    EXPECT_EQ(ed->coloralpha->value(), 0.4);
    EXPECT_EQ(el->plotparm(), before);
    for (auto *box : d->findChildren<QMessageBox *>()) box->accept();

    onChooser([](figureeditwidget::Uniformdrawnorm &c) { c.vmin->setValue(0.5); });
    QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(el->plotparm().at("alpha"), Value(0.4));
    EXPECT_EQ(el->plotparm().at("norm").toRecord().at("normtype"), Value("LogNorm"));
}

// The settings the dialog was opened on are one record with its caller, and the
// normalisation shown is the very record under "norm" in it: what the caller changes in
// either is what the editor shows and reads back, until another normalisation is picked.
TEST(Hist2dEditor, TheSettingsAndTheirNormalisationAreHeldWithTheCaller)
{
    registerDataElements();
    auto held = std::make_shared<Record>(histRecord(kBins2d, kRange2d));
    held->insert("norm", Value::shared(held->at("norm").toRecord()));
    figureeditwidget::ArtistParmSetter dialog(held, "Hist2d");
    auto *ed = dynamic_cast<Hist2dEditor *>(dialog.setwidget);
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->sharedSettingparm(), held);
    EXPECT_EQ(dialog.settingparm(), held);
    dialog.writesetting();
    EXPECT_EQ(ed->readsetting().at("alpha"), Value(0.75));
    EXPECT_TRUE(Value::sameObject(ed->normparm.object(), held->at("norm")));

    // Two reads without edits: equal, distinct records sharing the one normalisation.
    Record first = ed->readsetting(), second = ed->readsetting();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(Value::sameObject(first.at("norm"), second.at("norm")));
    EXPECT_TRUE(Value::sameObject(first.at("norm"), held->at("norm")));
    first.insert("alpha", 0.1);
    EXPECT_EQ(second.at("alpha"), Value(0.75));

    // A change the caller makes in the record itself is the editor's at once.
    held->insert("alpha", 0.25);
    held->at("norm").record().insert("normtype", "LogNorm");
    EXPECT_EQ(ed->normparm.at("normtype"), Value("LogNorm"));
    EXPECT_EQ(ed->readsetting().at("norm").toRecord().at("normtype"), Value("LogNorm"));
    dialog.writesetting();
    EXPECT_EQ(ed->readsetting().at("alpha"), Value(0.25));
    EXPECT_EQ(ed->normlineEdit->text(), "LogNorm");
    // A new record the caller puts under "norm" is held at the next writesetting.
    held->insert("norm", Value::shared(Record{{"normtype", "PowerNorm"}, {"value", Record{{"gamma", 2.0}}}}));
    dialog.writesetting();
    EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), held->at("norm")));

    // One picked (or assigned) is a new record of the editor's own, and the caller's
    // record stays as it was.
    const Value before = held->at("norm");
    const Record beforeParm = before.toRecord();
    const Record picked{{"normtype", "Normalize"}, {"value", Record{{"vmin", 1.0}, {"vmax", 2.0}}}};
    ed->normparm = picked;
    EXPECT_EQ(ed->readsetting().at("norm"), Value(picked));
    EXPECT_FALSE(Value::sameObject(ed->readsetting().at("norm"), before));
    EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), ed->readsetting().at("norm")));
    EXPECT_TRUE(Value::sameObject(held->at("norm"), before));
    EXPECT_EQ(before, Value(beforeParm));
    // The editor writes nothing into the record it holds.
    EXPECT_EQ(held->at("alpha"), Value(0.25));
}

// The chooser's record replaces the normalisation; a cancelled chooser keeps the very
// record (the frame editor alike).
TEST(FrameHstgEditer, AChosenNormalisationReplacesTheHeldOneAndACancelKeepsIt)
{
    Record r = histRecord(30, List{0.0, 5.0});
    r.insert("norm", Value::shared(r.at("norm").toRecord()));
    FrameHstgEditer ed(r);
    ed.writesetting();
    EXPECT_TRUE(Value::sameObject(ed.normparm.object(), r.at("norm")));
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    });
    ed.getnormparm();
    EXPECT_TRUE(Value::sameObject(ed.readsetting().at("norm"), r.at("norm")));

    onChooser([](figureeditwidget::Uniformdrawnorm &c) { c.comboBox_normype->setCurrentText("LogNorm"); });
    testing::internal::CaptureStdout();
    ed.getnormparm();
    // The record chosen is printed as it is held.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Value(ed.normparm.object()).repr().toStdString() + "\n");
    EXPECT_EQ(ed.normlineEdit->text(), "LogNorm");
    const Value chosen = ed.readsetting().at("norm");
    EXPECT_EQ(chosen.toRecord().at("normtype"), Value("LogNorm"));
    EXPECT_FALSE(Value::sameObject(chosen, r.at("norm")));
    EXPECT_TRUE(Value::sameObject(chosen, ed.readsetting().at("norm")));
    EXPECT_EQ(r.at("norm").toRecord().at("normtype"), Value("Normalize"));
}

// A normalisation the chooser cannot show (its limits left to the data, as a figure
// file may hold it) is said in a message on the button's click and kept, in both
// histogram editors: the click showed nothing and only wrote to the log.
TEST(HistogramEditors, ANormalisationTheChooserCannotShowIsSaidAndKept)
{
    struct Case {
        const char *name;
        std::function<figureeditwidget::HistColorbarEditor *(const Record &)> make;
        Record record;
    };
    const Record norms[] = {Record{{"normtype", "Normalize"}, {"value", Record{}}},
                            Record{{"normtype", "LogNorm"}, {"value", Record{{"vmax", 4.0}}}},
                            Record{{"normtype", "CenteredNorm"}, {"value", Record{{"vcenter", 1.0}}}}};
    const std::vector<Case> cases{
        {"2-D", [](const Record &r) { return new Hist2dEditor(r); }, histRecord(kBins2d, kRange2d)},
        {"frame", [](const Record &r) { return new FrameHstgEditer(r); }, histRecord(30, List{0.0, 5.0})},
    };
    for (const Case &c : cases)
        for (const Record &norm : norms) {
            SCOPED_TRACE(std::string(c.name) + " " + Value(norm).repr().toStdString());
            Record r = c.record;
            const Value held = Value::shared(norm);
            r.insert("norm", held);
            std::unique_ptr<figureeditwidget::HistColorbarEditor> ed(c.make(r));
            ed->writesetting();
            QString said;
            QTimer::singleShot(0, [&said] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_TRUE(box);
                said = box->text();
                box->accept();
            });
            QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
            EXPECT_TRUE(said.startsWith("The normalisation cannot be shown in the chooser: ")) << said.toStdString();
            EXPECT_TRUE(said.contains("vm") || said.contains("halfrange")) << said.toStdString();
            EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), held));
            EXPECT_EQ(ed->normlineEdit->text(), norm.at("normtype").asString());
        }
}

// Bins past the counts the histograms draw, and ranges the wrong way round, typed in
// their editors, are refused in the words of the interface's language: in Chinese the
// reason read in English.
TEST_F(DistFigure, HistogramBinsAndRangesRefusedAreSaidInTheInterfacesLanguage)
{
    auto mesh = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0, Record(), QStringList{"depth", "dwell"});
    mesh->create();
    w->addartist(ax0, mesh);
    auto frames = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), Matrix{{0, 3}, {1, 3}, {2, 2}, {3, 0}}, ax1);
    frames->create();
    w->addartist(ax1, frames);
    struct Case {
        const char *what;
        std::shared_ptr<VlmDataArtist> el;
        Record change;
        const char *english, *chinese;
    };
    const std::vector<Case> cases{
        {"2-D bins", mesh, {{"bins", List{20000, 5}}}, "'bins' must hold whole numbers from 1 to 10000",
         "\u201cbins\u201d\u987b\u4e3a 1 \u5230 10000 \u7684\u6574\u6570"},
        {"2-D range", mesh, {{"range", List{List{2.0, 1.0}, List{0.0, 2.0}}}},
         "'range' must hold two pairs of finite numbers, each low before high", "\u201crange\u201d\u987b\u542b\u4e24\u5bf9"},
        {"frame bins", frames, {{"bins", 20000}}, "'bins' must be a whole number from 1 to 10000",
         "\u201cbins\u201d\u987b\u4e3a 1 \u5230 10000 \u7684\u6574\u6570"},
        {"frame range", frames, {{"range", List{3.0, 1.0}}}, "'range' must hold two finite numbers, the lower first",
         "\u201crange\u201d\u987b\u542b\u4e24\u4e2a\u6709\u9650\u6570\u503c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Record held = c.el->plotparm();
        Record bad = held;
        for (const auto &[k, v] : c.change) bad.insert(k, v);
        EXPECT_FALSE(c.el->parmsetter(bad));
        EXPECT_TRUE(c.el->refusal().contains(QString::fromUtf8(c.english))) << c.el->refusal().toStdString();
        EXPECT_EQ(c.el->plotparm(), held);
        {
            Chinese zh;
            ASSERT_TRUE(zh.loaded);
            EXPECT_FALSE(c.el->parmsetter(bad));
            EXPECT_TRUE(c.el->refusal().contains(QString::fromUtf8(c.chinese))) << c.el->refusal().toStdString();
            EXPECT_EQ(c.el->plotparm(), held);
        }
    }
}

// An editor open in its dialog follows a switch of the interface language: its form's
// captions and the placement items change words, the frame editor keeps "Min" and
// "Max" over its one range, and the values shown and read back stay.
TEST(HistogramEditors, AnOpenEditorFollowsASwitchOfTheLanguage)
{
    struct Case {
        const char *name;
        std::function<figureeditwidget::HistColorbarEditor *()> make;
        const char *rangeMin;   // the caption of the range's low end, in Chinese
    };
    const std::vector<Case> cases{
        {"2-D", [] { return new Hist2dEditor(histRecord(kBins2d, kRange2d)); }, "x \u6700\u5c0f"},
        {"frame", [] { return new FrameHstgEditer(histRecord(30, List{0.0, 5.0})); }, "\u6700\u5c0f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<figureeditwidget::HistColorbarEditor> ed(c.make());
        ed->writesetting();
        ed->show();
        const Record before = ed->readsetting();
        const QString englishMin = ed->label_16->text();
        {
            Chinese zh;
            ASSERT_TRUE(zh.loaded);
            QCoreApplication::processEvents();
            EXPECT_EQ(ed->label_2->text(), QString::fromUtf8("\u989c\u8272\u6620\u5c04"));   // "Color map"
            EXPECT_EQ(ed->label_16->text(), QString::fromUtf8(c.rangeMin));
            EXPECT_EQ(ed->barpos->currentText(), QString::fromUtf8("\u5de6"));   // "left"
            EXPECT_EQ(ed->readsetting(), before);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ed->label_2->text(), "Color map");
        EXPECT_EQ(ed->label_16->text(), englishMin);
        EXPECT_EQ(ed->readsetting(), before);
    }
}

// A colour-bar tick format that cannot label a number is refused with the reason, in
// the dialog that stays open, and the figure still draws; one that can label the ticks
// as it says.
TEST_F(DistFigure, AColourBarTickFormatThatCannotLabelANumberIsRefused)
{
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0, Record(), QStringList{"depth", "dwell"});
    el->create();
    w->addartist(ax0, el);
    auto *d = openByDoubleClick(*w, "ax0", "histmesh0");
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    const Record before = el->plotparm();
    ed->barformatter->setCurrentText("StrMethodFormatter");
    // Each as Python's str.format with x and pos says.
    const std::pair<const char *, const char *> bad[] = {{"{y}", "'y'"},
                                                         {"{x:.2q}", "Unknown format code 'q'"},
                                                         {"{x", "expected '}' before end of string"},
                                                         {"{0}", "Replacement index 0 out of range"},
                                                         {"{x:d}", "Unknown format code 'd'"}};
    for (const auto &[fmt, why] : bad) {
        SCOPED_TRACE(fmt);
        ed->barfmt->setText(fmt);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        QStringList said;
        for (auto *box : d->findChildren<QMessageBox *>()) {
            said << box->text();
            box->accept();
            delete box;
        }
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.front().contains("cannot label a number")) << said.front().toStdString();
        EXPECT_TRUE(said.front().contains(why)) << said.front().toStdString();
        EXPECT_EQ(el->plotparm(), before);
        EXPECT_EQ(ed->barfmt->text(), fmt);
        EXPECT_NO_THROW(w->fig()->render_image(40));
    }
    ed->barfmt->setText("{x:.1f} n");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(el->plotparm().at("yfmtvalue"), Value(Record{{"fmt", "{x:.1f} n"}}));
    EXPECT_NO_THROW(w->fig()->render_image(40));
    const auto labels = el->colorbar()->long_axis()->get_ticklabels();
    ASSERT_FALSE(labels.empty());
    for (const plot::Text *t : labels) EXPECT_TRUE(t->get_text().endsWith(" n")) << t->get_text().toStdString();
}

// A label in math text the math parser cannot read, as the colour bar's label or the
// element's legend label, is refused with the parser's reason and the figure still
// draws; good math text is taken.
TEST_F(DistFigure, ALabelInMathTextThatCannotBeDrawnIsRefused)
{
    auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh0"), kX, kY, ax0, Record(), QStringList{"depth", "dwell"});
    el->create();
    w->addartist(ax0, el);
    auto *d = openByDoubleClick(*w, "ax0", "histmesh0");
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<Hist2dEditor *>(d->setwidget);
    ASSERT_TRUE(ed);
    const Record before = el->plotparm();
    const std::pair<const char *, const char *> bad[] = {
        {"$\\frac{1$", "Expected '}'"}, {"I $\\badcmd$", "Unknown symbol: \\badcmd"}, {"$x^$", "Expected an argument"}};
    for (QLineEdit *field : {ed->baryl, ed->hist2dlabeledit}) {
        const QString kept = field->text();
        for (const auto &[text, why] : bad) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + text);
            field->setText(text);
            QTest::mouseClick(d->bt_apply, Qt::LeftButton);
            QStringList said;
            for (auto *box : d->findChildren<QMessageBox *>()) {
                said << box->text();
                box->accept();
                delete box;
            }
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.front().contains("cannot be drawn")) << said.front().toStdString();
            EXPECT_TRUE(said.front().contains(why)) << said.front().toStdString();
            EXPECT_EQ(el->plotparm(), before);
            EXPECT_NO_THROW(w->fig()->render_image(40));
        }
        field->setText(kept);
    }
    ed->baryl->setText("$I_{\\mathrm{pore}}$ (nA)");
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(el->plotparm().at("ylabel"), Value("$I_{\\mathrm{pore}}$ (nA)"));
    EXPECT_NO_THROW(w->fig()->render_image(40));
}

} // namespace
} // namespace velmora::vlmfig::test
