/*
 * Drives the main window as a user would, from a raw sample file to the tables an analysis adds.
 * openRecording imports and opens the recording, and runModel then works on the window it
 * returned. Failures are recorded without stopping the test, so callers must check the result.
 */
#include "mainroad.h"

#include "../signalwindow/signalwin.h"
#include "extractionfixture.h"

#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QAction>

#include <gtest/gtest.h>

namespace velmora::test {

OpenedRecording openRecording(Window &w, const TempDir &dir, const std::vector<float> &samples)
{
    writeFile(dir, "r.dat", QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 4)));
    w->loadfile(dir.file("r.dat"));
    OpenedRecording opened;
    // Takes the first Data item, so Folder1 should hold no other recording beforehand; value(0)
    // gives an empty name when nothing was imported.
    opened.item = items(*w, "Folder1", "Data").value(0);
    if (opened.item.isEmpty()) {
        ADD_FAILURE() << "the recording was not imported";
        return opened;
    }
    w->window()->show();
    const ItemPath path{"Folder1", "Data", opened.item, std::nullopt};
    if (!w->openItemWindow(path)) {
        ADD_FAILURE() << "the recording's window did not open";
        return opened;
    }
    opened.window = dynamic_cast<SampleRecordViewer *>(w->windows().window(path));
    if (!opened.window) {
        ADD_FAILURE() << "the recording's window is not a sampled-signal window";
        return opened;
    }
    waitTrace(*opened.window);
    return opened;
}

QStringList runModel(Window &w, SampleRecordViewer &v, const QString &folder, const QString &model)
{
    const QStringList before = items(*w, folder, "Table");
    // Armed before the trigger, because a polling timer has to find the modal dialog.
    answerParamDialog([&](ParamInput &d) {
        chooseModel(d, model);
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
        d.radioButton_fulltrace->setChecked(true);
    });
    v.actioncontainer["actionnanoporeanalysis"]->trigger();
    // Also true when no run ever started, which then shows as an empty result.
    EXPECT_TRUE(waitFor([&] { return !v.signalextraction; }));
    settle();
    QStringList added = items(*w, folder, "Table");
    // Removes one entry per earlier name: A before and A, B after leaves B.
    for (const QString &name : before)
        added.removeOne(name);
    return added;
}

} // namespace velmora::test
