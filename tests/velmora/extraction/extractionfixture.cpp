/*
 * Builds synthetic traces with matching parameter records, drives parameter dialogs, and reads
 * back result sheets and notices for the extraction tests. A test typically plants a trace,
 * answers the dialog, polls with waitFor while the event loop runs, then checks cells by column
 * name. No state is kept here between calls.
 */
#include "extractionfixture.h"

#include "../eventanalysis/synthetic.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace velmora::test {

std::vector<float> plantedTrace(int n, int spacing, int *events)
{
    std::vector<stepreply::test::PlantedEvent> planted;
    // Starts run from 2000 while at least 1001 samples remain: n = 10000 with spacing 3000 gives
    // 2000, 5000 and 8000, but n = 9000 drops 8000. Spacing must be positive or the loop cannot
    // advance.
    for (std::int64_t s = 2000; s + 1000 < n; s += spacing)
        planted.push_back({s, 300, 40.0});
    const auto t = stepreply::test::plantEvents(n, planted, 120.0, 1.0);
    if (events)
        *events = int(planted.size());
    return std::vector<float>(t.samples.begin(), t.samples.end());
}

Record plantedSettings(const QString &model)
{
    Record parm = ParamInput().getInput();
    parm.insert("model", model);
    parm.insert("dataspan", false);
    // Same 120.0 that plantedTrace passes to plantEvents; change both together.
    parm.insert("baseLine", 120.0);
    parm.insert("stepThrehold", 100.0);
    parm.insert("fluctuation", 5.0);
    return parm;
}

void answerParamDialog(std::function<void(ParamInput &)> fill, bool ok)
{
    answerDialog<ParamInput>(std::move(fill), ok);
}

void chooseModel(ParamInput &d, const QString &model)
{
    const int at = d.comboBox_model->findText(model);
    // A failed ASSERT leaves only this function, so the caller carries on with the model
    // unchanged.
    ASSERT_GE(at, 0) << model.toStdString();
    d.comboBox_model->setCurrentIndex(at);
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        // qWait processes events, letting timers and queued signals make done() true.
        QTest::qWait(5);
    }
    return true;
}

QStringList columnNames(const VlmArray &sheet)
{
    const frame::DataFrame ht = sheet.htinfo();
    QStringList out;
    for (qint64 c = 0; c < ht.cols(); ++c)
        out << ht.iat(0, c).toText();
    return out;
}

double cell(const VlmArray &sheet, qint64 row, const QString &name)
{
    // With duplicate names the first column wins.
    const qsizetype c = columnNames(sheet).indexOf(name);
    if (c < 0)
        throw std::runtime_error("no column " + name.toStdString());
    return sheet.data().iat(row, c).toDouble();
}

QStringList takeNotices()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->objectName() == u"extractionNotice" && box->isVisible()) {
            out << box->windowTitle() + ": " + box->text();
            box->close();
        }
    // Deferred deletes are flushed after the loop, so listed pointers stay valid during it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

} // namespace velmora::test
