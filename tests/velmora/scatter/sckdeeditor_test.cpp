// The density-scatter editors on their form: the buttons in the cells the form leaves
// empty, the marker list, the 33 keys loaded and read back, the marker area as one
// number and as a pair with its factor, "Applied to all sckde", and the density
// scatter's record: settings applied through its dialog, drawn, kept by the figure file
// and read back unchanged, and a record of the narrower earlier form opened as drawn.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"

#include "core/errors.h"
#include "plot/axis.h"
#include "plot/colorbar.h"
#include "plot/text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <functional>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::SCEditer;
using figureeditwidget::SCEditer2;

const QStringList kKeys{"legend", "norm", "alpha", "cmap", "clim", "s", "marker", "ylocator", "ylctvalue", "color_yt",
                        "length_yt", "width_yt", "pad_yt", "yfmt", "yfmtvalue", "fontname_ytl", "fontstyle_ytl",
                        "fontweight_ytl", "fontsize_ytl", "color_ytl", "barvis", "location", "pad", "fraction", "aspect",
                        "ylabel", "blloc", "fontname_yl", "fontstyle_yl", "fontweight_yl", "fontsize_yl",
                        "fontcolor_yl", "pad_yl"};

Record kdeRecord(const Value &s = 20.0, const Value &marker = "o")
{
    return Record{{"legend", "sckde1"}, {"norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 1.0}, {"vmin", 0.0}}}}},
                  {"alpha", 0.5}, {"cmap", Record{{"name", "jet_r"}, {"lut", 256}}}, {"clim", List{0.0, 1.0}}, {"s", s},
                  {"marker", marker}, {"ylocator", "MaxNLocator"}, {"ylctvalue", Record{{"nbins", 6}}},
                  {"color_yt", "#ff0000ff"}, {"length_yt", 3.5}, {"width_yt", 0.8}, {"pad_yt", 3.5},
                  {"yfmt", "EngFormatter"}, {"yfmtvalue", Record{{"unit", "V"}}}, {"fontname_ytl", "DejaVu Sans"},
                  {"fontstyle_ytl", "normal"}, {"fontweight_ytl", "normal"}, {"fontsize_ytl", 10.0},
                  {"color_ytl", "#000000ff"}, {"barvis", true}, {"location", "top"}, {"pad", 0.05}, {"fraction", 0.1},
                  {"aspect", 20.0}, {"ylabel", "Density"}, {"blloc", "center"}, {"fontname_yl", "DejaVu Sans"},
                  {"fontstyle_yl", "normal"}, {"fontweight_yl", "bold"}, {"fontsize_yl", 12.0},
                  {"fontcolor_yl", "#0000ffff"}, {"pad_yl", 4.0}, {"ishc", false}};
}

TEST(SCEditer2, FormCellsHoldTheButtonsAndTheMarkerList)
{
    SCEditer2 ed{Record()};
    EXPECT_EQ(ed.objectName(), "sckdeedit");
    const auto &c = *ed.colourmap;
    EXPECT_EQ(ed.gridLayout_35->itemAtPosition(0, 1)->widget(), c.bartickcolor);
    EXPECT_EQ(ed.gridLayout_11->itemAtPosition(0, 1)->widget(), c.ytfont);
    EXPECT_EQ(ed.gridLayout_11->itemAtPosition(1, 1)->widget(), c.ytcolor);
    EXPECT_EQ(ed.formLayout->itemAt(16, QFormLayout::FieldRole)->widget(), c.ylfont);
    EXPECT_EQ(ed.formLayout->itemAt(17, QFormLayout::FieldRole)->widget(), c.ylcolor);
    EXPECT_EQ(ed.formLayout->itemAt(18, QFormLayout::SpanningRole)->widget(), ed.pbt_applytoall);
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all sckde");
    EXPECT_EQ(ed.mkstyle->count(), 38);
    EXPECT_EQ(ed.mkstyle->itemText(0), "point");
    EXPECT_EQ(ed.mkstyle->itemText(37), "nothing");
    const auto [codes, names] = SCEditer2::markerstyle();
    EXPECT_TRUE(codes[25].isInt());
    EXPECT_EQ(codes[37], Value("None"));
    EXPECT_EQ(ed.barlocator->count(), 6);
    EXPECT_EQ(ed.barformatter->count(), 9);
    EXPECT_EQ(ed.mksize->maximum(), 99.99);
}

// _initcontrol fills the editor's own boxes: the colour maps by their upper-case names,
// the markers, the locators but "StrCategoryLocator", the formatters and then the log
// formatters, each box on its first item.
TEST(SCEditer2, InitcontrolFillsTheColourMapMarkerAndColourBarBoxes)
{
    SCEditer2 ed{Record()};
    QComboBox *boxes[] = {ed.comboBox_cmap, ed.mkstyle, ed.barlocator, ed.barformatter};
    {
        // As in the constructor, before the locator and formatter boxes are connected.
        const QSignalBlocker quietLocator(ed.barlocator), quietFormatter(ed.barformatter);
        for (QComboBox *box : boxes)
            box->clear();
        ed._initcontrol();
    }
    const QStringList locators = figureeditwidget::ColourMapControls::locator();
    EXPECT_EQ(ed.barlocator->count(), 6);
    EXPECT_EQ(ed.barlocator->itemText(0), locators[0]);
    EXPECT_EQ(ed.barlocator->findText("StrCategoryLocator"), -1);
    EXPECT_EQ(ed.barformatter->count(), 9);
    EXPECT_EQ(ed.barformatter->itemText(0), figureeditwidget::ColourMapControls::formatter()[0]);
    EXPECT_EQ(ed.barformatter->itemText(8), figureeditwidget::ColourMapControls::logformatter().back());
    EXPECT_EQ(ed.mkstyle->count(), 38);
    ASSERT_GT(ed.comboBox_cmap->count(), 1);
    QStringList maps;
    for (int i = 0; i < ed.comboBox_cmap->count(); ++i)
        maps << ed.comboBox_cmap->itemText(i);
    EXPECT_TRUE(std::is_sorted(maps.begin(), maps.end(), [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); }));
    EXPECT_FALSE(ed.comboBox_cmap->itemIcon(0).isNull());
    EXPECT_EQ(ed.comboBox_cmap->view()->width(), 250);
    EXPECT_EQ(ed.comboBox_cmap->iconSize(), QSize(150, 40));
    for (QComboBox *box : boxes)
        EXPECT_EQ(box->currentIndex(), 0) << box->objectName().toStdString();
}

TEST(SCEditer2, TheThirtyThreeKeysLoadAndReadBack)
{
    SCEditer2 ed(kdeRecord());
    ed.writesetting();
    EXPECT_EQ(ed.mkstyle->currentText(), "circle");
    EXPECT_TRUE(ed.barunit->isEnabled());
    EXPECT_FALSE(ed.barfmt->isEnabled());
    EXPECT_EQ(ed.barlocatorNum->value(), 6);
    const Record back = ed.readsetting();
    EXPECT_EQ(back.keys(), kKeys);   // in order, without the record's extra "ishc"
    Record expected = kdeRecord();
    expected.remove("ishc");
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(back.at("clim").isTuple()) << "the stored list comes back as a pair";
}

TEST(SCEditer2, MarkersAndSizesAsTheBoxesHoldThem)
{
    const struct {
        Value s, marker;
        const char *shown;
        double size;
    } cases[] = {{2.5, "o", "circle", 2.5}, {150, 0, "tickleft", 99.99}, {1, "None", "nothing", 1}, {3, 11, "caretdownbase", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        SCEditer2 ed(kdeRecord(c.s, c.marker));
        ed.writesetting();
        EXPECT_EQ(ed.mkstyle->currentText(), c.shown);
        EXPECT_DOUBLE_EQ(ed.mksize->value(), c.size);
        const Value m = ed.readsetting().at("marker");
        EXPECT_TRUE(m.type() == c.marker.type() && m == c.marker);
    }
    // The engine names its other empty codes "nothing" too: they pick that row and read
    // back as its code "None".
    for (const char *empty : {"none", " ", ""}) {
        SCOPED_TRACE(empty);
        SCEditer2 ed(kdeRecord(2.0, empty));
        ed.mkstyle->setCurrentIndex(2);
        ed.writesetting();
        EXPECT_EQ(ed.mkstyle->currentText(), "nothing");
        EXPECT_EQ(ed.readsetting().at("marker"), Value("None"));
    }
    // The box shows the names translated: the marker is still found by its code and
    // read back unchanged.
    {
        SCEditer2 ed(kdeRecord(3, "o"));
        for (int i = 0; i < ed.mkstyle->count(); ++i)
            ed.mkstyle->setItemText(i, QString::number(i));
        ed.writesetting();
        EXPECT_EQ(ed.mkstyle->currentIndex(), int(SCEditer2::markerstyle().second.indexOf("circle")));
        EXPECT_EQ(ed.readsetting().at("marker"), Value("o"));
    }
    // A marker the engine does not know stops the load before the normalisation.
    SCEditer2 ed(kdeRecord(2.0, "notamarker"));
    EXPECT_THROW(ed.writesetting(), ValueError);
    EXPECT_DOUBLE_EQ(ed.mksize->value(), 2.0);
    EXPECT_EQ(ed.normlineEdit->text(), "");
}

TEST(SCEditer, APairedSizeMultipliesItsFactorOnce)
{
    SCEditer plain(kdeRecord(List{5, 0}));
    plain.writesetting();
    EXPECT_DOUBLE_EQ(plain.mksize->value(), 5);
    EXPECT_EQ(plain.readsetting().at("s"), (List{5.0, 0.0}));
    EXPECT_EQ(plain.readsetting().at("s"), (List{5.0, 0.0}));

    SCEditer scaled(kdeRecord(List{3, 2}));
    scaled.writesetting();
    EXPECT_DOUBLE_EQ(scaled.mksize->value(), 1);
    scaled.mksize->setValue(1.5);
    EXPECT_EQ(scaled.readsetting().at("s"), (List{1.5, 3.0}));
    EXPECT_DOUBLE_EQ(scaled.mksize->value(), 1);
    EXPECT_EQ(scaled.readsetting().at("s"), (List{1.0, 3.0}));   // Apply, then OK: not twice
    EXPECT_EQ(scaled.readsetting().keys(), kKeys);
}

TEST(SCEditer2, AppliedToAllEmitsTheSettingsOnce)
{
    SCEditer2 ed(kdeRecord());
    ed.writesetting();
    ed.setObjectName("sckde7");
    std::vector<std::pair<QString, Record>> sent;
    QObject::connect(&ed, &figureeditwidget::ArtistEditor::applyall,
                     [&](const QString &name, const Record &p) { sent.push_back({name, p}); });
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "sckde7");
    EXPECT_EQ(sent[0].second, ed.readsetting());
}

// Answers the normalisation chooser once it is up: picks the kind and accepts, or cancels.
void answerChooser(const QString &kind, bool accept)
{
    QTimer::singleShot(0, [kind, accept] {
        auto *d = qobject_cast<figureeditwidget::Uniformdrawnorm *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->comboBox_normype->setCurrentText(kind);
        if (accept) d->accept();
        else d->reject();
    });
}

// The normalisation shown is the very record under "norm" of the settings (the element
// keeps it shared): two reads share it, one picked in the chooser is a new record of the
// editor's own and the settings' record stays as it was.
TEST(SCEditer2, TheNormalisationIsTheVeryRecordOfTheSettingsUntilOneIsPicked)
{
    const struct {
        const char *what;
        Record record;   // the second editor's marker size is a pair
        std::function<std::unique_ptr<figureeditwidget::SCEditerBase>(const Record &)> make;
    } editors[] = {
        {"SCEditer2", kdeRecord(), [](const Record &r) { return std::make_unique<SCEditer2>(r); }},
        {"SCEditer", kdeRecord(List{5, 0}), [](const Record &r) { return std::make_unique<SCEditer>(r); }},
    };
    for (const auto &[what, record, make] : editors) {
        SCOPED_TRACE(what);
        Record r = record;
        const Record normParm = r.at("norm").toRecord();
        const Value norm = Value::shared(normParm);
        r.insert("norm", norm);
        auto ed = make(r);
        ed->writesetting();
        EXPECT_TRUE(Value::sameObject(ed->colourmap->normparm.object(), norm));
        Record first = ed->readsetting();
        const Record second = ed->readsetting();
        EXPECT_EQ(first, second);
        EXPECT_TRUE(Value::sameObject(first.at("norm"), second.at("norm")));
        EXPECT_TRUE(Value::sameObject(first.at("norm"), norm));
        first.insert("alpha", 0.1);
        EXPECT_EQ(second.at("alpha"), Value(0.5));

        answerChooser("LogNorm", false);
        QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
        EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), norm)) << "a cancel keeps the very record";
        answerChooser("LogNorm", true);
        QTest::mouseClick(ed->norm_pbt, Qt::LeftButton);
        const Value chosen = ed->readsetting().at("norm");
        EXPECT_EQ(chosen.toRecord().at("normtype"), Value("LogNorm"));
        EXPECT_FALSE(Value::sameObject(chosen, norm));
        EXPECT_TRUE(Value::sameObject(chosen, ed->readsetting().at("norm")));
        EXPECT_EQ(norm, Value(normParm)) << "the settings' record is not touched";
    }
}

struct DensityScatterFigure : DistFigure {
    void SetUp() override
    {
        DistFigure::SetUp();
        registerscatterkinds();
    }
    std::shared_ptr<VlmScatterKDE> made(const QString &name)
    {
        std::vector<double> x, y;
        for (int i = 0; i < 40; ++i) {
            x.push_back(std::sin(i * 0.7) * (1 + i % 5));
            y.push_back(std::cos(i * 1.3) * (2 + i % 3));
        }
        auto el = std::make_shared<VlmScatterKDE>(name, makeScatterKDEData(x, y), ax0);
        el->create();
        w->addartist(ax0, el);
        return el;
    }
};

TEST_F(DensityScatterFigure, SettingsAppliedAreDrawnSavedAndReadBack)
{
    const struct {
        const char *what;
        std::function<void(SCEditer2 &)> edit;
    } cases[] = {
        {"marker and map",
         [](SCEditer2 &e) {
             e.mkstyle->setCurrentText("square");
             e.mksize->setValue(12);
             e.comboBox_cmap->setCurrentText("viridis");
             e.coloralpha->setValue(0.6);
         }},
        {"ticks and label",
         [](SCEditer2 &e) {
             e.barlocator->setCurrentText("MaxNLocator");
             e.barlocatorNum->setValue(3);
             e.barformatter->setCurrentText("PercentFormatter");
             e.barvmax->setValue(1);
             e.baryl->setText("Density");
             e.barticklength->setValue(7);
             e.barpos->setCurrentText("left");
         }},
        {"hidden bar", [](SCEditer2 &e) { e.barvis->setChecked(false); }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto el = made(QStringLiteral("sckde%1").arg(++n));
        for (const QString &k : kKeys) EXPECT_TRUE(el->plotparm().contains(k)) << k.toStdString();
        auto *d = openByDoubleClick(*w, "ax0", el->name());
        ASSERT_TRUE(d);
        auto *ed = qobject_cast<SCEditer2 *>(d->setwidget);
        ASSERT_TRUE(ed);
        c.edit(*ed);
        const Record shown = ed->readsetting();
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        EXPECT_EQ(el->plotparm(), shown);
        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmScatterKDE>(back, el->name());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->plotparm(), shown);
        auto *d2 = openByDoubleClick(**back, "ax0", el->name());
        ASSERT_TRUE(d2);
        EXPECT_EQ(qobject_cast<SCEditer2 *>(d2->setwidget)->readsetting(), shown);
        d2->reject();
    }
    // The tick choices reach the colour bar.
    auto el = std::dynamic_pointer_cast<VlmScatterKDE>(w->element("ax0", "sckde2"));
    ASSERT_TRUE(el && el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_major_locator()->class_name(), "MaxNLocator");
    EXPECT_EQ(el->colorbar()->long_axis()->get_major_formatter()->class_name(), "PercentFormatter");
}

// A colour map of one entry (the box goes down to 1, the colour map takes 2 and more)
// is refused: OK says why over the dialog and leaves it open with the edits, the
// element keeps its record; an edit it takes is then applied. OK used to close the
// dialog with the edits lost and only a log line.
TEST_F(DensityScatterFigure, ARefusedRecordIsSaidAndOkKeepsTheDialogOpen)
{
    auto el = made("sckde1");
    const Record before = el->plotparm();
    auto *d = openByDoubleClick(*w, "ax0", el->name());
    ASSERT_TRUE(d);
    QPointer<figureeditwidget::ArtistParmSetter> alive(d);
    auto *ed = qobject_cast<SCEditer2 *>(d->setwidget);
    ASSERT_TRUE(ed);
    // A bar and its pad that take the whole axes leave it no room.
    ed->barfraction->setValue(0.5);
    ed->barspacing->setValue(0.5);
    ed->mksize->setValue(9);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    QStringList said;
    for (auto *box : d->findChildren<QMessageBox *>())
        if (box->isVisible()) {
            said << box->text();
            box->close();
        }
    ASSERT_EQ(said.size(), 1);
    // Said once, with the refusal's own kind after it (no kind in front of the sentence).
    EXPECT_TRUE(said[0].startsWith("The settings were not applied: ")) << said[0].toStdString();
    EXPECT_EQ(said[0].count("The settings were not applied"), 1) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("room")) << said[0].toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(ed->barspacing->value(), 0.5);
    EXPECT_EQ(ed->mksize->value(), 9);
    EXPECT_EQ(el->plotparm(), before);

    ed->barspacing->setValue(0.05);
    const Record shown = ed->readsetting();
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    EXPECT_TRUE(d->findChildren<QMessageBox *>().isEmpty() || !d->findChildren<QMessageBox *>().first()->isVisible());
    EXPECT_EQ(el->plotparm(), shown);
    EXPECT_EQ(el->plotparm().at("pad"), Value(0.05));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// Boundaries out of order are refused by the normalisation when the record is applied
// (matplotlib builds the norm and fails at its first use, or maps every value to one
// end for boundaries that fall); in Chinese the refusal is said in Chinese.
TEST_F(DensityScatterFigure, BoundariesOutOfOrderAreRefusedInTheInterfacesLanguage)
{
    auto el = made("sckde1");
    const Record before = el->plotparm();
    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    QCoreApplication::installTranslator(&zh);
    struct Case { const char *boundaries, *said; };
    for (const Case &c : {Case{"3,1,2", "边界必须单调递增"}, Case{"3,2,1", "边界必须单调递增"},
                          Case{"1", "至少需要 2 个边界（1 个区间），但给出的是 [1.0]"}}) {
        SCOPED_TRACE(c.boundaries);
        auto *d = openByDoubleClick(*w, "ax0", el->name());
        ASSERT_TRUE(d);
        auto *ed = qobject_cast<SCEditer2 *>(d->setwidget);
        ASSERT_TRUE(ed);
        QTimer::singleShot(0, [c] {
            auto *chooser = qobject_cast<figureeditwidget::Uniformdrawnorm *>(QApplication::activeModalWidget());
            ASSERT_TRUE(chooser);
            chooser->comboBox_normype->setCurrentText("BoundaryNorm");
            chooser->ncolors->setValue(256);
            chooser->normrange->setText(QString::fromLatin1(c.boundaries));
            chooser->accept();
        });
        QTest::mouseClick(ed->colourmap->norm_pbt, Qt::LeftButton);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        QStringList said;
        for (auto *box : d->findChildren<QMessageBox *>())
            if (box->isVisible()) {
                said << box->text();
                box->close();
            }
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.said))) << said[0].toStdString();
        EXPECT_FALSE(said[0].contains("boundaries")) << said[0].toStdString();
        EXPECT_EQ(el->plotparm(), before);
        d->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::removeTranslator(&zh);
}

// The element keeps its normalisation as a shared record (drawn, given a record, read
// from a file), its editor holds that very record, and the file holds a plain record.
TEST_F(DensityScatterFigure, TheNormalisationIsHeldSharedAndTheEditorHoldsIt)
{
    auto el = made("sckde1");
    EXPECT_TRUE(el->plotparm().at("norm").isShared());
    auto *d = openByDoubleClick(*w, "ax0", el->name());
    ASSERT_TRUE(d);
    auto *ed = qobject_cast<SCEditer2 *>(d->setwidget);
    ASSERT_TRUE(ed);
    EXPECT_TRUE(Value::sameObject(ed->colourmap->normparm.object(), el->plotparm().at("norm")));
    EXPECT_TRUE(Value::sameObject(ed->readsetting().at("norm"), el->plotparm().at("norm")));
    d->reject();

    const Record norm{{"normtype", "Normalize"}, {"value", Record{{"vmin", 0.2}, {"vmax", 0.8}}}};
    Record given = el->plotparm();
    given.insert("norm", norm);   // a plain record
    ASSERT_TRUE(el->parmsetter(given));
    EXPECT_TRUE(el->plotparm().at("norm").isShared());
    EXPECT_EQ(el->plotparm().at("norm"), Value(norm));

    const QString path = dir.file("sckde_norm.h5");
    {
        h5::File hf = h5::File::create(path);
        el->save(hf, hf.root().createGroup("el"));
    }
    const h5::File hf = h5::File::open(path);
    const Record info = hf.root().group("el").attrs().readValue("artistinfo").toRecord();
    EXPECT_FALSE(info.at("plotparm").toRecord().at("norm").isShared());
    EXPECT_EQ(info.at("plotparm").toRecord().at("norm"), Value(norm));
    auto back = std::make_shared<VlmScatterKDE>();
    back->load(ax1, hf, hf.root().group("el"));
    EXPECT_TRUE(back->loadrefusal().isEmpty()) << back->loadrefusal().toStdString();
    EXPECT_TRUE(back->plotparm().at("norm").isShared());
    EXPECT_EQ(back->plotparm(), el->plotparm());
}

TEST_F(DensityScatterFigure, ANarrowStoredRecordOpensAsDrawnAndGrowsTheOtherKeys)
{
    auto el = made("sckde1");
    Record narrow;
    for (const char *k : {"s", "cmap", "marker", "norm", "alpha", "ishc", "location", "pad", "fraction", "aspect", "clim",
                          "legend", "ylabel", "fontsize_yl", "fontcolor_yl", "blloc", "barvis", "fontsize_ytl", "color_ytl"})
        narrow.insert(k, el->plotparm().at(k));
    narrow.insert("ylabel", "Density");
    narrow.insert("fontsize_ytl", 8.0);
    for (bool bar : {true, false}) {
        SCOPED_TRACE(bar);
        narrow.insert("barvis", bar);
        ASSERT_TRUE(el->parmsetter(narrow));
        EXPECT_EQ(el->plotparm(), narrow);
        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmScatterKDE>(back, "sckde1");
        ASSERT_TRUE(again);
        const Record p = again->plotparm();
        for (const auto &[k, v] : narrow) EXPECT_EQ(p.at(k), v) << k.toStdString();
        for (const QString &k : kKeys) EXPECT_TRUE(p.contains(k)) << k.toStdString();
        EXPECT_EQ(bool(again->colorbar()), bar);
        if (bar) {
            EXPECT_EQ(again->colorbar()->long_axis()->get_label()->get_text(), "Density");
        }
        auto *d = openByDoubleClick(**back, "ax0", "sckde1");
        ASSERT_TRUE(d);
        EXPECT_TRUE(qobject_cast<SCEditer2 *>(d->setwidget));
        d->reject();
    }
}

TEST_F(DensityScatterFigure, AppliedToAllReachesTheOtherDensityScattersOfTheFigureOptions)
{
    made("sckde1");
    made("sckde2");
    figureeditwidget::FigureParamEditer d(nullptr, w->figureoptions());
    auto *one = qobject_cast<SCEditer2 *>(d.artistEditor("sckde1"));
    auto *two = qobject_cast<SCEditer2 *>(d.artistEditor("sckde2"));
    ASSERT_TRUE(one && two);
    one->mksize->setValue(9);
    one->barlocator->setCurrentText("LogLocator");
    QTest::mouseClick(one->pbt_applytoall, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(two->mksize->value(), 9);
    EXPECT_EQ(two->barformatter->count(), 3);
    EXPECT_TRUE(two->barlocatorBase->isEnabled());
}

// A density scatter's record that the figure options hand over and the drawing refuses
// is said with the drawing's reason, as its own settings dialog says it; the options stay
// open and nothing changes (the reason went to the log only, and the box said no more
// than that the settings were refused).
TEST_F(DensityScatterFigure, ARecordTheFigureOptionsHandOverAndTheDrawingRefusesSaysWhy)
{
    const struct {
        const char *what;
        std::function<void(SCEditer2 &)> edit;
        const char *said;
    } cases[] = {
        {"colour limits the wrong way round",
         [](SCEditer2 &e) {
             e.colourmap->clim_min->setValue(5);
             e.colourmap->clim_max->setValue(-5);
         },
         "minvalue must be less than or equal to maxvalue"},
        {"a bar label that cannot be drawn", [](SCEditer2 &e) { e.baryl->setText("$x^$"); }, "cannot be drawn"},
        {"a locator the bar cannot use", [](SCEditer2 &e) { e.barlocator->setCurrentText("SymmetricalLogLocator"); },
         "linthresh"},
    };
    auto el = made("sckde1");
    const Record held = el->plotparm();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        figureeditwidget::FigureParamEditer d(&*w);
        d.show();
        auto *e = qobject_cast<SCEditer2 *>(d.artistEditor("sckde1"));
        ASSERT_TRUE(e);
        c.edit(*e);
        QTest::mouseClick(d.bt_ok, Qt::LeftButton);
        QString said;
        for (QMessageBox *b : d.findChildren<QMessageBox *>())
            if (b->isVisible()) {
                said = b->text();
                b->close();
            }
        EXPECT_TRUE(said.contains("sckde1")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(el->plotparm(), held);
        d.reject();
    }
}

// A colour-bar tick count of 0 where the locator needs one (MaxNLocator's intervals,
// LogLocator's ticks; the box goes down to 0) is refused in words, in the interface's
// language, before anything is applied, from the element's dialog (OK and Apply), its
// "Applied to all" and the figure options, for each of the four colour-bar editors; the
// dialog keeps its edits and the element its record. Other counts and LinearLocator's 0
// (no ticks) are taken.
TEST_F(DensityScatterFigure, AColourBarTickCountOf0IsRefusedInWordsBeforeAnythingIsApplied)
{
    std::vector<VlmArtistPtr> els;
    const auto add = [&](auto el) {
        el->create();
        w->addartist(ax0, el);
        els.push_back(el);
    };
    els.push_back(made("sckde1"));
    VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    MeshSheet sheet;
    sheet.columns = {{0, 10, 20}, {1, 5, 6}, {2, 7, 3}};
    sheet.letters = QStringList{"A", "B", "C"};
    sheet.names = QStringList{"t", "p1", "p2"};
    sheet.rows.values = {0, 1, 2};
    add(std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet, ax0));
    VlmColormesh::askInitparm() = nullptr;
    Matrix z(5, std::vector<double>(6));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) z[r][c] = 1 + r * r + 0.5 * c;
    add(std::make_shared<VlmContour>(QStringLiteral("qcs1"), z, ax0));
    add(std::make_shared<VlmHist2d>(QStringLiteral("histmesh1"), std::vector<double>{0, 0.5, 1, 1, 2},
                                              std::vector<double>{0, 1, 1, 2, 2}, ax0));
    const auto said = [](QWidget *over) {
        QStringList out;
        for (QMessageBox *b : over->findChildren<QMessageBox *>())
            if (b->isVisible()) {
                out << b->text();
                b->close();
            }
        return out;
    };
    const auto edit = [](QWidget *editor, const QString &locator, int count) {
        auto *box = editor->findChild<QComboBox *>("barlocator");
        auto *num = editor->findChild<QSpinBox *>("barlocatorNum");
        EXPECT_TRUE(box && num);
        if (!box || !num) return;
        box->setCurrentText(locator);
        num->setFocus();
        num->selectAll();
        QTest::keyClicks(num, QString::number(count));
        QTest::keyClick(num, Qt::Key_Tab);
        EXPECT_EQ(num->value(), count);
    };
    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    const struct {
        const char *locator;
        int count;
        bool chinese;
        const char *words;   // empty: taken
    } cases[] = {
        {"MaxNLocator", 0, false, "The colour bar's ticks need a count of at least 1: \"MaxNLocator\" cannot place ticks with 0"},
        {"LogLocator", 0, false, "The colour bar's ticks need a count of at least 1: \"LogLocator\" cannot place ticks with 0"},
        {"MaxNLocator", 0, true, "色条的刻度数至少为 1：“MaxNLocator”无法以 0 放置刻度"},
        // A symmetric log locator needs a linear range the colour-bar settings never
        // hold: said in words, where the drawing's refusal spoke of a "transform".
        {"SymmetricalLogLocator", 3, false, "The colour bar's ticks cannot be placed by \"SymmetricalLogLocator\": it needs a linear range around 0 (linthresh)"},
        {"SymmetricalLogLocator", 4, true, "色条的刻度无法由“SymmetricalLogLocator”放置"},
        {"MaxNLocator", 1, false, ""},
        {"LogLocator", 3, false, ""},
        {"LinearLocator", 0, false, ""},
    };
    for (const auto &el : els)
        for (const auto &c : cases) {
            SCOPED_TRACE(el->name().toStdString() + ": " + c.locator + " " + std::to_string(c.count) + (c.chinese ? " zh" : ""));
            if (c.chinese) QCoreApplication::installTranslator(&zh);
            const Record held = el->plotparm();
            // The element's own dialog: Apply, then OK.
            auto *d = openByDoubleClick(*w, "ax0", el->name());
            ASSERT_TRUE(d);
            QPointer<figureeditwidget::ArtistParmSetter> alive(d);
            edit(d->setwidget, c.locator, c.count);
            auto *legend = d->setwidget->findChild<QLineEdit *>(el->name() == "sckde1"      ? "sclabeledit"
                                                                 : el->name() == "histmesh1" ? "hist2dlabeledit"
                                                                                             : "pcmlabeledit");
            ASSERT_TRUE(legend);
            legend->setText("edited");
            for (QPushButton *button : {d->bt_apply, d->bt_ok}) {
                if (!alive) break;
                QTest::mouseClick(button, Qt::LeftButton);
                const QStringList s = said(d);
                if (*c.words) {
                    ASSERT_EQ(s.size(), 1);
                    EXPECT_TRUE(s[0].contains(QString::fromUtf8(c.words))) << s[0].toStdString();
                    EXPECT_FALSE(s[0].contains("nbins") || s[0].contains("numticks")) << s[0].toStdString();
                    EXPECT_TRUE(d->isVisible());
                    EXPECT_EQ(legend->text(), "edited");
                    EXPECT_EQ(d->setwidget->findChild<QSpinBox *>("barlocatorNum")->value(), c.count);
                    EXPECT_EQ(el->plotparm(), held);
                } else {
                    EXPECT_TRUE(s.isEmpty()) << s.join('|').toStdString();
                    EXPECT_EQ(el->plotparm().at("ylocator"), Value(c.locator));
                }
            }
            if (alive) d->reject();
            if (*c.words) {
                // "Applied to all" of the editors that have it hands nothing on.
                d = openByDoubleClick(*w, "ax0", el->name());
                ASSERT_TRUE(d);
                edit(d->setwidget, c.locator, c.count);
                if (auto *all = d->setwidget->findChild<QPushButton *>("pbt_applytoall")) {
                    QSignalSpy spy(d->setwidget, &figureeditwidget::ArtistEditor::applyall);
                    QTest::mouseClick(all, Qt::LeftButton);
                    const QStringList s = said(d->setwidget);
                    ASSERT_EQ(s.size(), 1);
                    EXPECT_TRUE(s[0].contains(QString::fromUtf8(c.words))) << s[0].toStdString();
                    EXPECT_EQ(spy.count(), 0);
                }
                d->reject();
                // The figure options name the element.
                figureeditwidget::FigureParamEditer o(&*w);
                o.show();
                QWidget *e = o.artistEditor(el->name());
                ASSERT_TRUE(e);
                edit(e, c.locator, c.count);
                QTest::mouseClick(o.bt_ok, Qt::LeftButton);
                const QStringList s = said(&o);
                ASSERT_EQ(s.size(), 1);
                EXPECT_TRUE(s[0].startsWith(el->name() + ": ")) << s[0].toStdString();
                EXPECT_TRUE(s[0].contains(QString::fromUtf8(c.words))) << s[0].toStdString();
                EXPECT_TRUE(o.isVisible());
                EXPECT_EQ(el->plotparm(), held);
                o.reject();
            }
            EXPECT_NO_THROW(w->fig()->render_image());
            if (c.chinese) QCoreApplication::removeTranslator(&zh);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

TEST_F(DensityScatterFigure, ALogNormalisationOfDensitiesFromZeroIsRefusedAndSaysWhy)
{
    auto el = made("sckde1");
    const Record held = el->plotparm();
    Record log = held;
    log.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{{"vmax", 1.0}, {"vmin", Value()}}}});
    LogLines lines;
    EXPECT_FALSE(el->parmsetter(log));
    EXPECT_TRUE(lines.contains("A logarithmic normalisation needs values above 0"));
    EXPECT_EQ(el->plotparm(), held);
}

} // namespace
} // namespace velmora::vlmfig::test
