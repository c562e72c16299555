// The histogram editor on its form: bins by rule or count with the bin width shown,
// the gap ratio in tenths, hatches, lists that keep their entry, the twelve keys, the
// form's rows and texts, and a table of settings applied through the dialog, drawn,
// kept by the figure file and read back unchanged by the reopened element's editor.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"

#include "core/errors.h"
#include "plot/patches.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::HistoEditor;

// Equal and of the same kind (a count stays an integer, a ratio a real).
bool same(const Value &a, const Value &b) { return a.type() == b.type() && a == b; }

Record histRecord(const Value &bins, const List &range = {0.0, 10.0})
{
    return Record{{"bins", bins},           {"density", true},          {"histtype", "barstacked"},
                  {"facecolor", "#1f77b4ff"}, {"edgecolor", "#ff0000ff"}, {"linewidth", 0.2},
                  {"rwidth", 1},            {"orientation", "vertical"}, {"hatch", Value()},
                  {"label", "hist0"},       {"range", range}};
}

TEST(HistoEditor, BinsByRuleOrCountAndTheBinWidthShown)
{
    const struct {
        Value bins;
        bool rule;
        double width;
    } cases[] = {{"sqrt", true, -1.0}, {100, false, 0.1}, {"sturges", true, -1.0}, {4, false, 2.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bins.repr().toStdString());
        HistoEditor ed(histRecord(c.bins));
        ed.writesetting();
        EXPECT_EQ(ed.bincheck->isChecked(), c.rule);
        if (c.rule) EXPECT_EQ(ed.binstg->currentText(), c.bins.toString());
        else EXPECT_EQ(ed.binnum->value(), c.bins.toInt());
        EXPECT_DOUBLE_EQ(ed.binwidth->value(), c.width);
        EXPECT_TRUE(same(ed.readsetting().at("bins"), c.bins));
    }
    // Unchecking "Auto" shows the width of the count over the range at once.
    HistoEditor ed(histRecord("sqrt"));
    ed.writesetting();
    ed.binnum->setValue(5);
    EXPECT_EQ(ed.binwidth->value(), -1.0);
    ed.bincheck->setChecked(false);
    EXPECT_DOUBLE_EQ(ed.binwidth->value(), 2.0);
    EXPECT_EQ(ed.readsetting().at("bins"), Value(5));
    ed.bincheck->setChecked(true);
    EXPECT_EQ(ed.binwidth->value(), -1.0);
}

TEST(HistoEditor, GapRatioHatchListsAndTheTwelveKeys)
{
    // Stored rwidth -> slider position -> read back.
    const std::tuple<Value, int, double> widths[] = {{1, 10, 1.0}, {0.8, 8, 0.8}, {1.5, 10, 1.0}, {0, 0, 0.0}};
    for (const auto &[stored, position, back] : widths) {
        Record r = histRecord(10);
        r.insert("rwidth", stored);
        HistoEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.rwSlider->value(), position);
        EXPECT_TRUE(same(ed.readsetting().at("rwidth"), back)) << stored.repr().toStdString();
    }
    EXPECT_EQ(HistoEditor::hatchstyle().size(), 21u);
    Record r = histRecord(10);
    r.insert("hatch", "x*");
    r.insert("histtype", "wiggly");
    r.insert("orientation", "horizontal");
    r.insert("extra", 1);
    HistoEditor ed(r);
    ed.writesetting();
    EXPECT_EQ(ed.comboBox->currentIndex(), 16);
    EXPECT_EQ(ed.histtype->currentText(), "bar");   // a type the list lacks leaves it
    const Record back = ed.readsetting();
    EXPECT_EQ(back.keys(), (QStringList{"bins", "range", "density", "histtype", "facecolor", "edgecolor", "linewidth",
                                        "label", "stacked", "hatch", "orientation", "rwidth"}));
    EXPECT_EQ(back.at("hatch"), Value("x*"));
    EXPECT_EQ(back.at("histtype"), Value("bar"));
    EXPECT_EQ(back.at("stacked"), Value(false));
    EXPECT_EQ(back.at("orientation"), Value("horizontal"));
    EXPECT_TRUE(ed.readsetting().identical(back));
    // No hatch is the empty first entry and comes back as the empty text.
    HistoEditor plain(histRecord(10));
    plain.writesetting();
    EXPECT_EQ(plain.comboBox->currentIndex(), 0);
    EXPECT_EQ(plain.readsetting().at("hatch"), Value(QString()));
}

// Answers every text with "context|text", as a catalogue would give a foreign word.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

TEST(HistoEditor, TranslatedListsStillStoreTheRuleTypeAndOrientation)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    {
        Record r = histRecord("sturges");
        r.insert("orientation", "horizontal");
        HistoEditor ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.binstg->currentText(), "HistoEditorForm|sturges");
        EXPECT_EQ(ed.histtype->currentText(), "HistoEditorForm|barstacked");
        EXPECT_EQ(ed.comboBox_fs->currentText(), "HistoEditorForm|horizontal");
        const Record back = ed.readsetting();
        EXPECT_EQ(back.at("bins"), Value("sturges"));
        EXPECT_EQ(back.at("histtype"), Value("barstacked"));
        EXPECT_EQ(back.at("orientation"), Value("horizontal"));
        ed.histtype->setCurrentIndex(3);
        EXPECT_EQ(ed.readsetting().at("histtype"), Value("stepfilled"));
    }
    QCoreApplication::removeTranslator(&marking);
}

TEST(HistoEditor, RangesEdgesAndRefusedRecords)
{
    // A range left as shown comes back exactly; an edited one as the box shows it.
    HistoEditor ed(histRecord(10, {1.23456, 7.0}));
    ed.writesetting();
    EXPECT_EQ(ed.binmin->text(), "1.235");
    EXPECT_EQ(ed.readsetting().at("range"), Value(List{1.23456, 7.0}));
    ed.binmax->setValue(8.5);
    EXPECT_EQ(ed.readsetting().at("range"), Value(List{1.23456, 8.5}));
    ed.binmax->setValue(1.0);
    EXPECT_DOUBLE_EQ(ed.binwidth->value(), (1.0 - 1.235) / 10);
    EXPECT_THROW(ed.readsetting(), ValueError);

    // Stored edges are kept while the count and the range are left as shown; an edited
    // count gives a count.
    const List edges{0.5, 1.0, 2.0, 4.0};
    HistoEditor logged(histRecord(edges, {0.5, 4.0}));
    logged.writesetting();
    EXPECT_FALSE(logged.findChild<QCheckBox *>("logbins"));   // no spacing box
    EXPECT_EQ(logged.binnum->value(), 3);
    EXPECT_EQ(logged.readsetting().at("bins"), Value(edges));
    logged.binnum->setValue(2);
    EXPECT_EQ(logged.readsetting().at("bins"), Value(2));

    // A missing key stops the filling there, the range and the bar width included.
    for (const char *key : {"linewidth", "range", "rwidth"}) {
        SCOPED_TRACE(key);
        Record missing = histRecord(10);
        missing.remove(key);
        HistoEditor partial(missing);
        EXPECT_THROW(partial.writesetting(), KeyError);
        EXPECT_EQ(partial.binnum->value(), 10);   // filled before the missing key
    }
}

TEST(HistoEditor, TheRangeBoxesTakeTheWholeRangeOfTheData)
{
    for (const double end : {1e300, 1.7e308}) {
        HistoEditor ed(histRecord(10, {-end, end}));
        ed.writesetting();
        EXPECT_EQ(ed.binmin->value(), -end);
        EXPECT_EQ(ed.binmax->value(), end);
        // Moved by the user, the ends are read as the boxes show them.
        ed.binmin->setValue(-end / 2);
        EXPECT_EQ(ed.readsetting().at("range"), Value(List{-end / 2, end}));
        EXPECT_TRUE(std::isfinite(ed.binwidth->value()));
    }
}

TEST(HistoEditor, TheFormRowsAndTexts)
{
    HistoEditor ed(histRecord(10));
    EXPECT_EQ(ed.objectName(), "HistoEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 435));
    EXPECT_EQ(ed.maximumSize(), QSize(450, 469));
    EXPECT_EQ(ed.formLayout->itemAt(6, QFormLayout::FieldRole)->widget(), ed.egcolor);
    EXPECT_EQ(ed.formLayout->itemAt(7, QFormLayout::FieldRole)->widget(), ed.fccolor);
    EXPECT_EQ(ed.formLayout->itemAt(13, QFormLayout::SpanningRole)->widget(), ed.pbt_applytoall);
    EXPECT_EQ(ed.formLayout->itemAt(1, QFormLayout::FieldRole)->layout(), ed.gridLayout);
    EXPECT_EQ(ed.formLayout->itemAt(2, QFormLayout::FieldRole)->layout(), ed.gridLayout_3);
    EXPECT_EQ(ed.formLayout->itemAt(3, QFormLayout::FieldRole)->layout(), ed.gridLayout_2);
    EXPECT_EQ(ed.pbt_applytoall->text(), "Applied to all hist");
    EXPECT_EQ(ed.label->text(), "legend");
    EXPECT_EQ(ed.label_14->text(), "gapRatio");
    EXPECT_TRUE(ed.label_2->font().bold());
    EXPECT_TRUE(ed.binwidth->isReadOnly());
    QStringList rules;
    for (int i = 0; i < ed.binstg->count(); ++i) rules << ed.binstg->itemText(i);
    EXPECT_EQ(rules, (QStringList{"auto", "fd", "doane", "scott", "stone", "rice", "sturges", "sqrt"}));
    EXPECT_EQ(ed.histtype->count(), 4);
    EXPECT_EQ(ed.comboBox_fs->count(), 2);
    EXPECT_EQ(ed.binnum->minimum(), 1);
    EXPECT_EQ(ed.binnum->maximum(), 5000);

    std::vector<Record> sent;
    QObject::connect(&ed, &figureeditwidget::ArtistEditor::applyall, [&](const QString &, const Record &p) { sent.push_back(p); });
    ed.writesetting();
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].identical(ed.readsetting()));
}

TEST_F(DistFigure, HistogramSettingsAppliedAreDrawnSavedAndReadBack)
{
    const std::vector<double> x{0.5, 1.5, 2.25, 2.5, 3.1, 3.9, 4.2, 6.0};
    struct Case {
        const char *what;
        std::function<void(HistoEditor &)> edit;
        std::function<void(const VlmHistPatch &)> drawn;
    };
    const Case cases[] = {
        {"count over a new range",
         [](HistoEditor &e) {
             e.bincheck->setChecked(false);
             e.binnum->setValue(4);
             e.binmin->setValue(0);
             e.binmax->setValue(8);
         },
         [](const VlmHistPatch &h) { EXPECT_EQ(h.bins(), (std::vector<double>{0, 2, 4, 6, 8})); }},
        {"rule, type, hatch and gap",
         [](HistoEditor &e) {
             e.binstg->setCurrentText("sturges");
             e.histtype->setCurrentText("step");
             e.comboBox->setCurrentText("/o");
             e.rwSlider->setValue(5);
             e.density->setChecked(false);
         },
         [](const VlmHistPatch &h) { EXPECT_EQ(h.bins().size(), 5u); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto hist = std::make_shared<VlmHistPatch>(QStringLiteral("hist_%1").arg(c.what[0]), x, ax0, "Depth", "pA");
        hist->create();
        w->addartist(ax0, hist);
        auto *d = openByDoubleClick(*w, "ax0", hist->name());
        ASSERT_TRUE(d);
        auto *he = qobject_cast<HistoEditor *>(d->setwidget);
        ASSERT_TRUE(he);
        c.edit(*he);
        const Record shown = he->readsetting();
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
        c.drawn(*hist);
        EXPECT_TRUE(same(hist->plotparm().at("bins"), shown.at("bins")));
        std::unique_ptr<WindowGuard> back;
        auto loaded = reopened<VlmHistPatch>(back, hist->name());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->bins(), hist->bins());
        auto *d2 = openByDoubleClick(**back, "ax0", hist->name());
        ASSERT_TRUE(d2);
        EXPECT_TRUE(qobject_cast<HistoEditor *>(d2->setwidget)->readsetting().identical(shown));
        d2->reject();
    }
}

// "Applied to all hist" with a range that ends before it starts says so in a warning
// box and hands nothing on; the click used to end the program.
TEST_F(DistFigure, ApplyToAllOfARangeTheEditorRefusesIsSaidAndSendsNothing)
{
    auto hist = std::make_shared<VlmHistPatch>("hist0", std::vector<double>{1, 2, 2, 3}, ax0, "Depth", "pA");
    hist->create();
    w->addartist(ax0, hist);
    const Record held = hist->plotparm();
    auto *d = openByDoubleClick(*w, "ax0", "hist0");
    ASSERT_TRUE(d);
    auto *he = qobject_cast<HistoEditor *>(d->setwidget);
    ASSERT_TRUE(he);
    he->binmin->setValue(5);
    he->binmax->setValue(1);
    QSignalSpy sent(he, &figureeditwidget::ArtistEditor::applyall);
    EXPECT_NO_THROW(QTest::mouseClick(he->pbt_applytoall, Qt::LeftButton));
    EXPECT_EQ(sent.count(), 0);
    QMessageBox *box = nullptr;
    for (QMessageBox *b : d->findChildren<QMessageBox *>())
        if (b->isVisible()) box = b;
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains("The end of the range must be larger than its start.")) << box->text().toStdString();
    box->close();
    EXPECT_TRUE(hist->plotparm().identical(held));
    he->binmax->setValue(9);
    QTest::mouseClick(he->pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(1).value<Record>().at("range"), Value(List{5.0, 9.0}));
    d->reject();
}

// A range whose two ends are equal is counted as NumPy counts it, over a unit span round
// them (numpy.histogram([1, 2, 2, 3, 3, 3], bins=4, range=(2, 2)) gives the edges 1.5,
// 1.75, 2, 2.25, 2.5 and the counts 0, 0, 2, 0), and comes back as typed; the editor
// refused it as a range that ends before it starts.
TEST_F(DistFigure, AHistogramRangeOfEqualEndsIsCountedRoundThem)
{
    auto hist = std::make_shared<VlmHistPatch>("hist0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax0, "Depth", "pA");
    hist->create();
    w->addartist(ax0, hist);
    auto *d = openByDoubleClick(*w, "ax0", "hist0");
    ASSERT_TRUE(d);
    auto *he = qobject_cast<HistoEditor *>(d->setwidget);
    ASSERT_TRUE(he);
    he->bincheck->setChecked(false);
    he->binnum->setValue(4);
    he->density->setChecked(false);
    he->binmin->setValue(2);
    he->binmax->setValue(2);
    QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    for (QMessageBox *b : d->findChildren<QMessageBox *>())
        EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
    EXPECT_EQ(hist->plotparm().at("range"), Value(List{2.0, 2.0}));
    EXPECT_EQ(hist->bins(), (std::vector<double>{1.5, 1.75, 2.0, 2.25, 2.5}));
    EXPECT_EQ(hist->heights(), (std::vector<double>{0, 0, 2, 0}));
    auto *again = openByDoubleClick(*w, "ax0", "hist0");
    ASSERT_TRUE(again);
    EXPECT_EQ(qobject_cast<HistoEditor *>(again->setwidget)->readsetting().at("range"), Value(List{2.0, 2.0}));
    again->reject();
}

// A bar width that is no number, or a fill pattern that is no text, as a hand-edited
// figure file may hold them, is refused whole: the bars keep their width and pattern
// and the record stays the one drawn.
TEST_F(DistFigure, AHistogramRefusesABarWidthOrPatternItCannotDraw)
{
    auto hist = std::make_shared<VlmHistPatch>("hist0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax0, "Depth", "pA");
    hist->create();
    w->addartist(ax0, hist);
    Record half = hist->plotparm();
    half.insert("bins", 2);
    half.insert("rwidth", 0.5);
    ASSERT_TRUE(hist->parmsetter(half));
    const auto widths = [this] {
        std::vector<double> out;
        for (plot::Patch *p : ax0->get_patches())
            if (auto *r = dynamic_cast<plot::Rectangle *>(p)) out.push_back(r->get_width());
        return out;
    };
    ASSERT_EQ(widths(), (std::vector<double>{0.5, 0.5}));
    const std::pair<const char *, Value> bad[] = {
        {"rwidth", "wide"}, {"rwidth", "0.5"}, {"rwidth", std::nan("")}, {"rwidth", List{0.5}}, {"hatch", 5}, {"hatch", List{"/"}},
    };
    for (const auto &[key, value] : bad) {
        SCOPED_TRACE(std::string(key) + " " + value.repr().toStdString());
        Record r = half;
        r.insert(key, value);
        EXPECT_FALSE(hist->parmsetter(r));
        EXPECT_TRUE(hist->plotparm().identical(half));
        EXPECT_EQ(widths(), (std::vector<double>{0.5, 0.5}));
    }
}

} // namespace
} // namespace velmora::vlmfig::test
