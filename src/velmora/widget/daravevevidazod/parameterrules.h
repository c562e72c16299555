#pragma once
// What the analysis models need of their parameters, checked before anything runs.
//
// Every model reads some keys of the analysis parameter record; each has a need: a
// finite number, one at 0 or above, one above 0, a whole number above 0, an odd one
// above 0, or the ignore time, which is finite or negative infinity (the dialog's
// "off"). multistepsadept takes a fluctuation2 of 0 as its fluctuation, so one of the
// two must be above 0. The analysis parameter dialog asks before it closes, the engine
// again before it runs a model (runanalysis, runIDMS, cutsignal), so a record that
// reaches the engine some other way is checked too.
//
// A problem is told in one sentence that names the dialog's field and the record's
// key, translated (context "SignalExtraction"; the field labels under "ParmDialog").
// Values that are no numbers are left to the detectors' type checks; keys a record
// lacks are not checked. Pure functions, any thread.
#include "core/record.h"

#include <QString>

#include <functional>
#include <span>

namespace velmora::stepreply {

enum class Need {
    Finite,             // a number, not NaN or infinite
    NotNegative,        // finite, 0 or above
    Positive,           // finite, above 0
    WholePositive,      // a whole number above 0
    OddPositive,        // an odd whole number above 0
    IgnoreTime,         // finite or negative infinity
    SecondFluctuation,  // 0 or above, and above 0 unless "fluctuation" is
};

struct ParameterNeed {
    const char *key;    // the key of the analysis parameter record
    Need need;
};

// The needs of a model's parameters; empty for a name that is no model. "cutsignal"
// and "manual" (cutting) are models here too.
std::span<const ParameterNeed> parameterNeeds(const QString &model);

// The field of the parameter dialog that sets a key, as the dialog shows it
// (translated), or the key itself for one the dialog does not set.
QString fieldLabel(const QString &key);

// The value of a record key; null when the record lacks it.
using ParameterLookup = std::function<const Value *(const QString &key)>;

// The first problem of the parameters of a model, or an empty text.
QString parameterProblem(const QString &model, const ParameterLookup &value);
// The same for a parameter record, whose "model" names the model.
QString parameterProblem(const Record &parm);
// ValueError with the problem, when there is one.
void checkParameters(const QString &model, const ParameterLookup &value);

// What is wrong with a trace for an analysis, or an empty text: no samples, or fewer
// than the Savitzky-Golay window when the pre-processing record turns that stage on.
QString traceProblem(std::size_t samples, const Record *prepareparm);

} // namespace velmora::stepreply
