#pragma once
// The road of an event analysis through the main window, for its tests: a recording
// imported and its window opened, and a model run through the window's action.
#include "../app/apptest.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {
class SampleRecordViewer;
}

namespace velmora::test {

struct OpenedRecording {
    QString item;                         // the Data item's name in "Folder1"
    SampleRecordViewer *window = nullptr; // null (a failure added) when it did not open
};

// `samples` written as a raw float32 file into dir, imported, its window opened and
// its trace drawn.
OpenedRecording openRecording(Window &w, const TempDir &dir, const std::vector<float> &samples);

// Runs `model` on the whole trace through the window's action (baseline 120,
// threshold 100, fluctuation 5) and waits for it; the names of the Table items it
// added to `folder`. The notices of the run are left for the caller.
QStringList runModel(Window &w, SampleRecordViewer &v, const QString &folder, const QString &model);

} // namespace velmora::test
