#pragma once
// Drives the axes wizard as a user does: Next until a page shows (answering the message
// boxes it raises on the way), cells clicked and shift-clicked, then "Add Axes", and a
// whole design finished.
#include "velmora/apps/visualization/specialfig/customwidget/axesassembler.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <vector>

namespace velmora::test {

class WizardDriver {
public:
    // Rows and columns of a painted range: first row, first column, last row, last column.
    struct Cells {
        int r0, c0, r1, c1;
    };

    explicit WizardDriver(specialfig::AxesWizard &w) : w_(w) {}

    // Presses Next once; the message boxes shown meanwhile, as "title: text", each
    // answered with Ok (a question with this answer).
    QStringList nextAnsweringBoxes(QMessageBox::StandardButton reply = QMessageBox::Yes)
    {
        QStringList seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&seen, reply] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen << box->windowTitle() + QStringLiteral(": ") + box->text();
                (box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(reply))->click();
            }
        });
        answer.start(5);
        QTest::mouseClick(w_.button(QWizard::NextButton), Qt::LeftButton);
        return seen;
    }

    // Presses Back once; the questions asked meanwhile, as "title: text", each given
    // this answer.
    QStringList backAnswering(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        QStringList seen;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&seen, answer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->button(answer)->click();
            }
        });
        timer.start(5);
        QTest::mouseClick(w_.button(QWizard::BackButton), Qt::LeftButton);
        return seen;
    }

    // Next until the page shows.
    void forwardTo(int page)
    {
        while (w_.currentId() < page) boxes += nextAnsweringBoxes();
    }

    // Clicks the first cell, shift-clicks the last and presses "Add Axes".
    void paint(const Cells &c)
    {
        QTableWidget *t = w_.tableWidget;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(c.r0, c.c0)).center());
        if (c.r1 != c.r0 || c.c1 != c.c0)
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::ShiftModifier, t->visualItemRect(t->item(c.r1, c.c1)).center());
        QTest::mouseClick(w_.pbt_set, Qt::LeftButton);
    }

    // On the grid page: the ranges painted, then the types chosen in axes order, the
    // preview entered and Finish pressed.
    void finish(const std::vector<Cells> &painted, const QStringList &types)
    {
        forwardTo(1);
        for (const Cells &c : painted) paint(c);
        forwardTo(2);
        for (qsizetype i = 0; i < types.size() && std::size_t(i) < w_.comboxlist.size(); ++i)
            w_.comboxlist[std::size_t(i)]->setCurrentText(types[i]);
        forwardTo(3);
        QTest::mouseClick(w_.button(QWizard::FinishButton), Qt::LeftButton);
    }

    QStringList boxes;

private:
    specialfig::AxesWizard &w_;
};

} // namespace velmora::test
