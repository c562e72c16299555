#pragma once
// The questions a builder asks over a figure window not on screen yet (how many grid
// columns, which axis to twin): answered by keys as a user answers them, keeping what
// the question showed.
#include "velmora/ui/stylesheet/theme.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::vlmfig::test {

// Answers the first input dialog that opens from now on by `act`, keeping its title, the
// largest number it offers and the colour of its face below its buttons (dark only when
// a dark theme reached it).
class InputQuestion {
public:
    explicit InputQuestion(std::function<void(QInputDialog *)> act) : act_(std::move(act))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d) return;
            timer_.stop();
            title = d->windowTitle();
            offered = d->intMaximum();
            const QImage image = d->grab().toImage();
            face = image.pixelColor(2, image.height() - 3);
            act_(d);
        });
        timer_.start();
    }

    bool faceIsDark() const { return face.lightnessF() < 0.3; }

    QString title;
    QColor face;
    int offered = 0;

private:
    std::function<void(QInputDialog *)> act_;
    QTimer timer_;
};

// Types `text` into the question's number box and presses Return.
inline void typeNumber(QInputDialog *d, const char *text)
{
    auto *box = d->findChild<QSpinBox *>();
    if (!box) {
        ADD_FAILURE() << "no number box";
        d->reject();
        return;
    }
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Picks the item below the current one of the question's list and presses Return.
inline void pickNextItem(QInputDialog *d)
{
    auto *list = d->findChild<QComboBox *>();
    if (!list) {
        ADD_FAILURE() << "no list";
        d->reject();
        return;
    }
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
}

// Runs `check` once in each of a dark and a light theme, the theme set back after.
inline void inDarkAndLightThemes(const std::function<void(bool dark)> &check)
{
    const QString saved = vlmtheme().style;
    for (const char *theme : {"dark", "lightblue"}) {
        SCOPED_TRACE(theme);
        vlmtheme().style = QString::fromLatin1(theme);
        check(QByteArrayView(theme) == "dark");
    }
    vlmtheme().style = saved;
}

} // namespace velmora::vlmfig::test
