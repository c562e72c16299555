/*
 * Checks analysis parameters against per-model tables of needs and words the first problem found
 * as a translated text. A model name selects its list, the values come through a lookup function,
 * and problem() judges one value at a time. parameterProblem() returns the text, empty when
 * nothing is wrong, while checkParameters() throws it as a ValueError. traceProblem() is separate
 * from the tables and compares the trace length with the smoothing window.
 */
#include "velmora/widget/daravevevidazod/parameterrules.h"

#include "core/errors.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace velmora::stepreply {

namespace {

// The levels and the candidate search of every model that walks events.
#define VELMORA_EVENT_NEEDS                                                                                     \
    {"initialTime", Need::Finite}, {"fs", Need::Positive}, {"stepThrehold", Need::Finite},                      \
        {"baseLine", Need::Finite}, {"fluctuation", Need::NotNegative}

// The order of the entries is the order of checking, so it decides which problem is reported when
// several values are bad.
const ParameterNeed kSingleStep[] = {VELMORA_EVENT_NEEDS};
const ParameterNeed kMultistepsvlm[] = {VELMORA_EVENT_NEEDS, {"fluctuation2", Need::NotNegative},
                                        {"timethrehold", Need::IgnoreTime}};
// fluctuation comes before fluctuation2, so by the time the pair is judged a numeric fluctuation
// is known to be finite and not negative.
const ParameterNeed kMultistepsadept[] = {VELMORA_EVENT_NEEDS, {"fluctuation2", Need::SecondFluctuation}};
const ParameterNeed kIdms[] = {{"fs", Need::Positive}, {"fluctuation", Need::Positive}};
const ParameterNeed kFaradayStep[] = {{"fs", Need::Positive},          {"stepThrehold", Need::Finite},
                                      {"fluctuation", Need::NotNegative}, {"end_th", Need::NotNegative},
                                      {"base_num", Need::WholePositive},  {"end_num", Need::WholePositive}};
const ParameterNeed kKmeans[] = {VELMORA_EVENT_NEEDS, {"clusterNum", Need::WholePositive},
                                 {"kernelSize", Need::OddPositive}};
const ParameterNeed kExtremejump[] = {{"initialTime", Need::Finite}, {"fs", Need::Positive},
                                      {"sigma", Need::WholePositive}};
const ParameterNeed kCutting[] = {{"fs", Need::Positive}, {"stepThrehold", Need::Finite},
                                  {"fluctuation", Need::NotNegative}};

#undef VELMORA_EVENT_NEEDS

// needs only points into the arrays above. They have static lifetime, so the spans handed out by
// parameterNeeds() stay valid.
struct ModelNeeds {
    const char *model;
    std::span<const ParameterNeed> needs;
};
// A model missing from this table has no needs and passes unchecked, so a new model needs an entry
// here.
const ModelNeeds kModels[] = {
    {"singleStepOriginal", kSingleStep}, {"singleStepReduced", kSingleStep}, {"singleStepAdept2", kSingleStep},
    {"multistepsvlm", kMultistepsvlm},   {"multistepsadept", kMultistepsadept}, {"IDMS", kIdms},
    {"faradayStep", kFaradayStep},       {"multistepKmeans", kKmeans},      {"extremejump", kExtremejump},
    {"cutsignal", kCutting},             {"manual", kCutting},
};

// Keys without a row, such as "fs" and "initialTime", are shown to the user as the key itself.
struct KeyLabel {
    const char *key;
    const char *label;
};
// The dialog's field labels, as its form names them.
const KeyLabel kLabels[] = {
    {"stepThrehold", QT_TRANSLATE_NOOP("ParmDialog", "Threhold")},
    {"baseLine", QT_TRANSLATE_NOOP("ParmDialog", "Baseline")},
    {"fluctuation", QT_TRANSLATE_NOOP("ParmDialog", "fluctuation")},
    {"fluctuation2", QT_TRANSLATE_NOOP("ParmDialog", "fluctuation2")},
    {"end_th", QT_TRANSLATE_NOOP("ParmDialog", "StopDiff")},
    {"base_num", QT_TRANSLATE_NOOP("ParmDialog", "BaseLineNum")},
    {"end_num", QT_TRANSLATE_NOOP("ParmDialog", "StopNum")},
    {"clusterNum", QT_TRANSLATE_NOOP("ParmDialog", "ClusterNum")},
    {"kernelSize", QT_TRANSLATE_NOOP("ParmDialog", "Kernel Size")},
    {"sigma", QT_TRANSLATE_NOOP("ParmDialog", "sigma")},
    {"timethrehold", QT_TRANSLATE_NOOP("ParmDialog", "ignore time less/ms:")},
};

// What a value lacks for its need: (field, key, value, model).
const char *const kAtLeastZero =
    QT_TRANSLATE_NOOP("SignalExtraction", "The value of \"%1\" (%2) is %3; the model %4 needs it at 0 or above.");
// QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup happens in
// problem(). The context there must stay "SignalExtraction", or no translation is found.
const char *const kAboveZero =
    QT_TRANSLATE_NOOP("SignalExtraction", "The value of \"%1\" (%2) is %3; the model %4 needs it above 0.");
const char *const kWholeAboveZero = QT_TRANSLATE_NOOP(
    "SignalExtraction", "The value of \"%1\" (%2) is %3; the model %4 needs a whole number above 0.");
const char *const kOddAboveZero = QT_TRANSLATE_NOOP(
    "SignalExtraction", "The value of \"%1\" (%2) is %3; the model %4 needs an odd whole number above 0.");

// Ten significant digits keep 0.1 as "0.1" and still show small values, such as -1e-12, instead of
// rounding them to 0.
QString number(double v) { return QString::number(v, 'g', 10); }

// Returns a pointer into the record, valid only while the record lives and is not changed; null
// means the key is missing.
const Value *lookup(const Record &r, const QString &key) { return r.contains(key) ? &r.at(key) : nullptr; }

// The problem of one value for its need, or an empty text.
QString problem(const QString &model, const QString &key, double v, Need need, const ParameterLookup &value)
{
    const QString field = fieldLabel(key);
    // NaN has to be caught first: a test such as v < 0 is false for it, so it would pass as not
    // negative.
    if (std::isnan(v))
        return QCoreApplication::translate("SignalExtraction", "The value of \"%1\" (%2) is not a number.")
            .arg(field, key);
    // Minus infinity is let through for IgnoreTime only, as a limit that no time lies below. From
    // here on the other needs see finite values.
    if (std::isinf(v) && !(need == Need::IgnoreTime && v < 0))
        return QCoreApplication::translate("SignalExtraction", "The value of \"%1\" (%2) is infinite.").arg(field, key);
    const auto needs = [&](const char *text) {
        // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
        // key or model name is not replaced again.
        return QCoreApplication::translate("SignalExtraction", text).arg(field, key, number(v), model);
    };
    switch (need) {
    // Nothing is left to test, since NaN and the refused infinities have already returned.
    case Need::Finite:
    case Need::IgnoreTime:
        break;
    case Need::NotNegative:
        if (v < 0)
            return needs(kAtLeastZero);
        break;
    case Need::Positive:
        if (!(v > 0))
            return needs(kAboveZero);
        break;
    case Need::WholePositive:
        // 3 passes, while 2.5 differs from its floor and is refused, as are 0 and negative values.
        if (!(v > 0) || v != std::floor(v))
            return needs(kWholeAboveZero);
        break;
    case Need::OddPositive:
        // The remainder by 2 must be exactly 1: 5 passes and 4 does not.
        if (!(v > 0) || v != std::floor(v) || std::fmod(v, 2.0) != 1.0)
            return needs(kOddAboveZero);
        break;
    // This need depends on a second value, which is why problem() takes the lookup as well.
    case Need::SecondFluctuation: {
        if (v < 0)
            return needs(kAtLeastZero);
        const QString first = QStringLiteral("fluctuation");
        const Value *f = value(first);
        // A value of 0 passes with a fluctuation of 0.3 and fails with one of 0. A fluctuation
        // that is missing or not a number raises no problem here.
        if (v == 0 && f && f->isNumber() && f->toDouble() == 0)
            return QCoreApplication::translate(
                       "SignalExtraction", "The values of \"%1\" (%2) and \"%3\" (%4) are both 0; the model %5 takes a "
                                           "%2 of 0 as the %4 and needs one of them above 0.")
                .arg(field, key, fieldLabel(first), first, model);
        break;
    }
    }
    return {};
}

} // namespace

// The comparison is exact and case-sensitive. An unknown model gets an empty span, which callers
// can loop over without a special case.
std::span<const ParameterNeed> parameterNeeds(const QString &model)
{
    for (const ModelNeeds &m : kModels)
        if (model == QLatin1String(m.model))
            return m.needs;
    return {};
}

QString fieldLabel(const QString &key)
{
    // The label is translated on each call, so messages follow the translator installed at that
    // moment.
    for (const KeyLabel &l : kLabels)
        if (key == QLatin1String(l.key))
            return QCoreApplication::translate("ParmDialog", l.label);
    return key;
}

QString parameterProblem(const QString &model, const ParameterLookup &value)
{
    for (const ParameterNeed &n : parameterNeeds(model)) {
        const QString key = QLatin1String(n.key);
        const Value *v = value(key);
        // A missing or non-numeric value is skipped, not reported, so an empty result does not
        // prove that the parameters are complete.
        if (!v || !v->isNumber())
            continue;
        // Stops at the first problem, so the user sees one message at a time, in table order.
        if (QString p = problem(model, key, v->toDouble(), n.need, value); !p.isEmpty())
            return p;
    }
    return {};
}

QString parameterProblem(const Record &parm)
{
    const Value *model = lookup(parm, QStringLiteral("model"));
    // Without a text under "model" there is no list to check against, so the record counts as
    // having no problem.
    if (!model || !model->isText())
        return {};
    // The lambda holds parm by reference and is used only during this call, so the record outlives
    // it.
    return parameterProblem(model->toString(), [&parm](const QString &key) { return lookup(parm, key); });
}

// For callers that must not go on with bad values: it throws the same text that parameterProblem()
// returns, and does nothing when that is empty.
void checkParameters(const QString &model, const ParameterLookup &value)
{
    if (const QString p = parameterProblem(model, value); !p.isEmpty())
        throw ValueError(p);
}

QString traceProblem(std::size_t samples, const Record *prepareparm)
{
    // An empty trace is reported first, whether or not there are preparation settings.
    if (samples == 0)
        return QCoreApplication::translate("SignalExtraction",
                                           "The trace to analyse holds no samples: its range is empty.");
    // Null means there are no preparation settings; only the check for an empty trace applies
    // then.
    if (!prepareparm)
        return {};
    const Value *on = lookup(*prepareparm, QStringLiteral("savgolfilterchecked"));
    const Value *window = lookup(*prepareparm, QStringLiteral("window_length"));
    // The window counts only when the filter is switched on and the length is an integer. A window
    // of 51 is refused for 50 samples and accepted for 51. The cast keeps the comparison signed,
    // so a negative length is not taken for a huge one.
    if (on && on->truthy() && window && window->isInt() && window->toInt() > qint64(samples))
        return QCoreApplication::translate("SignalExtraction",
                                           "The trace to analyse holds %1 samples, fewer than the Savitzky-Golay "
                                           "window_length of %2: choose a longer range or a shorter window.")
            .arg(samples)
            .arg(window->toInt());
    return {};
}

} // namespace velmora::stepreply
