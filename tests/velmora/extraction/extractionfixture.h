#pragma once
// Helpers of the extraction tests: traces with planted events, a scripted answer to
// the parameter dialog, waiting for a run, and the notice boxes a run shows.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <functional>
#include <vector>

namespace velmora::test {

// n samples at 120 pA with 1 pA noise, a falling event of 300 samples and 40 pA every
// `spacing` samples from sample 2000; `events` gets their number.
std::vector<float> plantedTrace(int n, int spacing, int *events = nullptr);

// The next parameter dialog that opens: fill runs on it, then OK (or Cancel) is
// clicked. ok false clicks Cancel. The answer is found by polling, so call this before
// the action that opens the dialog.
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
