// The event-raster editor on its form and the colour-list row it shows the row
// colours in: the eight line-style items, the width's range, the five keys read back,
// a missing key, a style no item has, and the labels named as they read.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"

#include "core/errors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace velmora::figureeditwidget::test {
namespace {

Record eventRecord(const Value &style = "dashed", const Value &width = 1.5)
{
    return Record{{"linestyles", style},
                  {"linewidths", width},
                  {"colors", List{"#ff0000ff", "#00ff0080", "#0000ffff"}},
                  {"lineoffsets", List{1.0, 2.0, 3.0}},
                  {"linelengths", List{0.5, 0.5, 0.75}}};
}

TEST(EventEditer, ShowsTheFiveKeysAndReadsThemBack)
{
    EventEditer fresh{Record()};
    EXPECT_EQ(fresh.ls->currentText(), "solid");
    EXPECT_EQ(fresh.readsetting().at("linewidths"), Value(0.1));
    QStringList items;
    for (int i = 0; i < fresh.ls->count(); ++i) items << fresh.ls->itemText(i);
    EXPECT_EQ(items, (QStringList{"solid", "dashed", "dashdot", "dotted", "-", "--", "-.", ":"}));

    // Stored style and width -> what comes back.
    const std::tuple<Value, Value, QString, double> cases[] = {
        {"dashed", 1.5, "dashed", 1.5}, {"--", 1.234, "--", 1.23}, {":", 0.05, ":", 0.1}, {"dotted", 25, "dotted", 10.0}};
    for (const auto &[style, width, shownStyle, backWidth] : cases) {
        SCOPED_TRACE(shownStyle.toStdString());
        Record r = eventRecord(style, width);
        r.insert("extra", 1);
        EventEditer ed(r);
        ed.writesetting();
        EXPECT_EQ(ed.ls->currentText(), shownStyle);
        EXPECT_EQ(ed.readsetting(), eventRecord(shownStyle, backWidth));
    }

    // A style no item has leaves the selection; a missing key stops the filling there.
    EventEditer ed(eventRecord("--"));
    ed.writesetting();
    Record odd = eventRecord("wiggly", 2.0);
    odd.remove("colors");
    ed.setSettingparm(odd);
    EXPECT_THROW(ed.writesetting(), KeyError);
    EXPECT_EQ(ed.ls->currentText(), "--");
    EXPECT_EQ(ed.lw->value(), 2.0);
    EXPECT_EQ(ed.coloredit->colors(), eventRecord().at("colors").toList());
    // The lists come back as the record holds them: whole numbers stay whole and a
    // colour the element cannot draw is its own to refuse.
    Record whole = eventRecord();
    whole.insert("lineoffsets", List{1, 2, 3});
    whole.insert("colors", List{"#ff0000ff", "no colour", "#0000ffff"});
    EventEditer kept(whole);
    kept.writesetting();
    EXPECT_TRUE(kept.readsetting().identical(whole)) << kept.readsetting().repr().toStdString();
    EXPECT_EQ(kept.objectName(), "");   // named by its host only
    // An edited offset comes back; the record held keeps its own.
    ed.lineoffsetsedit->setDatalist(List{4.0, 5.0, 6.0});
    EXPECT_EQ(ed.readsetting().at("lineoffsets"), Value(List{4.0, 5.0, 6.0}));
    EXPECT_FALSE(ed.settingparm().contains("colors"));
}

TEST(EventEditer, TheFormAndTheColourListRow)
{
    EventEditer ed(eventRecord());
    EXPECT_EQ(ed.minimumWidth(), 400);
    EXPECT_EQ(ed.maximumSize(), QSize(450, 600));
    EXPECT_EQ(ed.formLayout->contentsMargins(), QMargins(2, 2, 2, 2));
    const QStringList texts{"linestyles", "linewidth", "color", "lineoffsets", "linelengths"};
    for (int row = 0; row < 5; ++row) {
        auto *label = qobject_cast<QLabel *>(ed.formLayout->itemAt(row, QFormLayout::LabelRole)->widget());
        ASSERT_TRUE(label) << row;
        EXPECT_EQ(label->text(), texts[row]);
        EXPECT_EQ(label->objectName(), texts[row]);
        EXPECT_EQ(label->maximumHeight(), 25);
    }
    EXPECT_EQ(ed.formLayout->itemAt(2, QFormLayout::FieldRole)->widget(), ed.coloredit);
    EXPECT_EQ(ed.formLayout->itemAt(3, QFormLayout::FieldRole)->widget(), ed.lineoffsetsedit);
    EXPECT_EQ(ed.formLayout->itemAt(4, QFormLayout::FieldRole)->widget(), ed.linelengthsedit);

    // The colour-list row keeps the length and order of the list it is given.
    for (const List &colours : {List{}, List{"#123456ff"}, List{"red", "#00ff00ff", "#0000ff80", "#000000ff"}}) {
        ColorListLayout row;
        row.setColors(colours);
        EXPECT_EQ(row.count(), int(colours.size()));
        EXPECT_EQ(row.colors(), colours);
    }

    std::vector<Record> sent;
    QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &, const Record &p) { sent.push_back(p); });
    ed.writesetting();
    ed.applytoall();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ed.readsetting());
}

} // namespace
} // namespace velmora::figureeditwidget::test
