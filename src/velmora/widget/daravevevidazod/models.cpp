// The dispatch table of the analysis engine: model name, detector, the named
// arguments taken from the engine's attributes, and the header of its rows. A model
// is one row here; runanalysis() and runIDMS() find their detector by its name.
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/daravevevidazod/multistep.h"

namespace velmora::stepreply {

namespace {

const std::vector<ModelParameter> kSingleStepParameters = {
    {"initialTime"}, {"data"}, {"stepThrehold"}, {"baseLine"}, {"fluctuation"}, {"fs"}, {"is_up"}, {"prepareparm"}};

// The single-step detectors by named arguments: fs is checked first, before any
// work, and must be an int.
template <DetectorResult (SignalExtraction::*Method)(double, SampleView, double, double, double, qint64, bool,
                                                      const Record &)>
DetectorResult runSingleStep(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"initialTime", "data", "stepThrehold", "baseLine", "fluctuation", "fs", "is_up", "prepareparm"});
    static const Record empty;
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    const double initialTime = args.real(QStringLiteral("initialTime"));
    const SampleView data = args.samples(QStringLiteral("data"));
    const double stepThrehold = args.real(QStringLiteral("stepThrehold"));
    const double baseLine = args.real(QStringLiteral("baseLine"));
    const double fluctuation = args.real(QStringLiteral("fluctuation"), 100.0);
    const bool is_up = args.truth(QStringLiteral("is_up"), false);
    const Record &prepareparm = args.record(QStringLiteral("prepareparm"), &empty);
    return (engine.*Method)(initialTime, data, stepThrehold, baseLine, fluctuation, fs, is_up, prepareparm);
}

} // namespace

const std::vector<ModelEntry> &modelTable()
{
    static const std::vector<ModelEntry> table = {
        {"singleStepOriginal", &runSingleStep<&SignalExtraction::singleStepOriginal>, kSingleStepParameters,
         HeaderKind::Standard},
        {"singleStepReduced", &runSingleStep<&SignalExtraction::singleStepReduced>, kSingleStepParameters,
         HeaderKind::Standard},
        multistepsvlmModel(),
        multistepsadeptModel(),
        singleStepAdept2Model(),
        idmsModel(),
        faradayStepModel(),
        extremejumpModel(),
        multistepKmeansModel(),
    };
    return table;
}

} // namespace velmora::stepreply
