// The listed colour picker: its fill from the given colours, the lists it makes from
// the given colours and from colour maps (segmented and listed), the opacity, the
// preview strip and the result.
#include "pickertest.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawListedColour.h"

#include "core/errors.h"
#include "plot/figure.h"

#include <QTest>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::test;

namespace {

List colours(const QStringList &texts) { return List(texts.begin(), texts.end()); }

// Four colours listed twice. A picker that dropped duplicates would count four, not eight.
const List kEight = colours({"#1f77b4ff", "#ff7f0eff", "#2ca02cff", "#d62728ff", "#1f77b4ff", "#ff7f0eff",
                             "#2ca02cff", "#d62728ff"});

// Which radio button listOf clicks: radioButton for Start, radioButton_2 for Evenly and
// radioButton_3 for End.
enum Mode { Start, Evenly, End };

// Sets the picker's controls as a user would and returns the list it then makes. The picker keeps
// its state between calls, so a call without a segment count works with the number left by the one
// before.
QStringList listOf(MplListColor &d, const QString &source, Mode mode, int segments = -1)
{
    // The source is found by the entry's data, not its text, because the text of "fromFig" changes
    // with the interface language while the data does not.
    d.comboBox_cmap->setCurrentIndex(d.comboBox_cmap->findData(source));
    (mode == Start ? d.radioButton : mode == End ? d.radioButton_3 : d.radioButton_2)->click();
    if (segments > 0) d.spinBox_lut->setValue(segments);
    return d.colorlist();
}

QStringList reversed(QStringList l)
{
    std::reverse(l.begin(), l.end());
    return l;
}

} // namespace

TEST(ListedColourPicker, FillsItsControlsFromTheGivenColours)
{
    struct Case { QString first; int count; int alpha; };
    // The starting opacity is the first colour's alpha as a whole percentage: hex 80 is 128, and
    // 128 / 255 is about 50. Colours without an alpha count as 100. The last case asks for 300
    // colours, more than the form's limit of 256, so the picker has to raise that limit.
    for (const Case &c : {Case{"#1f77b4ff", 8, 100}, Case{"red", 1, 100}, Case{"#1f77b4", 3, 100},
                          Case{"#00000000", 2, 0}, Case{"#1f77b480", 2, 50}, Case{"#ffffff", 300, 100}}) {
        SCOPED_TRACE(c.first.toStdString());
        // The remaining entries are opaque "C1", so an opacity of 0 or 50 can come from the first
        // entry alone.
        List given(size_t(c.count), Value("C1"));
        given[0] = c.first;
        MplListColor d(nullptr, given);
        EXPECT_EQ(d.lineEdit->text(), QString::number(c.count));
        EXPECT_EQ(d.spinBox_lut->value(), c.count);
        // The number of segments cannot go below the number of colours, since that many entries
        // have to be taken from the map.
        EXPECT_EQ(d.spinBox_lut->minimum(), c.count);
        EXPECT_EQ(d.slider_alpha->value(), c.alpha);
        EXPECT_EQ(d.label_alpha->text(), QString::number(c.alpha));
        EXPECT_EQ(d.gradient.cols, c.count);
        EXPECT_TRUE(d.radioButton_2->isChecked());
    }
}

TEST(ListedColourPicker, ListsTheColourMapsAfterTheGivenColoursIgnoringCase)
{
    MplListColor d(nullptr, kEight);
    EXPECT_EQ(d.comboBox_cmap->currentIndex(), 0);
    EXPECT_EQ(d.comboBox_cmap->itemData(0).toString(), u"fromFig");
    EXPECT_TRUE(d.comboBox_cmap->itemIcon(0).isNull());
    QStringList names;
    for (int i = 1; i < d.comboBox_cmap->count(); ++i) {
        names << d.comboBox_cmap->itemText(i);
        // Text and data agree for the colour maps.
        EXPECT_EQ(d.comboBox_cmap->itemData(i).toString(), names.last());
        EXPECT_FALSE(d.comboBox_cmap->itemIcon(i).isNull()) << names.last().toStdString();
    }
    EXPECT_EQ(names.size(), plot::colormap_names().size());
    // Names are compared in upper case, which also decides where the underscore falls: "G" sorts
    // before "_", but "_" sorts before "g". Comparing in lower case would therefore give another
    // order.
    for (int i = 1; i < names.size(); ++i) EXPECT_LE(names[i - 1].toUpper(), names[i].toUpper());
    // A reversed map follows every longer name that continues its own.
    EXPECT_GT(names.indexOf("PuBu_r"), names.indexOf("PuBuGn_r"));
    EXPECT_GT(names.indexOf("PuBuGn"), names.indexOf("PuBu"));
    // A sort that minds case would put "afmhot" behind all names with a capital. Here it stands
    // between "Accent" and "Blues".
    EXPECT_GT(names.indexOf("afmhot"), names.indexOf("Accent"));
    EXPECT_LT(names.indexOf("afmhot"), names.indexOf("Blues"));
}

TEST(ListedColourPicker, RefusesAnEmptyListOrAnEntryThatIsNoColour)
{
    // An empty list has no first colour to take the opacity from.
    EXPECT_THROW(MplListColor(nullptr, List{}), IndexError);
    // The bad entry is second, so the check has to reach beyond the first colour.
    EXPECT_THROW(MplListColor(nullptr, List{"red", "no colour"}), ValueError);
}

TEST(ListedColourPicker, GivenColoursComeBackInTheirOrderOrReversedWithTheSlidersOpacity)
{
    // A name, a hex text and a list of fractions are all accepted. The second colour's own alpha
    // of 80 does not survive: the slider, set to 100 by the opaque "red", gives one opacity to the
    // whole list.
    MplListColor d(nullptr, List{"red", "#00ff0080", List{0.0, 0.0, 1.0}});
    const QStringList given{"#ff0000ff", "#00ff00ff", "#0000ffff"};
    EXPECT_EQ(listOf(d, "fromFig", Evenly), given);
    // For the given colours the segment count makes no difference.
    EXPECT_EQ(listOf(d, "fromFig", Start, 100), given);
    EXPECT_EQ(listOf(d, "fromFig", End), reversed(given));
    d.slider_alpha->setValue(50);
    EXPECT_EQ(d.label_alpha->text(), u"50");
    // Half of 255 is 127.5, which is rounded up to 128, or 80 in hex.
    EXPECT_EQ(listOf(d, "fromFig", Start), (QStringList{"#ff000080", "#00ff0080", "#0000ff80"}));
    d.slider_alpha->setValue(0);
    for (const QString &c : d.colorlist()) EXPECT_TRUE(c.endsWith(u"00")) << c.toStdString();
    // The picker works on a list of its own making, and the colours it was given stay in their
    // original notation.
    EXPECT_TRUE(d.listcolor == (List{"red", "#00ff0080", List{0.0, 0.0, 1.0}}));
}

TEST(ListedColourPicker, TakesASegmentedMapFromItsStartItsEndOrEvenly)
{
    MplListColor d(nullptr, List(4, Value("k")));
    // gray runs evenly from black to white: entry i of L lies at i / (L - 1).
    const QStringList even{"#000000ff", "#555555ff", "#aaaaaaff", "#ffffffff"};
    EXPECT_EQ(listOf(d, "gray", Evenly), even);
    EXPECT_EQ(listOf(d, "gray", Start, 4), even);
    EXPECT_EQ(listOf(d, "gray", End, 4), reversed(even));
    // With ten entries the first four lie at 0, 1/9, 2/9 and 3/9. For the second, 255 / 9 is 28.3,
    // rounded to 28, or 1c in hex. From End walks back from white in the same steps, so its second
    // is 226.7, rounded to 227, or e3.
    EXPECT_EQ(listOf(d, "gray", Start, 10), (QStringList{"#000000ff", "#1c1c1cff", "#393939ff", "#555555ff"}));
    EXPECT_EQ(listOf(d, "gray", End, 10), (QStringList{"#ffffffff", "#e3e3e3ff", "#c6c6c6ff", "#aaaaaaff"}));
    EXPECT_EQ(listOf(d, "gray", Evenly, 10), even);   // the segment count changes nothing here
}

TEST(ListedColourPicker, TakesAListedMapsOwnColoursOrItsResampling)
{
    MplListColor d(nullptr, List(4, Value("k")));
    EXPECT_EQ(listOf(d, "tab10", Start), (QStringList{"#1f77b4ff", "#ff7f0eff", "#2ca02cff", "#d62728ff"}));
    // From End starts at the last colour and moves backwards, so the result is in reverse map
    // order.
    EXPECT_EQ(listOf(d, "tab10", End), (QStringList{"#17becfff", "#bcbd22ff", "#7f7f7fff", "#e377c2ff"}));
    // Four entries spread over ten colours fall on positions 0, 3, 6 and 9.
    EXPECT_EQ(listOf(d, "tab10", Evenly), (QStringList{"#1f77b4ff", "#d62728ff", "#e377c2ff", "#17becfff"}));
    // viridis is a listed map of 256: its own first colours, or four spread over it.
    EXPECT_EQ(listOf(d, "viridis", Start), (QStringList{"#440154ff", "#440256ff", "#450457ff", "#450559ff"}));
    EXPECT_EQ(listOf(d, "viridis", Evenly), (QStringList{"#440154ff", "#31688eff", "#35b779ff", "#fde725ff"}));
    // A map of fewer colours than asked for is resampled first.
    MplListColor many(nullptr, List(12, Value("k")));
    // Set1 has nine colours and twelve are wanted, so both directions read the same resampled map
    // and one must be the other reversed.
    const QStringList start = listOf(many, "Set1", Start);
    EXPECT_EQ(start.size(), 12);
    EXPECT_EQ(listOf(many, "Set1", End), reversed(start));
}

TEST(ListedColourPicker, PreviewShowsOneBandPerColourInListOrder)
{
    MplListColor d(nullptr, List{"red", "blue"});
    // The figure is rendered anew on each call, so the lambda shows the state after the latest
    // change. With two colours, the samples at a quarter and three quarters of the width fall in
    // the middle of each band.
    auto bands = [&d] {
        const QImage img = d.fig->render_image();
        return std::pair{img.pixelColor(img.width() / 4, img.height() / 2), img.pixelColor(3 * img.width() / 4, img.height() / 2)};
    };
    auto [left, right] = bands();
    EXPECT_EQ(left, QColor(Qt::red));
    EXPECT_EQ(right, QColor(Qt::blue));
    d.radioButton_3->click();
    std::tie(left, right) = bands();
    EXPECT_EQ(left, QColor(Qt::blue));
    EXPECT_EQ(right, QColor(Qt::red));
    d.slider_alpha->setValue(0);
    std::tie(left, right) = bands();
    EXPECT_EQ(left, QColor(Qt::white));   // nothing over the figure's face
}

TEST(ListedColourPicker, OkGivesTheListCancelGivesNothing)
{
    MplListColor d(nullptr, kEight);
    whenModal<MplListColor>([](MplListColor *dlg) {
        dlg->slider_alpha->setValue(37);
        press(dlg, true);
    });
    const std::optional<QStringList> got = d.getValue();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 8);
    // 37 percent of 255 is 94.35, rounded to 94, or 5e in hex.
    EXPECT_EQ(got->first(), u"#1f77b45e");
    MplListColor other(nullptr, kEight);
    whenModal<MplListColor>([](MplListColor *dlg) { press(dlg, false); });
    EXPECT_FALSE(other.getValue());
    // After Cancel the given colours are still what they were.
    EXPECT_TRUE(other.listcolor == kEight);
}

// An open picker follows a switch of the interface language: its captions and "fromFig"
// change words, the opacity label keeps showing the slider, and the list stays.
TEST(ListedColourPicker, AnOpenPickerFollowsASwitchOfTheLanguage)
{
    MplListColor d(nullptr, kEight);
    // The value 37 differs from the form's own label text and from the starting 100, so a label
    // reset by retranslating would show.
    d.slider_alpha->setValue(37);
    d.show();
    const QStringList before = d.colorlist();
    {
        Marked marked;
        // Qt posts the language change to open windows as an event, so the captions change once
        // the event loop has run. The same holds after the block, when the marker is gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(d.radioButton_2->text(), QStringLiteral("译Evenly"));
        EXPECT_EQ(d.comboBox_cmap->itemText(0), QStringLiteral("译fromFig"));
        EXPECT_EQ(d.label_alpha->text(), "37");
        // Only words may change: the list made before the switch has to come out the same after
        // it.
        EXPECT_EQ(d.colorlist(), before);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(d.comboBox_cmap->itemText(0), "fromFig");
    EXPECT_EQ(d.label_alpha->text(), "37");
}
