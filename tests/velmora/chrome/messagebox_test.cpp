// Message boxes show their whole title: shown offscreen through Qt's static functions,
// in English and with the interface's Chinese translation, and closed with a click.
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/basewidget/messageboxtitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// What a user sees of the box that a static function opens: its width and title.
struct Shown {
    int width = 0;
    QString title;
};

// Runs open(), which shows a modal box, and reads the box before clicking its first
// button.
Shown shownBy(const std::function<void()> &open)
{
    Shown seen;
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {box->width(), box->windowTitle()};
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    open();
    return seen;
}

// The least width for the title bar to show the title: the title in a bold title-bar
// font, the window icon and three title-bar buttons.
int titleBarNeeds(const QString &title)
{
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const int button = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(bold).horizontalAdvance(title) + 4 * button;
}

class MessageBoxTitle : public ::testing::Test {
protected:
    void SetUp() override { installMessageBoxTitleFit(qApp); }
};

TEST_F(MessageBoxTitle, ABoxIsWideEnoughForItsTitleInEnglishAndChinese)
{
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    struct Case {
        const char *language;
        const char *context, *title, *text;
    };
    // Titles of the program's own boxes, with a text shorter than the title.
    const Case cases[] = {
        {"en", "SampleRecordViewer", "Notice", "OK"},
        {"en", "Velmora", "Alert", "Done"},
        {"en", "Fig2DCore", "Close", "?"},
        {"zh", "SampleRecordViewer", "Notice", "OK"},
        {"zh", "Velmora", "Alert", "Done"},
        {"zh", "Fig2DCore", "Close", "?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.title);
        const bool zh = QByteArrayView(c.language) == "zh";
        if (zh)
            QCoreApplication::installTranslator(&chinese);
        const QString title = QCoreApplication::translate(c.context, c.title);
        if (zh) {
            EXPECT_NE(title, QString::fromLatin1(c.title)) << "no Chinese title to show";
        }
        using Box = QMessageBox::StandardButton (*)(QWidget *, const QString &, const QString &,
                                                    QMessageBox::StandardButtons, QMessageBox::StandardButton);
        for (Box kind : {Box(&QMessageBox::information), Box(&QMessageBox::warning), Box(&QMessageBox::question)}) {
            const Shown seen = shownBy([&] { kind(nullptr, title, QString::fromLatin1(c.text), QMessageBox::Ok, QMessageBox::NoButton); });
            EXPECT_EQ(seen.title, title);
            EXPECT_GE(seen.width, titleBarNeeds(title));
        }
        QCoreApplication::removeTranslator(&chinese);
    }
}

TEST_F(MessageBoxTitle, ALongTitleStaysOnTheScreenAndANewTitleRefitsTheBox)
{
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    const QString endless = QString(QStringLiteral("A title far longer than any screen ")).repeated(20);
    const Shown huge = shownBy([&] { QMessageBox::information(nullptr, endless, QStringLiteral("x")); });
    EXPECT_LE(huge.width, screen);

    // A box shown again with a longer title grows to it.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Short"), QStringLiteral("x"), QMessageBox::Ok);
    box.show();
    const int first = box.width();
    box.hide();
    box.setWindowTitle(QStringLiteral("A noticeably longer title than before"));
    box.show();
    EXPECT_GT(box.width(), first);
    EXPECT_GE(box.width(), titleBarNeeds(box.windowTitle()));
    box.hide();
}

} // namespace
} // namespace velmora
