// The statistical figures' dialogs as a user sees them in Chinese and in the dark
// theme: the distribution settings dialog with its palette pictures, the axes wizard,
// the pie options and the cancelled question.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/specialfig/customwidget/axesassembler.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"

#include "statfixture.h"

#include "core/errors.h"
#include "plot/cm.h"

#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using figureeditwidget::SNSDISEditer;

namespace {

QString zh(const char *text) { return QString::fromUtf8(text); }

// The interface's Chinese translation while it lives.
struct Chinese {
    // The result of the load is kept in a member because a fatal gtest assertion cannot stand in a
    // constructor; the test asserts it instead.
    Chinese()
    {
        lang_resources::qInitResources();
        loaded = translator.load(QString::fromLatin1(lang_resources::kChineseTranslation));
        QCoreApplication::installTranslator(&translator);
    }
    // Takes the translator out again so that later tests in the same process see the untranslated
    // texts.
    ~Chinese() { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
    bool loaded = false;
};

// A theme while it lives.
struct Theme {
    // The old style is copied in the initialiser list, before the body overwrites it.
    explicit Theme(const char *name) : saved(vlmtheme().style) { vlmtheme().style = QString::fromLatin1(name); }
    // Runs also when a failed ASSERT leaves the test early, so the theme does not leak into the
    // next test.
    ~Theme() { vlmtheme().style = saved; }
    QString saved;
};

// The warnings Qt gives while it lives.
struct Warnings {
    Warnings()
    {
        // The list is shared by the whole process, so warnings left from an earlier use are
        // dropped first.
        seen().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // reach the list through the static seen(). Messages of other types are swallowed while
        // this handler is installed.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg) seen() << text;
        });
    }
    ~Warnings() { qInstallMessageHandler(previous); }
    static QStringList &seen()
    {
        static QStringList texts;
        return texts;
    }
    QtMessageHandler previous = nullptr;
};

// Gets the record the dialog opens with by letting a short-lived figure prepare it from a copy of
// the sheet. The record is returned by value, as the figure is gone when the function ends.
Record settingOf(const VlmArray &sheet)
{
    snsfig::Displot d;
    d.data = sheet.deepcopy();
    d.prepareparm();
    d.closewithoutconfirm = true;
    return d.displotsetting;
}

// The weights add up to 1, so black gives 0, white 1 and a grey its own level; pure blue gives
// just 0.0722.
double luminance(QColor c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); }

// The colour most pixels of the window have, as drawn.
QColor drawnBackground(QWidget *w)
{
    // Grabbing the widget tests what stylesheet and style really paint, which its palette need not
    // tell.
    const QImage image = w->grab().toImage();
    QHash<QRgb, int> counts;
    // Every second pixel in both directions is a quarter of the picture, enough to find a
    // background.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) ++counts[image.pixel(x, y)];
    QRgb most = 0;
    // Starting below zero lets the first colour counted win at once; of two equally frequent
    // colours the one met first in the hash stays.
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) best = it.value(), most = it.key();
    return QColor::fromRgb(most);
}

} // namespace

TEST(StatDialogsSeen, TheDistributionDialogShowsEachPalettesColoursAndWantsNoPicture)
{
    // Installed before the dialog is built, so that warnings given during its construction are
    // caught too.
    Warnings warnings;
    SNSDISEditer d(nullptr, settingOf(snsfig::test::twoColumnSheet()));
    d.show();
    const QStringList names = SNSDISEditer::cmaplist();
    // Fatal on a mismatch, because the loop uses one index for both the box and the names.
    ASSERT_EQ(d.comboBox_cmap->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(d.comboBox_cmap->itemText(i), names[i]);
        const QImage swatch = d.comboBox_cmap->itemIcon(i).pixmap(d.comboBox_cmap->iconSize()).toImage();
        ASSERT_FALSE(swatch.isNull());
        // One block per colour, in the palette's order: the middle of each block.
        const std::vector<plot::Rgba> colours = plot::get_cmap(names[i]).colors();
        ASSERT_FALSE(colours.empty());
        const int n = int(colours.size());
        for (int k : {0, n / 2, n - 1}) {
            // Aims at the middle of block k, away from edges that rounding may shift. With 10
            // colours in 100 pixels, blocks 0, 5 and 9 are read at x = 5, 55 and 95.
            const int x = int((k + 0.5) * swatch.width() / n);
            // name() gives #rrggbb, so the transparency is left out of the comparison.
            EXPECT_EQ(swatch.pixelColor(x, swatch.height() / 2).name(), colours[size_t(k)].toQColor().name()) << "block " << k;
        }
    }
    d.close();
    for (const QString &w : Warnings::seen())
        EXPECT_FALSE(w.contains(QStringLiteral(":/cmap/"))) << w.toStdString();
}

TEST(StatDialogsSeen, TitlesAndTheCancelledQuestionInChinese)
{
    Chinese chinese;
    ASSERT_TRUE(chinese.loaded);
    {
        SNSDISEditer d(nullptr, settingOf(snsfig::test::twoColumnSheet()));
        EXPECT_EQ(d.windowTitle(), zh("分布图编辑器"));
    }
    {
        specialfig::AxesWizard w;
        EXPECT_EQ(w.windowTitle(), zh("坐标轴构建器"));
    }
    // The cancelled settings dialog: the box tells it in Chinese.
    const snsfig::Displot::Ask saved = snsfig::Displot::askOptions();
    // askOptions() gives a reference to the function the figures ask with, so assigning to it
    // replaces the dialog. An empty optional is the answer of a user who cancelled.
    snsfig::Displot::askOptions() = [](QWidget *, const Record &) { return std::optional<Record>(); };
    auto *w = new snsfig::Displot;
    {
        snsfig::test::StandInCloser guard(w);
        try {
            w->_plot(vlmfig::BuilderData(snsfig::test::twoColumnSheet()));
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), zh("已取消绘图"));
        }
    }
    // The function is shared by the Displot figures; left replaced, it would cancel the question
    // in later tests as well.
    snsfig::Displot::askOptions() = saved;
}

TEST(StatDialogsSeen, TheWizardAndThePieOptionsTakeTheDarkTheme)
{
    for (const char *theme : {"dark", "lightblue"}) {
        SCOPED_TRACE(theme);
        // Set before the windows are built and, being declared first, restored after they are
        // destroyed.
        Theme use(theme);
        // The view compares the characters; == on the two plain pointers would compare addresses.
        const bool dark = QByteArrayView(theme) == "dark";
        specialfig::AxesWizard wizard;
        wizard.show();
        vlmfig::GetPieInitParm pie(nullptr, 3);
        pie.show();
        for (QWidget *w : {static_cast<QWidget *>(&wizard), static_cast<QWidget *>(&pie)}) {
            const QColor seen = drawnBackground(w);
            // One check covers both directions: "dark" has to fall below 0.25 and "lightblue" must
            // not.
            EXPECT_EQ(luminance(seen) < 0.25, dark) << seen.name().toStdString();
        }
    }
}
