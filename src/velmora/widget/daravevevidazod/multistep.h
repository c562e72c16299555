#pragma once
// Detectors of the event-analysis engine that fit events with ADEPT step responses
// or split them into several levels: "multistepsvlm", "multistepsadept",
// "singleStepAdept2", "IDMS", "faradayStep", "multistepKmeans" and "extremejump".
//
// Each is a free function on the engine (for its progress signal) with the named
// parameters of its model, and has a row for the engine's model table (its
// ...Model() function). All but IDMS give rows of the 17 standard columns;
// multistepsKmeans gives 6 * n_cluster + 5 columns, IDMS the 8 IDMS columns.
//
// Shared rules:
// - Downward events only, except faradayStep. With is_up set, multistepsvlm,
//   multistepsadept and multistepKmeans give nothing once the trace is conditioned (no
//   progress, no rows); their rows of the model table then refuse the run with
//   ValueError "model <name> takes downward events only", and singleStepAdept2 refuses
//   the call with it. extremejump looks for no jump then: no rows, the trace as its fit.
// - An event whose walk back finds no extreme at the baseline before it (the trace
//   starts inside it), or whose baseline window is empty because it starts before the
//   previous event ends, is left out and counted in DetectorResult::skipped; an event
//   still under way at the end of the trace is measured up to the last extreme and
//   counted there too. Windows are clamped to the trace: nothing outside the samples
//   is read or written.
// - A fit that cannot be made (a window holding NaN or an infinite sample, one with
//   mean 0, one too long to fit, a fitted open level of 0) or that gives no record leaves its event out;
//   those events are counted in FitFailures and their messages written out
//   (singleStepAdept2: to the module's log; multistepsadept: to standard output). A fit
//   that ends without converging (its evaluation limit, for one) keeps its rows, with
//   1 in "marker"; the status of every fit is in DetectorResult::fits.
// - A run asked to stop (runstop.h) stops inside a fit too, with RunStopped.
// - fs must be positive (ValueError), integer parameters are ints (TypeError through
//   the model table's arguments).
// Everything runs on the caller's thread (the batch runner's worker); no state is
// kept between calls; the caller's trace and records are not changed.
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include <optional>

namespace velmora::stepreply {

// Events left out because they could not be measured.
struct FitFailures {
    qint64 failed = 0;       // the fit raised an error (its message is logged)
    qint64 noRecord = 0;     // the multi-state fit gave no record
    qint64 emptyLevel = 0;   // extremejump: no extreme left to take the level from
    qint64 total() const { return failed + noRecord + emptyLevel; }
    bool operator==(const FitFailures &o) const = default;
};

struct FittedDetectorResult {
    DetectorResult detector;
    FitFailures fits;
    // The detector's result with the failed fits counted among the events left out.
    DetectorResult reported() &&
    {
        detector.skipped.fitFailed = fits.total();
        return std::move(detector);
    }
};

std::optional<FittedDetectorResult> multistepsvlm(SignalExtraction &engine, double initialTime, SampleView data,
                                                  double stepThrehold, double baseLine, double fluctuation = 100.0,
                                                  double fluctuation2 = 100.0, qint64 fs = 100000, bool is_up = false,
                                                  const Record &prepareparm = Record(), double timethrehold = 10.0);

// Rows of the 17 standard columns holding the multi-state and two-state records:
// Baseline = open level, Baseline_std = the baseline window's deviation, Current =
// blocked level, I_I0, DeltaI, DeltaI_I0, Time = residence time, Charge, std = the
// deviation of the trace over the row's span, InitialTime = start time, timediff,
// tau1, tau2, signalLabel = event number, stageCount = number of steps (1 for a
// two-state fit), stageindex = state index (-1 for a summary or two-state row),
// marker 0 (1 when the event's fit did not converge). A fluctuation2 of 0 means
// fluctuation, as in multistepsvlm.
std::optional<FittedDetectorResult> multistepAdept(SignalExtraction &engine, double initialTime, SampleView data,
                                                   double stepThrehold, double baseLine, double fluctuation = 100.0,
                                                   double fluctuation2 = 100.0, qint64 fs = 100000, bool is_up = false,
                                                   const Record &prepareparm = Record());

FittedDetectorResult singleStepAdept2(SignalExtraction &engine, double initialTime, SampleView data,
                                      double stepThrehold, double baseLine, double fluctuation = 100.0,
                                      qint64 fs = 100000, bool is_up = false, const Record &prepareparm = Record());

// The IDMS table (8 columns: Baseline, Current, I_I0, DeltaI, DeltaI_I0, Time,
// stageCount, stageindex), the summary row first. ValueError when the trace shows
// fewer than two levels. The fit trace (levels over the whole trace) is given as a
// recipe (DetectorResult::fitLater) with fitLater.
DetectorResult individualMultistep(SampleView data, double fluctuation = 100.0, qint64 fs = 100000,
                                   const Record &prepareparm = Record(), bool fitLater = false);

DetectorResult faradayStep(SignalExtraction &engine, SampleView data, double fluctuation, qint64 fs,
                           double stepThrehold, double end_th = 2.0, qint64 base_num = 500, qint64 end_num = 50,
                           bool is_up = false, double initialtime = 0.0, const Record &prepareparm = Record());

// "DeltaI_I0" is the step over the baseline, as in every other detector.
FittedDetectorResult extremejump(SignalExtraction &engine, double initialTime, SampleView data,
                                 qint64 nsigma = 3, qint64 fs = 100000, bool is_up = false);

// Removes, while any two neighbouring values lie closer than `fluctuation`, every
// value close to its successor but the next-to-last, and the last one when it is
// close to its predecessor (times and values together).
void thinCloseNeighbours(std::vector<qint64> &times, std::vector<double> &values, double fluctuation);

// One row per event: the baseline and its deviation, then per level c (columns
// 2 + 6c ..) the level, level/baseline, baseline - level, that over the baseline,
// its dwell (ms) and deviation, then the total dwell, the start time and the gap to
// the previous event: 6 * n_cluster + 5 columns. Levels come from k-means of the
// event's samples (signal_cluster) and are ordered from the highest down; a level
// the event lacks gives six zeros. An event whose clustering gives nothing is left
// out and counted (FitFailures::noRecord). The fit trace has two columns: the
// levels and each sample's level number (-1 outside the events).
std::optional<FittedDetectorResult> multistepsKmeans(SignalExtraction &engine, double initialTime, SampleView data,
                                                     double stepThrehold, double baseLine, double fluctuation = 100.0,
                                                     qint64 fs = 100000, qint64 n_cluster = 2, qint64 kernel_size = 51,
                                                     bool is_up = false, const Record &prepareparm = Record());

// Rows of the model table.
ModelEntry multistepsvlmModel();
ModelEntry multistepsadeptModel();
ModelEntry singleStepAdept2Model();
ModelEntry idmsModel();
ModelEntry faradayStepModel();
ModelEntry extremejumpModel();
ModelEntry multistepKmeansModel();

}  // namespace velmora::stepreply
