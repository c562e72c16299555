#pragma once
// Helpers of the extraction tests: traces with planted events, a scripted answer to
// the parameter dialog, waiting for a run, and the notice boxes a run shows.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::test {

// n samples at 120 pA with 1 pA noise, a falling event of 300 samples and 40 pA every
// `spacing` samples from sample 2000; `events` gets their number.
std::vector<float> plantedTrace(int n, int spacing, int *events = nullptr);
// The dialog's settings with `model`, over the cursor range, that find the events of a
// planted trace: baseline 120 pA, threshold 100 pA, fluctuation 5.
Record plantedSettings(const QString &model);

// The next modal dialog of type D (with a buttonBox) that opens: fill runs on it, then
// OK (or Cancel) is clicked. ok false clicks Cancel. The answer is found by polling, so
// call this before the action that opens the dialog.
template <class D>
void answerDialog(std::function<void(D &)> fill, bool ok = true)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, fill = std::move(fill), ok] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d) {
            if (++*tries > 2000)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (fill)
            fill(*d);
        QTest::mouseClick(d->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    timer->start();
}
// The next parameter dialog.
void answerParamDialog(std::function<void(ParamInput &)> fill, bool ok = true);
// Sets the model combo of a dialog by name.
void chooseModel(ParamInput &d, const QString &model);

// Lets events arrive until done() holds or ms have passed; whether it holds.
bool waitFor(const std::function<bool()> &done, int ms = 20000);

// The names of a sheet's columns (the header's first row), and a cell by column name.
QStringList columnNames(const VlmArray &sheet);
double cell(const VlmArray &sheet, qint64 row, const QString &name);

// The texts of the notice boxes of runs now shown (title: text), and closes them.
QStringList takeNotices();

} // namespace velmora::test
