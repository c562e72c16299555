// The distribution family's editors follow a switch of the interface language while
// they are open: the form's captions and the lists' items are shown anew, and what the
// editor shows stays (the choices, the typed texts, the number format).
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histlinefitconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTranslator>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace velmora::figureeditwidget::test {
namespace {

// Qt widgets are created, changed and read back through one full round trip: source language,
// Chinese, source language again. The editors stay alive throughout, so a caption can only change
// if the open form retranslates itself.
TEST(DistributionEditors, AnOpenEditorFollowsASwitchOfTheLanguageAndKeepsWhatItShows)
{
    // The choices are moved off index 0 and the fields given typed values, so that a form which
    // refills its lists or resets its fields during retranslation shows up as a difference later.
    HistoEditor histo{Record()};
    histo.histtype->setCurrentIndex(2);
    histo.histlabeledit->setText("typed");
    histo.binmax->setValue(10);
    BarPatchEditor bar{Record()};
    bar.fmt->setText("%.2f");
    bar.barls->setCurrentIndex(1);
    BoxEditor box{Record()};
    EventEditer event{Record()};
    KDEPolygonEditor kde{Record()};
    PieEditor pie{Record()};
    HistfitLineEditor histfit{Record()};
    histfit.comboBox_linestyle->setCurrentIndex(3);

    // shown is a function rather than a stored string because the text has to be read from the
    // live widget again after each switch.
    struct Text {
        const char *what;
        std::function<QString()> shown;
        const char *context, *source;
    };
    // For the bar line style the current item is read, not a fixed one: index 1 was chosen above,
    // so "dashed" or its translation must still be the selected entry.
    const std::vector<Text> texts{
        {"histogram caption", [&] { return histo.label->text(); }, "HistoEditorForm", "legend"},
        {"histogram type", [&] { return histo.histtype->itemText(0); }, "HistoEditorForm", "bar"},
        {"bar caption", [&] { return bar.label_21->text(); }, "barpatchEditorForm", "Label"},
        {"bar line style", [&] { return bar.barls->currentText(); }, "LineOptions", "dashed"},
        {"box section", [&] { return box.splinesLabel_7->text(); }, "FormBox", "boxs"},
        {"event caption", [&] { return event.findChild<QLabel *>("linestyles")->text(); }, "EventEditer", "linestyles"},
        {"density caption", [&] { return kde.label_14->text(); }, "KDEPGForm", "method"},
        {"pie caption", [&] { return pie.splinesLabel_5->text(); }, "pieEditorForm", "wedgescolor"},
        {"histogram-fit caption", [&] { return histfit.label_21->text(); }, "histfitlineEditorForm", "barLabel"},
    };
    // Taken after the edits and before the first switch, these records are the reference for both
    // rounds.
    const Record histoBefore = histo.readsetting(), barBefore = bar.readsetting(), histfitBefore = histfit.readsetting();
    QTranslator chinese;
    // An assertion that ends the test, since without the catalogue no later comparison would mean
    // anything.
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    // The null entry stands for the round without a translator. It needs the cast because both
    // elements of the braced list must have the same type.
    for (QTranslator *tr : {&chinese, static_cast<QTranslator *>(nullptr)}) {
        if (tr) QCoreApplication::installTranslator(tr);
        else QCoreApplication::removeTranslator(&chinese);
        // Qt posts the language change to top-level widgets, so the captions are updated only once
        // the event queue runs. The second call gives a turn to work queued while the first was
        // handled.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (const Text &t : texts) {
            // The expected text comes straight from the catalogue, which yields an empty string
            // for an unknown context and source pair. The check below thus tells a missing entry
            // from a caption that was not refreshed.
            const QString want = tr ? tr->translate(t.context, t.source) : QString::fromLatin1(t.source);
            EXPECT_FALSE(want.isEmpty()) << t.what;
            EXPECT_EQ(t.shown(), want) << t.what;
        }
        EXPECT_EQ(bar.fmt->text(), "%.2f");   // the form's own start text "%g" does not come back
        EXPECT_EQ(histo.histlabeledit->text(), "typed");
        // Equality must hold in the Chinese round too, so a record may not carry translated item
        // texts.
        EXPECT_EQ(histo.readsetting(), histoBefore);
        EXPECT_EQ(bar.readsetting(), barBefore);
        EXPECT_EQ(histfit.readsetting(), histfitBefore);
    }
}

} // namespace
} // namespace velmora::figureeditwidget::test
